// The debug log file on POSIX systems: written only into a regular file of this user that
// has a single name; links, FIFOs and missing folders are refused silently.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "properties/properties.h"
#include "support/console_capture.h"
#include "support/gbk.h"
#include "support/host_fixture.h"
#include "platform_cases.h"

using namespace kovra;
using kovra::test::createLogged;

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DebugLogFile, RefusesLinksAndFifosSilently) {
  char dir[] = "/tmp/kovra_logdir_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string target = std::string(dir) + "/target";
  const std::string link = std::string(dir) + "/link";
  const std::string hardLink = std::string(dir) + "/hard";
  const std::string fifo = std::string(dir) + "/fifo";
  { std::ofstream(target) << "keep"; }
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(::link(target.c_str(), hardLink.c_str()), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO nobody reads would block an ordinary open for good; a hard link would carry the
  // appends into the file it shares.
  for (const std::string& path : {link, hardLink, fifo, std::string(dir) + "/missing/log.txt"}) {
    test::HostFixture host;
    EXPECT_EQ(createLogged(host, path.c_str(), L"ip节点时间"), "") << path;
  }
  EXPECT_EQ(readFile(target), "keep");
  for (const std::string& path : {link, hardLink, fifo, target}) unlink(path.c_str());
  rmdir(dir);
}

TEST(DebugLogFile, AppendsToItsOwnSingleLinkFile) {
  char dir[] = "/tmp/kovra_logdir_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/log.txt";
  { std::ofstream(path) << "earlier\n"; }
  test::HostFixture host;
  createLogged(host, path.c_str(), L"ip甲");
  EXPECT_EQ(readFile(path), test::utf8ToGbk("earlier\nPSR  属性->ip甲\n"));
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace

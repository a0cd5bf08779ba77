// The debug log file on POSIX systems: by default in the user's state folder (made 0700
// when missing), renamed to "<name>.1" before it would grow past 1 MiB, opened once per log
// session; written only into a regular file of this user that has a single name; links,
// FIFOs and missing folders of a set path are refused silently.
#include <dirent.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "properties/debug_log_file.h"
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

// A fresh folder under /tmp, removed with everything below it.
struct ScratchFolder {
  std::string path;
  ScratchFolder() {
    char pattern[] = "/tmp/kovra_state_XXXXXX";
    path = mkdtemp(pattern) != nullptr ? pattern : "";
  }
  ~ScratchFolder() {
    if (!path.empty()) {
      EXPECT_EQ(std::system(("rm -rf '" + path + "'").c_str()), 0);
    }
  }
};

// Sets (or, with null, unsets) an environment variable while the object lives.
struct EnvironmentVariable {
  std::string name;
  std::optional<std::string> saved;
  EnvironmentVariable(const char* variable, const char* value) : name(variable) {
    if (const char* old = std::getenv(variable)) saved = old;
    if (value != nullptr)
      setenv(variable, value, 1);
    else
      unsetenv(variable);
  }
  ~EnvironmentVariable() {
    if (saved)
      setenv(name.c_str(), saved->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
};

mode_t modeOf(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Where the default log goes for each environment: $XDG_STATE_HOME when it is absolute,
// else ~/.local/state with the home folder from $HOME, else from the password database.
TEST(DebugLogFile, DefaultIsTheUserStateFolder) {
  struct passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  const std::string databaseHome = entry->pw_dir;
  struct Case {
    const char* what;
    const char* state;
    const char* home;
    std::string path;
  } cases[] = {
      {"state folder set", "/srv/state", "/home/u", "/srv/state/kovra/debug_CLIB.txt"},
      {"state folder unset", nullptr, "/home/u", "/home/u/.local/state/kovra/debug_CLIB.txt"},
      {"state folder empty", "", "/home/u", "/home/u/.local/state/kovra/debug_CLIB.txt"},
      {"state folder relative: ignored", "state", "/home/u", "/home/u/.local/state/kovra/debug_CLIB.txt"},
      {"no home either", nullptr, nullptr, databaseHome + "/.local/state/kovra/debug_CLIB.txt"},
      {"relative home: ignored", nullptr, "u", databaseHome + "/.local/state/kovra/debug_CLIB.txt"},
  };
  for (const Case& c : cases) {
    const EnvironmentVariable state("XDG_STATE_HOME", c.state), home("HOME", c.home);
    EXPECT_EQ(properties::defaultDebugLogPath(), c.path) << c.what;
  }
}

// The default log's missing folders are made readable by this user only, whatever the
// umask; a folder that exists keeps its mode.
TEST(DebugLogFile, DefaultFolderIsMadePrivate) {
  ScratchFolder scratch;
  ASSERT_FALSE(scratch.path.empty());
  const mode_t umaskBefore = umask(0277);  // would leave a new folder without write permission
  {
    const EnvironmentVariable state("XDG_STATE_HOME", nullptr), home("HOME", scratch.path.c_str());
    test::HostFixture host;
    EXPECT_EQ(createLogged(host, nullptr, L"ip甲"), "");
  }
  umask(umaskBefore);
  for (const char* folder : {"/.local", "/.local/state", "/.local/state/kovra"})
    EXPECT_EQ(modeOf(scratch.path + folder), 0700u) << folder;
  EXPECT_EQ(readFile(scratch.path + "/.local/state/kovra/debug_CLIB.txt"), test::utf8ToGbk("PSR  属性->ip甲\n"));

  ASSERT_EQ(mkdir((scratch.path + "/open").c_str(), 0755), 0);
  ASSERT_EQ(chmod((scratch.path + "/open").c_str(), 0755), 0);
  {
    const EnvironmentVariable state("XDG_STATE_HOME", (scratch.path + "/open").c_str());
    test::HostFixture host;
    createLogged(host, nullptr, L"ip乙");
  }
  EXPECT_EQ(modeOf(scratch.path + "/open"), 0755u) << "an existing folder is left as it is";
  EXPECT_EQ(modeOf(scratch.path + "/open/kovra"), 0700u);
  EXPECT_EQ(readFile(scratch.path + "/open/kovra/debug_CLIB.txt"), test::utf8ToGbk("PSR  属性->ip乙\n"));
}

// The old safety rules hold at the default place too: a link planted there is refused.
TEST(DebugLogFile, DefaultPlaceRefusesALink) {
  ScratchFolder scratch;
  ASSERT_FALSE(scratch.path.empty());
  const std::string target = scratch.path + "/target";
  { std::ofstream(target) << "keep"; }
  ASSERT_EQ(mkdir((scratch.path + "/kovra").c_str(), 0700), 0);
  ASSERT_EQ(symlink(target.c_str(), (scratch.path + "/kovra/debug_CLIB.txt").c_str()), 0);
  const EnvironmentVariable state("XDG_STATE_HOME", scratch.path.c_str());
  test::HostFixture host;
  EXPECT_EQ(createLogged(host, nullptr, L"ip甲"), "");
  EXPECT_EQ(readFile(target), "keep");
}

// A line that would take the file past 1 MiB goes into a new file; the full one becomes
// "<name>.1", replacing the one before. No line is split, none is lost.
TEST(DebugLogFile, RotatesBeforeGrowingPastOneMebibyte) {
  constexpr size_t kLimit = 1u << 20;
  ScratchFolder scratch;
  ASSERT_FALSE(scratch.path.empty());
  const std::string path = scratch.path + "/log.txt";
  const std::string line = test::utf8ToGbk("PSR  属性->ip甲\n");
  struct Case {
    const char* what;
    size_t before;  // bytes in the file before the line
    bool rotates;
  } cases[] = {
      {"fits exactly", kLimit - line.size(), false},
      {"one byte too many", kLimit - line.size() + 1, true},
      {"already past (an older file)", kLimit + 5, true},
  };
  for (const Case& c : cases) {
    { std::ofstream(path + ".1") << "older"; }
    const std::string earlier(c.before, 'x');
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << earlier; }
    test::HostFixture host;
    createLogged(host, path.c_str(), L"ip甲");
    if (c.rotates) {
      EXPECT_EQ(readFile(path + ".1"), earlier) << c.what;
      EXPECT_EQ(readFile(path), line) << c.what;
    } else {
      EXPECT_EQ(readFile(path + ".1"), "older") << c.what;
      EXPECT_EQ(readFile(path), earlier + line) << c.what;
    }
  }

  // Many lines of one session: each in exactly one of the two files, in order.
  unlink((path + ".1").c_str());
  { std::ofstream(path, std::ios::trunc) << ""; }
  properties::setDebugLogPath(path.c_str());
  std::string all;
  {
    const properties::DebugLogSession session;
    test::HostFixture host;
    test::ConsoleCapture quiet;
    for (int i = 0; i < 16000; ++i) {
      const std::string label = "Node" + std::to_string(i) + std::string(60, 'L');
      bNode* node = host.node("KOVRA_NodePSR", label.substr(0, 63), "x");
      IDProperty* found = nullptr;
      properties::findOrCreateProperty(node, &node->prop, L"ip甲", &found, true, IDP_INT);
      all += label.substr(0, 63) + test::utf8ToGbk("  属性->ip甲") + "\n";
    }
  }
  properties::setDebugLogPath(nullptr);
  const std::string older = readFile(path + ".1"), newer = readFile(path);
  EXPECT_LE(older.size(), kLimit);
  EXPECT_LE(newer.size(), kLimit);
  ASSERT_GT(all.size(), kLimit) << "the session crosses the limit";
  ASSERT_FALSE(newer.empty());
  EXPECT_EQ(older + newer, all.substr(all.size() - older.size() - newer.size()));
  EXPECT_EQ(older.back(), '\n');
  EXPECT_EQ(newer.substr(0, 4), "Node") << "the new file starts with a whole line";
}

// The number of this process's descriptors open on `path`.
int descriptorsOn(const std::string& path) {
  int count = 0;
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(fds)) {
      char target[4096];
      const std::string link = std::string("/proc/self/fd/") + entry->d_name;
      const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
      if (n > 0 && std::string(target, size_t(n)) == path) ++count;
    }
    closedir(fds);
  }
  return count;
}

// A session opens the file once, with its first line: a file moved away during the session
// still receives the later lines, and none is open once the session has ended. Outside a
// session every line opens the file at its path anew.
TEST(DebugLogFile, SessionOpensTheFileOnce) {
  ScratchFolder scratch;
  ASSERT_FALSE(scratch.path.empty());
  const std::string path = scratch.path + "/log.txt", moved = scratch.path + "/moved.txt";
  properties::setDebugLogPath(path.c_str());
  test::HostFixture host;
  bNode* node = host.node("KOVRA_NodePSR", "PSR", "PSR");
  auto create = [node](const wchar_t* name) {
    IDProperty* found = nullptr;
    test::ConsoleCapture quiet;
    properties::findOrCreateProperty(node, &node->prop, name, &found, true, IDP_INT);
  };
  {
    const properties::DebugLogSession session;
    create(L"ip甲");
    EXPECT_EQ(descriptorsOn(path), 1);
    ASSERT_EQ(rename(path.c_str(), moved.c_str()), 0);
    create(L"ip乙");
  }
  EXPECT_EQ(descriptorsOn(moved), 0) << "closed when the session ends";
  EXPECT_EQ(readFile(moved), test::utf8ToGbk("PSR  属性->ip甲\nPSR  属性->ip乙\n"));
  EXPECT_EQ(readFile(path), "");
  create(L"ip丙");
  EXPECT_EQ(readFile(path), test::utf8ToGbk("PSR  属性->ip丙\n"));
  EXPECT_EQ(descriptorsOn(path), 0);
  properties::setDebugLogPath(nullptr);
}

}  // namespace

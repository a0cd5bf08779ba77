// The folder opener on POSIX systems: the desktop opener started detached, with the path as
// one argument, and failures in the Windows shell's result codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "kovra/diagnostics.h"
#include "support/console_capture.h"
#include "support/gbk.h"
#include "platform_cases.h"

using namespace kovra;
using kovra::test::ConsoleCapture;
using kovra::test::splitAtNul;
using kovra::test::utf8ToGbk;

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A stand-in for the desktop opener: a script that waits until the test creates "<script>.go"
// (at most about ten seconds), then records its parent pid, whether it saw the go file, and
// every argument, NUL-separated, in "<script>.args" (written under another name and renamed,
// so the file appears whole).
class DiagnosticsOpenFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "kovra_opener_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    script_ = dir_ + "/opener";
    std::ofstream(script_) << "#!/bin/sh\n"
                              "PATH=/usr/bin:/bin\n"
                              "i=0\n"
                              "while [ ! -e \"$0.go\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
                              "if [ -e \"$0.go\" ]; then seen=go; else seen=late; fi\n"
                              "printf '%s\\0' \"$PPID\" \"$seen\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n";
    ASSERT_EQ(chmod(script_.c_str(), 0700), 0);
    diagnostics::setOpenerProgram(script_.c_str());
  }

  void TearDown() override {
    diagnostics::setOpenerProgram(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  void release() { std::ofstream(script_ + ".go") << ""; }

  // The recorded parent pid, go flag and arguments; empty when the script did not finish.
  std::vector<std::string> record() {
    const std::string file = script_ + ".args";
    for (int i = 0; i < 400 && access(file.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::vector<std::string> parts = splitAtNul(readFile(file));
    std::remove(file.c_str());
    std::remove((script_ + ".go").c_str());
    return parts;
  }

  std::string dir_, script_;
};

TEST_F(DiagnosticsOpenFolder, PathArrivesAsOneUnchangedArgument) {
  struct Case {
    std::string path;
    std::string argument;
  } cases[] = {
      {"/data/my folder/with spaces", "/data/my folder/with spaces"},
      {"it's \"quoted\"; echo hi; $(touch pwned) `id` & | > x", "it's \"quoted\"; echo hi; $(touch pwned) `id` & | > x"},
      {"line\nbreak\ttab*?", "line\nbreak\ttab*?"},
      {"C:\\文件夹\\子", "C:\\文件夹\\子"},
      // A relative path beginning with '-' would read as an option of the opener.
      {"-rf folder", "./-rf folder"},
      {"--help", "./--help"},
      {"/-abs", "/-abs"},
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    const intptr_t result = OPEN_FLODER(c.path.c_str());
    console.stop();
    release();
    EXPECT_EQ(result, 42) << c.path;
    EXPECT_EQ(console.out(), utf8ToGbk(" c文件夹路径= ") + c.path + " \n");
    const auto parts = record();
    ASSERT_EQ(parts.size(), 3u) << c.path;
    EXPECT_EQ(parts[2], c.argument);
  }
  EXPECT_NE(access((dir_ + "/pwned").c_str(), F_OK), 0);
  EXPECT_NE(access("pwned", F_OK), 0);
}

TEST_F(DiagnosticsOpenFolder, ReturnsBeforeTheOpenerFinishesAndLeavesNoChild) {
  ConsoleCapture console;
  // The opener waits for the go file, which only exists after the call has returned.
  EXPECT_EQ(OPEN_FLODER("/some/folder"), 42);
  console.stop();
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "the intermediate child is reaped, the opener is not ours";
  EXPECT_EQ(errno, ECHILD);
  release();
  const auto parts = record();
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[1], "go");
  EXPECT_NE(parts[0], std::to_string(getpid()));
}

TEST_F(DiagnosticsOpenFolder, FailuresUseTheShellResultCodes) {
  const std::string notExecutable = dir_ + "/plain";
  std::ofstream(notExecutable) << "#!/bin/sh\n";  // mode 0644
  struct Case {
    const char* name;
    std::string opener;
    const char* path;
    intptr_t result;
    std::string line;
  } cases[] = {
      {"null path, nothing started", "kovra-no-such-opener", nullptr, 2, " c文件夹路径= (null) \n"},
      {"empty path, nothing started", "kovra-no-such-opener", "", 2, " c文件夹路径=  \n"},
      {"opener not in PATH", "kovra-no-such-opener", "/tmp", 31, " c文件夹路径= /tmp \n"},
      {"opener not executable", notExecutable, "/tmp", 31, " c文件夹路径= /tmp \n"},
      {"opener path missing", dir_ + "/missing", "/tmp", 31, " c文件夹路径= /tmp \n"},
  };
  for (const Case& c : cases) {
    diagnostics::setOpenerProgram(c.opener.c_str());
    ConsoleCapture console;
    EXPECT_EQ(OPEN_FLODER(c.path), c.result) << c.name;
    console.stop();
    EXPECT_EQ(console.out(), utf8ToGbk(c.line)) << c.name;
  }
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "no child left behind";
}

TEST_F(DiagnosticsOpenFolder, OpenerIsFoundInPath) {
  const char* saved = std::getenv("PATH");
  const std::string savedPath = saved != nullptr ? saved : "";
  setenv("PATH", ("/nonexistent::" + dir_).c_str(), 1);
  diagnostics::setOpenerProgram("opener");
  ConsoleCapture console;
  const intptr_t result = OPEN_FLODER("/x");
  console.stop();
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_EQ(result, 42);
  release();
  const auto parts = record();
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[2], "/x");
}

TEST_F(DiagnosticsOpenFolder, RelativePathEntriesAreNeverSearched) {
  // An opener planted in the host's working directory must not run, whatever PATH says.
  const char* saved = std::getenv("PATH");
  const std::string savedPath = saved != nullptr ? saved : "";
  char savedDir[4096];
  ASSERT_NE(getcwd(savedDir, sizeof savedDir), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  diagnostics::setOpenerProgram("opener");
  for (const char* path : {".", "", "./", "sub/.."}) {
    setenv("PATH", path, 1);
    ConsoleCapture console;
    EXPECT_EQ(OPEN_FLODER("/x"), 31) << "PATH=" << path;
  }
  setenv("PATH", savedPath.c_str(), 1);
  ASSERT_EQ(chdir(savedDir), 0);
}

TEST_F(DiagnosticsOpenFolder, OpenerInheritsOnlyTheStandardDescriptors) {
  // Descriptors of the host, inheritable or not, must not reach the started program.
  const std::string inheritable = dir_ + "/inheritable";
  const std::string closeOnExec = dir_ + "/close-on-exec";
  const int open1 = open(inheritable.c_str(), O_WRONLY | O_CREAT, 0600);
  const int open2 = open(closeOnExec.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(open1, 3);
  ASSERT_GE(open2, 3);
  const std::string listing = dir_ + "/fds";
  std::ofstream(script_) << "#!/bin/sh\n"
                            "PATH=/usr/bin:/bin\n"
                            "for fd in /proc/$$/fd/*; do readlink \"$fd\"; done > \"$0.tmp\"\n"
                            "mv \"$0.tmp\" \"$0.args\"\n";
  ConsoleCapture console;
  EXPECT_EQ(OPEN_FLODER("/x"), 42);
  console.stop();
  close(open1);
  close(open2);
  const std::string file = script_ + ".args";
  for (int i = 0; i < 400 && access(file.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  const std::string targets = readFile(file);
  ASSERT_FALSE(targets.empty()) << "the opener did not run";
  EXPECT_EQ(targets.find(inheritable), std::string::npos) << targets;
  EXPECT_EQ(targets.find(closeOnExec), std::string::npos) << targets;
}

}  // namespace

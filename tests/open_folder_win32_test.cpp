// The folder opener on Windows: the shell's open action, its result returned unchanged, and
// the path handed over as UTF-16.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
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
using kovra::test::utf8ToGbk;

namespace {

TEST(DiagnosticsOpenFolder, ShellResultComesBackUnchanged) {
  // A path that does not exist: the shell answers SE_ERR_FNF and starts nothing.
  struct Case {
    const char* name;
    const char* path;
    intptr_t result;
  } cases[] = {
      {"null path, shell not asked", nullptr, 2},
      {"empty path, shell not asked", "", 2},
      {"missing folder", "C:\\kovra\\no such folder", SE_ERR_FNF},
      {"missing folder, Chinese name", "C:\\kovra\\没有的文件夹", SE_ERR_FNF},
      {"not UTF-8", "C:\\kovra\\\xff", 2},
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    EXPECT_EQ(OPEN_FLODER(c.path), c.result) << c.name;
    console.stop();
    const std::string shown = c.path != nullptr ? c.path : "(null)";
    EXPECT_EQ(console.out(), utf8ToGbk(" c文件夹路径= ") + shown + " \n") << c.name;
  }
}

// The shell starts a recording program instead of the desktop's handler; it exits at once,
// so nothing the test started outlives it.
class DiagnosticsOpenFolderStarted : public ::testing::Test {
 protected:
  void SetUp() override { diagnostics::setOpenerProgram(KOVRA_OPENER_RECORDER); }
  void TearDown() override { diagnostics::setOpenerProgram(nullptr); }

  // The recorded arguments; empty when the program did not run within ten seconds.
  static std::vector<std::string> record() {
    const std::string file = std::string(KOVRA_OPENER_RECORDER) + ".args";
    for (int i = 0; i < 400 && GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    DeleteFileA(file.c_str());
    return test::splitAtNul(text);
  }
};

TEST_F(DiagnosticsOpenFolderStarted, PathArrivesAsOneUnchangedArgument) {
  for (const char* path : {"C:\\data\\my folder", "C:\\文件夹\\子", "C:\\trailing\\", "say \"hi\" & exit", "𝄞 outside the BMP"}) {
    ConsoleCapture console;
    const intptr_t result = OPEN_FLODER(path);
    console.stop();
    EXPECT_GT(result, 32) << path;
    const std::vector<std::string> parts = record();
    ASSERT_EQ(parts.size(), 1u) << path;
    EXPECT_EQ(parts[0], path);
  }
}

}  // namespace

// The debug log file on Windows: "B:\debug_CLIB.txt" in text mode; no drive B: means no log;
// links are refused. The test prefix maps B: to a folder of the build tree.
#include <gtest/gtest.h>
#include <windows.h>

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

// Returns the raw bytes, so a CR LF written by text mode stays visible to the comparisons. A file
// that cannot be opened reads as empty, the same as an empty one.
std::string readFile(const std::wstring& path) {
  std::string text;
  // Sharing for reading and writing lets this open succeed while another process has the file open
  // for appending, as can happen with the log on drive B:.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) != 0 && n > 0) text.append(buffer, n);
  CloseHandle(file);
  return text;
}

// A folder of its own under the system's temporary folder, removed with what it holds.
struct TemporaryFolder {
  std::wstring path;
  TemporaryFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // The process id keeps test programs that run at the same time apart; the tick count tells
    // apart runs that get the same id.
    path = std::wstring(base) + L"kovra_log_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(GetTickCount64());
    CreateDirectoryW(path.c_str(), nullptr);
  }
  // Clears one level only: DeleteFileW does not remove subfolders, and RemoveDirectoryW needs an
  // empty folder, so a test may put files and file links here but no folders.
  ~TemporaryFolder() {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") DeleteFileW((path + L"\\" + name).c_str());
      } while (FindNextFileW(find, &entry) != 0);
      // The search handle is closed before the folder is removed, since an open one would keep the
      // folder in use.
      FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
  }
  std::string utf8(const std::wstring& name) const {
    const std::wstring wide = path + L"\\" + name;
    return std::string(wide.begin(), wide.end());  // ASCII folder names
  }
};

TEST(DebugLogFile, DefaultIsDriveBInTextMode) {
  if (GetDriveTypeW(L"B:\\") == DRIVE_NO_ROOT_DIR) GTEST_SKIP() << "no drive B: here (the test prefix maps one)";
  test::HostFixture host;
  // Another test program may append to the same file at the same time: look for this line.
  const std::string digits = std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount64());
  const std::wstring name = L"ip默认" + std::wstring(digits.begin(), digits.end());
  EXPECT_EQ(createLogged(host, nullptr, name.c_str()), "");
  // The line end is CR LF because text mode expands the newline on writing.
  const std::string line = test::utf8ToGbk("PSR  属性->ip默认" + digits) + "\r\n";
  EXPECT_NE(readFile(L"B:\\debug_CLIB.txt").find(line), std::string::npos);
}

TEST(DebugLogFile, AppendsInTextModeToItsOwnFile) {
  TemporaryFolder folder;
  const std::string path = folder.utf8(L"log.txt");
  { std::ofstream(path, std::ios::binary) << "earlier\r\n"; }
  test::HostFixture host;
  EXPECT_EQ(createLogged(host, path.c_str(), L"ip甲"), "");
  // The second creation must append after the first, not start the file anew.
  EXPECT_EQ(createLogged(host, path.c_str(), L"ip乙"), "");
  EXPECT_EQ(readFile(folder.path + L"\\log.txt"), test::utf8ToGbk("earlier\r\nPSR  属性->ip甲\r\nPSR  属性->ip乙\r\n"));
}

TEST(DebugLogFile, MissingDriveOrFolderIsSilent) {
  std::string missingDrive;
  // Walks from Z down to D and takes the first letter without a drive: if Z: and Y: are in use, it
  // settles on X:.
  for (char letter = 'Z'; letter > 'C' && missingDrive.empty(); --letter) {
    const std::wstring root = {static_cast<wchar_t>(letter), L':', L'\\'};
    if (GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR) missingDrive = std::string(1, letter) + ":\\debug_CLIB.txt";
  }
  ASSERT_FALSE(missingDrive.empty()) << "every drive letter is in use";
  TemporaryFolder folder;
  // The second path has an existing parent, but its subfolder "missing" is never made.
  for (const std::string& path : {missingDrive, folder.utf8(L"missing\\log.txt")}) {
    test::HostFixture host;
    EXPECT_EQ(createLogged(host, path.c_str(), L"ip节点时间"), "") << path;
  }
}

TEST(DebugLogFile, RefusesHardAndSymbolicLinks) {
  TemporaryFolder folder;
  const std::wstring target = folder.path + L"\\target";
  { std::ofstream(folder.utf8(L"target"), std::ios::binary) << "keep"; }
  // The hard link is required, unlike the symbolic one below, so at least one kind of link is
  // tested on each run.
  ASSERT_NE(CreateHardLinkW((folder.path + L"\\hard").c_str(), target.c_str(), nullptr), 0);
  std::vector<std::string> links = {folder.utf8(L"hard")};
  if (CreateSymbolicLinkW((folder.path + L"\\symbolic").c_str(), target.c_str(), 0) != 0)
    links.push_back(folder.utf8(L"symbolic"));  // needs a privilege the user may lack
  for (const std::string& path : links) {
    test::HostFixture host;
    EXPECT_EQ(createLogged(host, path.c_str(), L"ip节点时间"), "") << path;
  }
  // Both links lead to this one file, so a single look after the loop shows an append through
  // either of them.
  EXPECT_EQ(readFile(target), "keep");
}

}  // namespace

#include <windows.h>

#include <string>
#include <string_view>

#include "properties/debug_log_file.h"
#include "text/utf.h"

namespace kovra::properties {
namespace {

// Opens `path` for appending without following a reparse point (a symbolic link or junction
// is opened as itself and then refused) and without the system's "no disk in drive" box,
// which would block the host until someone answers it.
HANDLE openForAppend(const std::wstring& path) {
  DWORD previous = 0;
  const bool quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous) != 0;
  const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (quiet) SetThreadErrorMode(previous, nullptr);
  return file;
}

// A plain file on a disk with this one name: no reparse point, directory, device or pipe,
// no second hard link.
bool isPlainSingleFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) != FILE_TYPE_DISK || GetFileInformationByHandle(file, &info) == 0) return false;
  const DWORD refused = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
  return (info.dwFileAttributes & refused) == 0 && info.nNumberOfLinks == 1;
}

}  // namespace

const char DebugLogFile::kLineEnd[] = "\r\n";  // text mode

// The scratch drive B: of the machines the add-on serves; without one there is no log.
std::string defaultDebugLogPath() { return "B:\\debug_CLIB.txt"; }

DebugLogFile::DebugLogFile(const std::string& path, bool) noexcept {
  try {
    std::wstring wide;
    if (!text::decodeUtf8(path, wide) || wide.empty()) return;
    const HANDLE file = openForAppend(wide);
    if (file == INVALID_HANDLE_VALUE) return;
    if (!isPlainSingleFile(file)) {
      CloseHandle(file);
      return;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
  } catch (...) {
  }
}

DebugLogFile::~DebugLogFile() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

void DebugLogFile::append(std::string_view lines) noexcept {
  if (handle_ == -1) return;
  const HANDLE file = reinterpret_cast<HANDLE>(handle_);
  for (size_t done = 0; done < lines.size();) {
    DWORD written = 0;
    const DWORD chunk = lines.size() - done < 0x10000000 ? static_cast<DWORD>(lines.size() - done) : 0x10000000;
    if (WriteFile(file, lines.data() + done, chunk, &written, nullptr) == 0 || written == 0) break;
    done += written;
  }
}

}  // namespace kovra::properties

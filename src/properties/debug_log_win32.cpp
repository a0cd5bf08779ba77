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

// The scratch drive B: of the machines the add-on serves; without one there is no log.
const char* defaultDebugLogPath() { return "B:\\debug_CLIB.txt"; }

void appendLogLine(const std::string& path, std::string_view line) {
  std::wstring wide;
  if (!text::decodeUtf8(path, wide) || wide.empty()) return;
  const HANDLE file = openForAppend(wide);
  if (file == INVALID_HANDLE_VALUE) return;
  if (isPlainSingleFile(file)) {
    std::string bytes(line);
    bytes += "\r\n";  // text mode
    for (size_t done = 0; done < bytes.size();) {
      DWORD written = 0;
      const DWORD chunk = bytes.size() - done < 0x10000000 ? static_cast<DWORD>(bytes.size() - done) : 0x10000000;
      if (WriteFile(file, bytes.data() + done, chunk, &written, nullptr) == 0 || written == 0) break;
      done += written;
    }
  }
  CloseHandle(file);
}

}  // namespace kovra::properties

// A stand-in for the program the Windows shell starts to open a path: writes its arguments,
// UTF-8 and NUL-separated, to "<its own path>.args" (under another name first, then renamed,
// so that the file appears whole) and exits.
#include <windows.h>
#include <shellapi.h>

#include <string>

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return 1;
  std::string record;
  for (int i = 1; i < count; ++i) {
    const int need = WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(need), '\0');
    WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, bytes.data(), need, nullptr, nullptr);
    record += bytes;  // its terminator separates it from the next
  }
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring done = std::wstring(self) + L".args";
  const std::wstring partial = done + L".tmp";
  HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
  CloseHandle(file);
  return MoveFileExW(partial.c_str(), done.c_str(), MOVEFILE_REPLACE_EXISTING) != 0 ? 0 : 1;
}

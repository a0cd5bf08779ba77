#include <windows.h>
#include <shellapi.h>

#include <string>

#include "diagnostics/diagnostics.h"
#include "diagnostics/shell_open.h"
#include "text/utf.h"

namespace kovra::diagnostics {
namespace {

// Empty: the shell's own open action on the path. Otherwise a program the shell starts with
// the path as its one argument.
std::wstring& openerProgram() {
  static std::wstring program;
  return program;
}

// `argument` quoted for the command line of a program that splits it the C runtime's way:
// backslashes are literal except before a quote, where each is doubled and the quote escaped.
std::wstring quotedArgument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

}  // namespace

intptr_t shellOpen(const char* path) {
  std::wstring wide;
  // A path that is not UTF-8 names no file the host can have handed over.
  if (!text::decodeUtf8(path, wide)) return kOpenFileNotFound;
  const std::wstring& program = openerProgram();
  const HINSTANCE result =
      program.empty()
          ? ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL)
          : ShellExecuteW(nullptr, L"open", program.c_str(), quotedArgument(wide).c_str(), nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<intptr_t>(result);
}

void setOpenerProgram(const char* program) {
  std::wstring wide;
  openerProgram() = program != nullptr && text::decodeUtf8(program, wide) ? wide : std::wstring();
}

}  // namespace kovra::diagnostics

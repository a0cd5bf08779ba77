// GBK <-> UTF-8 for tests on Windows (support/gbk.h), through the system's code page 936
// table; invalid input throws, as the iconv form elsewhere does.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "support/gbk.h"

namespace kovra::test {
namespace {

std::string convert(const std::string& in, UINT to, UINT from) {
  if (in.empty()) return in;
  const int units = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), nullptr, 0);
  if (units <= 0) throw std::runtime_error("not valid in code page " + std::to_string(from) + ": " + in);
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), wide.data(), units);
  // CP_UTF8 takes no "default character used" flag; every character has a UTF-8 form.
  BOOL lossy = FALSE;
  BOOL* used = to == CP_UTF8 ? nullptr : &lossy;
  const int bytes = WideCharToMultiByte(to, 0, wide.data(), units, nullptr, 0, nullptr, used);
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(to, 0, wide.data(), units, out.data(), bytes, nullptr, used);
  if (lossy) throw std::runtime_error("not representable in code page " + std::to_string(to) + ": " + in);
  return out;
}

}  // namespace

std::string gbkToUtf8(const std::string& gbk) { return convert(gbk, CP_UTF8, 936); }
std::string utf8ToGbk(const std::string& utf8) { return convert(utf8, 936, CP_UTF8); }

}  // namespace kovra::test

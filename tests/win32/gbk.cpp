// GBK <-> UTF-8 for tests on Windows (support/gbk.h), through the system's code page 936
// table; invalid input throws, as the iconv form elsewhere does.
#include <windows.h>

#include <cstdio>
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

// Character by character: a byte below 0x80 stands for itself, a lead byte takes its trail
// byte when the pair decodes, and any other byte shows as \xNN.
std::string gbkToUtf8Readable(const std::string& gbk) {
  std::string out;
  for (size_t i = 0; i < gbk.size();) {
    const auto byte = static_cast<unsigned char>(gbk[i]);
    if (byte < 0x80) {
      out += gbk[i++];
      continue;
    }
    if (i + 1 < gbk.size()) {
      try {
        out += convert(gbk.substr(i, 2), CP_UTF8, 936);
        i += 2;
        continue;
      } catch (const std::runtime_error&) {
        // not a pair: escape the lead byte alone
      }
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    out += escaped;
    ++i;
  }
  return out;
}

}  // namespace kovra::test

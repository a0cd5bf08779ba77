// Every text conversion on arbitrary bytes and arbitrary wide units: no read past a
// buffer, always a terminated result, nothing thrown.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "kovra/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);  // zero-terminated copy
  std::wstring wide(size / sizeof(wchar_t), L'\0');
  std::memcpy(wide.data(), data, wide.size() * sizeof(wchar_t));
  const std::wstring wideText(wide.c_str());  // up to the first zero unit

  delete[] c__UTF8_unicode(bytes.c_str());
  delete[] c__WCHAR_Utf8(wideText.c_str());
  delete[] c__unicode_UTF8(wide);
  delete[] c__wchar_char(wideText.c_str());
  char* throughLocale = c__wstring_UTF8(wide);
  if (std::strlen(throughLocale) > wide.size()) __builtin_trap();
  delete[] throughLocale;
  s__UTF8S_unicode(bytes);
  s__UTF8_unicode(bytes.c_str());
  std::string out = "previous";
  wchar_string(wideText.c_str(), &out);
  const char separator[2] = {size > 0 ? static_cast<char>(data[0]) : ':', 0};
  const std::string left = sΔ找分隔左右LIB(bytes.c_str(), separator, true);
  const std::string right = sΔ找分隔左右LIB(bytes.c_str(), separator, false);
  if (left.size() + right.size() > std::strlen(bytes.c_str())) __builtin_trap();
  return 0;
}

#include "text/console.h"

#if defined(__GLIBCXX__)
#include <ext/stdio_sync_filebuf.h>
#endif

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <string_view>

#include "text/codepage.h"
#include "text/utf.h"

namespace kovra::text::console {
namespace {

std::string toGbk(std::string_view utf8) {
  std::wstring wide;
  if (!decodeUtf8(utf8, wide)) return std::string(utf8);  // not UTF-8: pass bytes through
  return wideToCodePage(wide, CodePage::Gbk);
}

}  // namespace

const char* gbk(const char* utf8Literal) {
  static std::map<std::string, std::string, std::less<>> cache;
  const std::string_view key(utf8Literal);
  try {
    auto found = cache.find(key);
    if (found == cache.end()) found = cache.emplace(std::string(key), toGbk(key)).first;
    return found->second.c_str();
  } catch (...) {
    return utf8Literal;  // out of memory: the message goes out unconverted rather than not at all
  }
}

void print(const char* utf8Format, ...) {
  va_list args;
  va_start(args, utf8Format);
  std::vfprintf(stdout, gbk(utf8Format), args);
  va_end(args);
}

void printError(const char* utf8Format, ...) {
  va_list args;
  va_start(args, utf8Format);
  std::vfprintf(stderr, gbk(utf8Format), args);
  va_end(args);
}

std::ostream& narrow() { return std::cout; }

void printWide(std::wstring_view text) {
  try {
    writeWide(wideBytes(text));
  } catch (...) {
    // out of memory: a trace line is not worth the host
  }
}

std::string wideBytes(std::wstring_view text) { return wideToCodePage(text, CodePage::Gbk); }

// A std::cout synchronised with stdio (the default) writes straight into stdout, so the
// bytes keep their order without a flush (which would cost a system call a line); a
// buffered one is flushed first.
void writeWide(std::string_view bytes) {
#if defined(__GLIBCXX__)
  if (dynamic_cast<__gnu_cxx::stdio_sync_filebuf<char>*>(std::cout.rdbuf()) == nullptr) std::cout.flush();
#else
  std::cout.flush();  // another standard library: no way to tell, so always in order
#endif
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void imbueWideChinese() { text::holdChineseLocale(); }

}  // namespace kovra::text::console

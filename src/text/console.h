// The console: message literals are written in UTF-8 in the source and emitted as GBK
// (code page 936) bytes.
//
// Each format literal is converted to GBK once and cached; the caller's arguments pass
// through unchanged, so host names go out as their stored UTF-8 bytes and text already
// converted to the OEM code page goes out as it is. GBK trail bytes are never '%', so
// converting the format before formatting is safe. Nothing here throws.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace kovra {
namespace text::console {

// The GBK bytes of a UTF-8 message literal (cached; the pointer stays valid until unload).
// Out of memory, the literal itself.
const char* gbk(const char* utf8Literal);

// printf to standard output with a UTF-8 format literal.
void print(const char* utf8Format, ...) __attribute__((format(printf, 1, 2)));

// printf to standard error with a UTF-8 format literal.
void printError(const char* utf8Format, ...) __attribute__((format(printf, 1, 2)));

// The narrow console stream (std::cout); write literals through gbk().
std::ostream& narrow();

// The wide console stream, emulated: std::wcout would lose its text on a standard output
// that has already seen byte output, so its text is converted to GBK and written through
// standard output, in order with print() and narrow(). Out of memory, the text is dropped.
void printWide(std::wstring_view text);

// What printWide writes for `text` (may throw std::bad_alloc), and writing it: printWide
// is writeWide(wideBytes(text)), for callers that print the same text many times.
std::string wideBytes(std::wstring_view text);
void writeWide(std::string_view bytes);

// Gives the wide console stream (std::wcout) the Simplified-Chinese locale when the system
// has one ("chs" on Windows, zh_CN.GBK or a relative here); it keeps it afterwards. Without
// one the stream keeps its locale. Never throws, never fails; the emulated text still goes
// out in GBK.
void imbueWideChinese();

}  // namespace text::console

}  // namespace kovra

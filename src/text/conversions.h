// Conversions between wide text, UTF-8 and the legacy code pages (ANSI and OEM); one rule
// for bad input, stated in kovra/text.h.
#pragma once

#include <string>

namespace kovra::text {

// ---- helpers for the library's own code -------------------------------------------------

// The UTF-8 form of a zero-terminated wide string; false (and `out` unspecified) for null
// or a unit without a UTF-8 form.
bool wideToUtf8(const wchar_t* text, std::string& out);

// UTF-8 to the OEM code page, by way of wide text; null and undecodable input give ""
// (s__UTF8_unicode).
std::string utf8ToOem(const char* utf8);

// ---- the conversion exports (contracts in kovra/text.h) ---------------------------------

char* utf8ToAnsiArray(const char* utf8);                                        // c__UTF8_unicode
char* wideToUtf8Array(const wchar_t* text);                                     // c__WCHAR_Utf8
char* wideStringToUtf8Array(const std::wstring& text);                          // c__unicode_UTF8
char* wideToAnsiArray(const wchar_t* text);                                     // c__wchar_char
char* wideStringThroughLocale(const std::wstring& text);                        // c__wstring_UTF8
std::string utf8StringToOem(const std::string& utf8);                           // s__UTF8S_unicode
void wideToOemInto(const wchar_t* text, std::string* out);                      // wchar_string
std::string separatorSide(const char* text, const char* separator, bool left);  // sΔ找分隔左右LIB

}  // namespace kovra::text

// Conversions between wide text, UTF-8 and the legacy code pages (ANSI and OEM).
//
// Bad input has one answer throughout: UTF-8 that does not decode strictly (invalid,
// overlong or truncated sequences, encoded surrogates) counts as empty text; a wide unit
// that has no UTF-8 form (an unpaired surrogate, a value past U+10FFFF) makes the
// null-or-array conversion fail and becomes U+FFFD in the conversions that always give
// text; what a code page cannot represent becomes its replacement character '?'.
#pragma once

#include <string>

namespace kovra::text {

// ---- helpers for the library's own code -------------------------------------------------

// The UTF-8 form of a zero-terminated wide string; false (and `out` unspecified) for null
// or a unit without a UTF-8 form.
bool wideToUtf8(const wchar_t* text, std::string& out);

// UTF-8 to the OEM code page, by way of wide text; null and undecodable input give "".
std::string utf8ToOem(const char* utf8);

// ---- the conversion exports ---------------------------------------------------------------
// Arrays are allocated with new[] and owned by the caller.

// UTF-8 to the ANSI code page; null and undecodable input give an empty array.
char* utf8ToAnsiArray(const char* utf8);

// Exactly the UTF-8 bytes and the terminator; null for null or unencodable input.
char* wideToUtf8Array(const wchar_t* text);

// All size() characters (embedded zeros included) in UTF-8, then two zero bytes.
char* wideStringToUtf8Array(const std::wstring& text);

// Wide to the ANSI code page, zero-terminated; null input gives an empty array.
char* wideToAnsiArray(const wchar_t* text);

// Through the standard wide-to-multibyte conversion of the process's current C locale,
// at most size() bytes (never part of a character), stopping at a zero or at the first
// character the locale cannot convert; always zero-terminated in size() + 1 bytes.
char* wideStringThroughLocale(const std::wstring& text);

// As utf8ToOem, taking the string's characters up to its first zero.
std::string utf8StringToOem(const std::string& utf8);

// Replaces *out with the OEM form of `text`; null text assigns "", a null `out` is ignored.
void wideToOemInto(const wchar_t* text, std::string* out);

// The part of `text` left or right of the first occurrence of separator[0], printing each
// character examined and the position found (see kovra/text.h). Null counts as "".
std::string separatorSide(const char* text, const char* separator, bool left);

}  // namespace kovra::text

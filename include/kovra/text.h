// Text conversion between wide text (wchar_t, Unicode), UTF-8 (the host's names) and the
// system's legacy code pages: ANSI and OEM, both GBK (code page 936) here.
//
// Arrays returned by the c__ exports are new zero-terminated char arrays allocated with
// new[]; the caller owns them and releases them with delete[] (callers in C or another
// language: with the C runtime's free, see kovra/kovra_c.h). Strings are returned by
// value. Inputs are borrowed and never changed.
//
// Bad input, the same for every export:
// - UTF-8 that does not decode strictly (an invalid, overlong or truncated sequence, an
//   encoded surrogate, a value past U+10FFFF) converts as empty text;
// - a wide unit without a UTF-8 form (an unpaired surrogate, a value past U+10FFFF) makes
//   c__WCHAR_Utf8 give null and becomes U+FFFD (EF BF BD) in c__unicode_UTF8;
// - a character that the code page cannot represent becomes '?';
// - a null text pointer counts as the empty string, except in c__WCHAR_Utf8 (null result);
// - when the memory for the result cannot be had, a c__ export gives null, a string result
//   is empty and wchar_string leaves *out as it was.
#pragma once

#include <string>

#include "kovra/api.h"

KOVRA_BEGIN_DECL

/// UTF-8 to the ANSI code page.
/// Input: utf8 (may be null). Result: new[] array, zero-terminated; empty for null or
/// undecodable input.
KOVRA_API char* c__UTF8_unicode(const char* utf8) KOVRA_NOEXCEPT;

/// Wide to UTF-8, the form the host stores names in.
/// Input: text (may be null). Result: new[] array of exactly the UTF-8 bytes and the
/// terminator (an empty text gives one zero byte); null for null text or a unit without a
/// UTF-8 form.
KOVRA_API char* c__WCHAR_Utf8(const wchar_t* text) KOVRA_NOEXCEPT;

/// Wide string to UTF-8.
/// Input: all text.size() characters, embedded zeros included. Result: new[] array of the
/// UTF-8 bytes followed by two zero bytes (an empty string gives two zero bytes).
KOVRA_API char* c__unicode_UTF8(const std::wstring& text) KOVRA_NOEXCEPT;

/// Wide to the ANSI code page.
/// Input: text (null counts as empty). Result: new[] array of the converted bytes and a
/// terminator (k ASCII characters give k + 1 bytes).
KOVRA_API char* c__wchar_char(const wchar_t* text) KOVRA_NOEXCEPT;

/// Wide string through the standard wide-to-multibyte conversion of the process's current
/// locale (not UTF-8 unless that locale is; the library never changes it).
/// Result: new[] array of text.size() + 1 bytes holding at most text.size() converted bytes
/// (never part of a character) and a terminator. The text stops at an embedded zero and at
/// the first character the locale cannot convert.
KOVRA_API char* c__wstring_UTF8(const std::wstring& text) KOVRA_NOEXCEPT;

/// UTF-8 string `utf8` to the OEM code page; the string counts up to its first zero.
/// Result: the converted text; empty for undecodable input.
KOVRA_API std::string s__UTF8S_unicode(const std::string& utf8) KOVRA_NOEXCEPT;

/// UTF-8 text `utf8` to the OEM code page; null and undecodable input give "".
KOVRA_API std::string s__UTF8_unicode(const char* utf8) KOVRA_NOEXCEPT;

/// Wide to the OEM code page, replacing the previous content of *out.
/// Inputs: text (null counts as empty); out (null: nothing happens).
KOVRA_API void wchar_string(const wchar_t* text, std::string* out) KOVRA_NOEXCEPT;

/// The part of text left (left = true) or right of the first occurrence of separator's
/// first character; the rest of separator is ignored.
/// Prints "c找  %c\n" for every character examined (the separator included), then
/// "i位置  %d \n" with its position (the text's length when it is missing).
/// Result: left: everything before it (the whole text when missing); right: everything
/// after it (empty when missing or last). Null text or separator counts as "".
KOVRA_API std::string sΔ找分隔左右LIB(const char* text, const char* separator, bool left) KOVRA_NOEXCEPT;

KOVRA_END_DECL

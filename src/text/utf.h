// UTF-8 <-> wide text (wchar_t holds one Unicode scalar value per unit here; a 16-bit
// wchar_t platform would pair surrogates).
#pragma once

#include <string>
#include <string_view>

namespace kovra::text {

// Strict decoding: false (and `out` holding what decoded before the fault) on an invalid,
// overlong or truncated sequence, on an encoded surrogate and on values past U+10FFFF.
bool decodeUtf8(std::string_view utf8, std::wstring& out);

// Strict encoding: false on a surrogate code unit or a value past U+10FFFF.
bool encodeUtf8(std::wstring_view wide, std::string& out);

// Lenient encoding: each unit strict encoding refuses becomes U+FFFD (EF BF BD).
std::string encodeUtf8Replacing(std::wstring_view wide);

}  // namespace kovra::text

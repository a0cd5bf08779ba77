// The platform's legacy code pages (ANSI and OEM), behind one small interface.
//
// On Windows a build would use the system's own conversions (WideCharToMultiByte and
// MultiByteToWideChar with CP_ACP / CP_OEMCP). Elsewhere both pages are one legacy
// encoding, GBK (code page 936) by default, converted with iconv.
#pragma once

#include <string>
#include <string_view>

namespace kovra::text {

enum class CodePage { Ansi, Oem, Gbk };

// Wide text to bytes of the code page. A character the page cannot represent becomes the
// page's default character '?'. Never throws; an unusable converter yields '?' per character
// outside ASCII.
std::string wideToCodePage(std::wstring_view text, CodePage page);

// Bytes of the code page to wide text. An undecodable byte becomes U+003F '?'.
std::wstring codePageToWide(std::string_view bytes, CodePage page);

// The iconv name of the legacy encoding that stands for the ANSI and OEM pages here.
const char* legacyEncodingName();

}  // namespace kovra::text

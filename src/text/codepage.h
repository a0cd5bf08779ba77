// The platform's legacy code pages (ANSI and OEM), behind one small interface.
//
// On Windows the system's own conversions (WideCharToMultiByte and MultiByteToWideChar with
// CP_ACP, CP_OEMCP and 936), codepage_win32.cpp. Elsewhere both pages are one legacy
// encoding, GBK (code page 936) by default, converted with iconv, codepage_iconv.cpp.
// UTF-8 is converted by the library's own strict codec (utf.h) on every platform.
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

// Acquires the platform's Simplified-Chinese locale for the wide console stream ("chs" from
// the C runtime on Windows; zh_CN.GBK or a relative from the C++ library elsewhere) and
// keeps it until unload. Changes no process-wide locale; never throws; false when the
// system has none.
bool holdChineseLocale();

}  // namespace kovra::text

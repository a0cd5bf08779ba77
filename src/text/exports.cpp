// Exported names of the text conversions; each forwards to kovra::text.
#include "kovra/text.h"

#include "text/conversions.h"

using namespace kovra;

// Passes each call on to one function of kovra::text with its arguments unchanged. The char*
// results are new[] arrays that the caller must release with delete[], and c__WCHAR_Utf8 may
// return null instead. Because the exports are noexcept, an escaping std::bad_alloc ends the
// process rather than reaching the caller.
char* c__UTF8_unicode(const char* utf8) noexcept { return text::utf8ToAnsiArray(utf8); }
char* c__WCHAR_Utf8(const wchar_t* text) noexcept { return text::wideToUtf8Array(text); }
char* c__unicode_UTF8(const std::wstring& text) noexcept { return text::wideStringToUtf8Array(text); }
char* c__wchar_char(const wchar_t* text) noexcept { return text::wideToAnsiArray(text); }
char* c__wstring_UTF8(const std::wstring& text) noexcept { return text::wideStringThroughLocale(text); }
std::string s__UTF8S_unicode(const std::string& utf8) noexcept { return text::utf8StringToOem(utf8); }
std::string s__UTF8_unicode(const char* utf8) noexcept { return text::utf8ToOem(utf8); }
void wchar_string(const wchar_t* text, std::string* out) noexcept { text::wideToOemInto(text, out); }
std::string sΔ找分隔左右LIB(const char* text, const char* separator, bool left) noexcept {
  return text::separatorSide(text, separator, left);
}

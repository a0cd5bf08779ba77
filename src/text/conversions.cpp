/*
 * Converts text between UTF-8, wide characters and the ANSI and OEM code pages; UTF-8 reaches a
 * code page by way of wide text. Most conversions run inside a guard that turns an exception into
 * an empty string or a null array, so a null array can mean either refused input or no memory.
 * Array results are zero-terminated new[] blocks handed to the caller.
 */
#include "text/conversions.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <new>
#include <string_view>

#include "text/codepage.h"
#include "text/console.h"
#include "text/utf.h"

namespace kovra::text {
namespace {

// The wide text of zero-terminated UTF-8; empty for null or undecodable input.
std::wstring decodeOrEmpty(const char* utf8) {
  std::wstring wide;
  // A failed decode leaves the part before the fault in `wide`; clearing it makes bad input give
  // nothing rather than a prefix.
  if (utf8 == nullptr || !decodeUtf8(utf8, wide)) wide.clear();
  return wide;
}

std::wstring_view viewOrEmpty(const wchar_t* text) {
  return text != nullptr ? std::wstring_view(text) : std::wstring_view();
}

// What `convert` gives, or `fallback` when it runs out of memory: the conversions are
// behind noexcept exports, and text the size of the caller's input is allocated here.
template <typename Convert, typename Result>
Result orWhenOutOfMemory(Convert convert, Result fallback) {
  try {
    return convert();
  } catch (...) {
    return fallback;
  }
}

// A new[] array holding `bytes` and then `zeros` zero bytes.
char* newArray(std::string_view bytes, size_t zeros) {
  // The trailing () zeroes the whole array, so the terminators are in place before the copy: "abc"
  // with one zero takes 4 bytes.
  char* array = new char[bytes.size() + zeros]();
  std::memcpy(array, bytes.data(), bytes.size());
  return array;
}

}  // namespace

bool wideToUtf8(const wchar_t* text, std::string& out) {
  return text != nullptr && encodeUtf8(text, out);
}

std::string utf8ToOem(const char* utf8) {
  return orWhenOutOfMemory([utf8]() { return wideToCodePage(decodeOrEmpty(utf8), CodePage::Oem); }, std::string());
}

char* utf8ToAnsiArray(const char* utf8) {
  return orWhenOutOfMemory([utf8]() { return wideToAnsiArray(decodeOrEmpty(utf8).c_str()); }, static_cast<char*>(nullptr));
}

char* wideToUtf8Array(const wchar_t* text) {
  return orWhenOutOfMemory(
      [text]() {
        std::string utf8;
        return wideToUtf8(text, utf8) ? newArray(utf8, 1) : nullptr;
      },
      static_cast<char*>(nullptr));
}

char* wideStringToUtf8Array(const std::wstring& text) {
  return orWhenOutOfMemory([&text]() { return newArray(encodeUtf8Replacing(text), 2); }, static_cast<char*>(nullptr));
}

char* wideToAnsiArray(const wchar_t* text) {
  return orWhenOutOfMemory([text]() { return newArray(wideToCodePage(viewOrEmpty(text), CodePage::Ansi), 1); },
                           static_cast<char*>(nullptr));
}

char* wideStringThroughLocale(const std::wstring& text) {
  // The result holds at most one byte per wide character. Where é takes two bytes, L"éa" has a
  // limit of 2 and gives é alone.
  const size_t limit = text.size();
  char* array = new (std::nothrow) char[limit + 1]();
  if (array == nullptr) return nullptr;
  std::mbstate_t state{};
  size_t used = 0;
  for (wchar_t c : text) {
    if (c == L'\0') break;
    char bytes[MB_LEN_MAX];
    const size_t n = std::wcrtomb(bytes, c, &state);
    // The error value needs its own test, because adding it to `used` would wrap around and pass
    // the limit check. Breaking before the copy keeps a character from being split.
    if (n == static_cast<size_t>(-1) || used + n > limit) break;
    std::memcpy(array + used, bytes, n);
    used += n;
  }
  return array;
}

std::string utf8StringToOem(const std::string& utf8) { return utf8ToOem(utf8.c_str()); }

void wideToOemInto(const wchar_t* text, std::string* out) {
  if (out == nullptr) return;
  try {
    *out = wideToCodePage(viewOrEmpty(text), CodePage::Oem);
  } catch (...) {
    // out of memory: *out keeps its previous content
  }
}

// Splits at the first byte equal to separator[0]: "a.b" with "." gives "a" on the left and "b" on
// the right. Without a match the left side is the whole text and the right side is empty; a null
// or empty separator never matches, since the view ends before the terminator.
std::string separatorSide(const char* text, const char* separator, bool left) {
  const std::string_view whole = text != nullptr ? text : "";
  const char mark = separator != nullptr ? separator[0] : '\0';
  size_t i = 0;
  while (i < whole.size()) {
    text::console::print("c找  %c\n", whole[i]);
    if (whole[i] == mark) break;
    ++i;
  }
  const std::string_view part = left ? whole.substr(0, i) : i < whole.size() ? whole.substr(i + 1) : std::string_view();
  std::string side = orWhenOutOfMemory([part]() { return std::string(part); }, std::string());
  text::console::print("i位置  %d \n", static_cast<int>(i));
  return side;
}

}  // namespace kovra::text

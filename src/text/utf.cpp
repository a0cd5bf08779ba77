/*
 * Translates between UTF-8 and wide text one code point at a time. Decoding stops at the first
 * invalid sequence and leaves the text before it in the output. Both encoders share one routine,
 * whose replacement pointer chooses between stopping and substituting. Where wchar_t has 16 bits,
 * points above U+FFFF travel as surrogate pairs in both directions.
 */
#include "text/utf.h"

namespace kovra::text {
namespace {

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Appends the UTF-8 form of `wide`; a unit that cannot be encoded appends `replacement`
// when there is one, and otherwise stops the encoding with false.
bool appendUtf8(std::wstring_view wide, std::string& out, const char* replacement) {
  out.reserve(out.size() + wide.size() * 3);
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t c = static_cast<char32_t>(wide[i]);
    if constexpr (sizeof(wchar_t) == 2) {
      // Drops the sign extension of a signed 16-bit wchar_t.
      c &= 0xFFFF;
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
        const char32_t low = static_cast<char32_t>(wide[i + 1]) & 0xFFFF;
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          ++i;
        }
      }
    }
    // An unpaired surrogate reaches this test unchanged; a negative 32-bit unit arrives as a huge
    // value and fails it too.
    if (isSurrogate(c) || c > 0x10FFFF) {
      if (replacement == nullptr) return false;
      out += replacement;
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // U+00E9 becomes C3 A9: the top bits give 3, the low six give 0x29.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return true;
}

}  // namespace

bool decodeUtf8(std::string_view utf8, std::wstring& out) {
  out.clear();
  out.reserve(utf8.size());
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
      out.push_back(static_cast<wchar_t>(lead));
      ++p;
      continue;
    }
    int extra;
    char32_t c;
    // The smallest value that needs this many bytes, used below to reject overlong forms.
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
      extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
      return false;
    }
    // The remaining length includes the lead byte, so it must exceed extra: E4 BD at the end has 2
    // bytes and needs 3.
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      // E4 BD A0 builds up as 0x4, 0x13D, then 0x4F60.
      c = (c << 6) | (p[i] & 0x3F);
    }
    // C0 80 decodes to 0, below its minimum 0x80, and is refused.
    if (c < minimum || c > 0x10FFFF || isSurrogate(c)) return false;
    if constexpr (sizeof(wchar_t) == 2) {
      if (c >= 0x10000) {
        // The 20 bits left are split ten and ten over the two units.
        c -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
      } else {
        out.push_back(static_cast<wchar_t>(c));
      }
    } else {
      out.push_back(static_cast<wchar_t>(c));
    }
    p += extra + 1;
  }
  return true;
}

bool encodeUtf8(std::wstring_view wide, std::string& out) {
  out.clear();
  return appendUtf8(wide, out, nullptr);
}

std::string encodeUtf8Replacing(std::wstring_view wide) {
  std::string out;
  // These bytes are U+FFFD in UTF-8. With a replacement given the routine cannot return false, so
  // its result is ignored.
  appendUtf8(wide, out, "\xEF\xBF\xBD");
  return out;
}

}  // namespace kovra::text

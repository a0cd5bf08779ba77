#include <windows.h>

#include <clocale>
#include <locale.h>

#include "text/codepage.h"

namespace kovra::text {
namespace {

// Windows' own table of the Simplified-Chinese code page (0x80 = euro sign).
constexpr UINT kGbk = 936;
// The conversion calls count in int; longer text goes through in pieces of this size.
constexpr size_t kPiece = 1 << 24;

UINT systemPage(CodePage page) {
  switch (page) {
    case CodePage::Ansi:
      return CP_ACP;
    case CodePage::Oem:
      return CP_OEMCP;
    case CodePage::Gbk:
      break;
  }
  return kGbk;
}

// Appends the bytes of `text` (at most kPiece units) in `page`; '?' stands for what the page
// cannot represent, never a look-alike ("best fit") character.
void appendPiece(std::wstring_view text, UINT page, std::string& out) {
  if (text.empty()) return;
  const int units = static_cast<int>(text.size());
  static const char kQuestion[] = "?";  // read as a string: one byte and its terminator
  const int need = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, text.data(), units, nullptr, 0, kQuestion, nullptr);
  if (need <= 0) {
    for (wchar_t c : text) out.push_back(static_cast<unsigned>(c) < 0x80 ? static_cast<char>(c) : '?');
    return;
  }
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(need));
  WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, text.data(), units, out.data() + start, need, kQuestion, nullptr);
}

// Appends the wide form of one complete character or a lone byte; an undecodable unit
// becomes '?'.
bool appendStrict(std::string_view bytes, UINT page, std::wstring& out) {
  const int units = static_cast<int>(bytes.size());
  const int need = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), units, nullptr, 0);
  if (need <= 0) return false;
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(need));
  MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), units, out.data() + start, need);
  return true;
}

// The C runtime's "chs" locale, kept by the wide console stream. _create_locale takes the
// names of setlocale but leaves the C runtime's global locale alone.
_locale_t findChineseLocale() {
  _locale_t locale = _create_locale(LC_ALL, "chs");
  return locale;
}

}  // namespace

std::string wideToCodePage(std::wstring_view text, CodePage page) {
  const UINT system = systemPage(page);
  std::string out;
  // No code page of the system's ANSI or OEM kind holds a character outside the BMP: a
  // surrogate pair is one such character and becomes one '?', as does a lone surrogate.
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool surrogate = i < text.size() && text[i] >= 0xD800 && text[i] <= 0xDFFF;
    if (i - start == kPiece || surrogate || i == text.size()) {
      appendPiece(text.substr(start, i - start), system, out);
      start = i;
    }
    if (surrogate) {
      const bool pair = text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
      out.push_back('?');
      i += pair ? 1 : 0;
      start = i + 1;
    }
  }
  return out;
}

std::wstring codePageToWide(std::string_view bytes, CodePage page) {
  const UINT system = systemPage(page);
  std::wstring out;
  CPINFO info{};
  const bool known = GetCPInfo(system, &info) != 0;
  size_t i = 0;
  while (i < bytes.size()) {
    // Whole runs go through at once; a run with a fault is taken character by character.
    const size_t run = bytes.size() - i < kPiece ? bytes.size() - i : kPiece;
    size_t end = i + run;
    if (end < bytes.size() && known) {
      // End the run after a complete character: back up to a byte that cannot be a lead.
      size_t cut = end;
      while (cut > i && IsDBCSLeadByteEx(system, static_cast<BYTE>(bytes[cut - 1]))) --cut;
      if (((end - cut) & 1) != 0) --end;
    }
    if (appendStrict(bytes.substr(i, end - i), system, out)) {
      i = end;
      continue;
    }
    for (; i < end;) {
      const bool lead = known && info.MaxCharSize > 1 && IsDBCSLeadByteEx(system, static_cast<BYTE>(bytes[i]));
      if (lead && i + 1 < bytes.size() && appendStrict(bytes.substr(i, 2), system, out)) {
        i += 2;
      } else if (!lead && appendStrict(bytes.substr(i, 1), system, out)) {
        i += 1;
      } else {
        out.push_back(L'?');
        i += 1;
      }
    }
  }
  return out;
}

bool holdChineseLocale() {
  static const _locale_t locale = findChineseLocale();
  return locale != nullptr;
}

}  // namespace kovra::text

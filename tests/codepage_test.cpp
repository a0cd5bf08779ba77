// The platform's code-page layer (iconv here, the Win32 conversions on Windows) follows one
// set of rules: the same bytes and the same wide text on every platform.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "properties/properties.h"
#include "support/console_capture.h"
#include "support/debug_log.h"
#include "support/host_fixture.h"
#include "text/codepage.h"

using namespace kovra;
using text::CodePage;

namespace {

const wchar_t kHigh = static_cast<wchar_t>(0xD800);
const wchar_t kLow = static_cast<wchar_t>(0xDC00);

// U+1F600 as the platform spells it: one unit of a 32-bit wchar_t, a surrogate pair of a
// 16-bit one.
std::wstring outsideTheBmp() {
  // Outside a template both branches are compiled, whichever is taken. The casts keep 0x1F600 from
  // being a narrowing error inside the braces where wchar_t has 16 bits.
  if constexpr (sizeof(wchar_t) == 2) {
    return {static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
  } else {
    return {static_cast<wchar_t>(0x1F600)};
  }
}

// Replacement goes by character, not by wchar_t unit: the character outside the BMP gives one
// question mark even where it takes two units, and a surrogate without its partner gives one as
// well.
TEST(CodePage, WideToGbkWithOneQuestionMarkPerCharacterItCannotHold) {
  struct Case {
    const char* name;
    std::wstring wide;
    std::string bytes;
  } cases[] = {
      {"ASCII", L"frame 12", "frame 12"},
      {"Chinese", L"要找的字", "\xD2\xAA\xD5\xD2\xB5\xC4\xD7\xD6"},
      {"euro sign, single byte 0x80", L"\u20AC", "\x80"},
      {"zero inside", std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
      {"outside the BMP", L"a" + outsideTheBmp() + L"b", "a?b"},
      {"not in the page, no look-alike", L"\u0100\u2603", "??"},
      {"lone high surrogate", {L'x', kHigh, L'y'}, "x?y"},
      {"lone low surrogate", {L'x', kLow}, "x?"},
      {"high surrogate at the end", {L'x', kHigh}, "x?"},
  };
  for (const Case& c : cases) {
    for (CodePage page : {CodePage::Ansi, CodePage::Oem, CodePage::Gbk})
      EXPECT_EQ(text::wideToCodePage(c.wide, page), c.bytes) << c.name << " page " << static_cast<int>(page);
  }
}

// Only the byte that fails is replaced: in the last row the lead byte 0xD2 becomes a question
// mark, while the space after it is kept and not swallowed as a trail byte.
TEST(CodePage, GbkToWideWithOneQuestionMarkPerUndecodableByte) {
  struct Case {
    const char* name;
    // A hex escape takes in every hex digit that follows, so the 0xFF literal is split to keep the
    // b a character of its own.
    std::string bytes;
    std::wstring wide;
  } cases[] = {
      {"ASCII", "frame 12", L"frame 12"},
      {"Chinese", "\xD2\xAA\xD5\xD2", L"要找"},
      {"euro sign", "\x80", L"\u20AC"},
      {"0x5C trail byte", "\x82\x5C", L"俓"},
      {"0xFF is no character", "a\xFF" "b", L"a?b"},
      {"lead byte at the end", "a\xD2", L"a?"},
      {"lead byte before a byte no trail can be", "\xD2 a", L"? a"},
  };
  for (const Case& c : cases) {
    for (CodePage page : {CodePage::Ansi, CodePage::Oem, CodePage::Gbk})
      EXPECT_EQ(text::codePageToWide(c.bytes, page), c.wide) << c.name << " page " << static_cast<int>(page);
  }
}

TEST(CodePage, ChineseLocaleLeavesTheProcessLocaleAlone) {
  // With a null argument setlocale only asks. The answer is copied because a later setlocale call
  // may overwrite the string it points to.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  test::HostFixture host;
  test::TemporaryDebugLog log;
  bNode* node = host.node("KOVRA_NodePSR", "PSR", "PSR");
  IDProperty* found = nullptr;
  {
    test::ConsoleCapture console;  // the creation sets the wide console stream's locale
    properties::findOrCreateProperty(node, &node->prop, L"ip节点时间", &found, true, IDP_INT);
  }
  // The locale comparison that follows says something only if the creation really went through.
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
#if defined(_WIN32)
  EXPECT_TRUE(text::holdChineseLocale()) << "the C runtime knows \"chs\"";
#endif
}

}  // namespace

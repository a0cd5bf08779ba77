// Text conversion between wide text, UTF-8 and the GBK code page, and the separator split.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kovra/text.h"
#include "support/console_capture.h"
#include "support/gbk.h"

using kovra::test::ConsoleCapture;
using kovra::test::utf8ToGbk;

namespace {

using Array = std::unique_ptr<char[]>;  // c__ results are released with delete[]

// The first `n` bytes of a c__ result; under ASan a shorter allocation fails the read.
std::string firstBytes(const Array& array, size_t n) { return std::string(array.get(), n); }

// Sets LC_ALL for one test and restores the previous locale afterwards.
class LocaleScope {
 public:
  explicit LocaleScope(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
    active_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~LocaleScope() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};

const wchar_t kLoneSurrogate[] = {L'x', static_cast<wchar_t>(0xD800), L'y', 0};
const wchar_t kPastUnicode[] = {L'x', static_cast<wchar_t>(0x110000), 0};

TEST(TextConversion, WideToUtf8GivesExactBytes) {
  struct Case {
    const wchar_t* wide;
    std::string utf8;
  } cases[] = {
      {L"", ""},
      {L"ip节点时间", "ip节点时间"},
      {L"\U0001F600", "\xF0\x9F\x98\x80"},  // outside the BMP: one wchar_t, four bytes
  };
  for (const Case& c : cases) {
    Array result(c__WCHAR_Utf8(c.wide));
    ASSERT_NE(result, nullptr) << c.utf8;
    EXPECT_EQ(firstBytes(result, c.utf8.size() + 1), c.utf8 + '\0');
  }
}

TEST(TextConversion, WideToUtf8FailsAsNull) {
  EXPECT_EQ(c__WCHAR_Utf8(nullptr), nullptr);
  EXPECT_EQ(c__WCHAR_Utf8(kLoneSurrogate), nullptr);
  if (sizeof(wchar_t) == 4) {  // a 16-bit wchar_t cannot hold it
    EXPECT_EQ(c__WCHAR_Utf8(kPastUnicode), nullptr);
  }
}

TEST(TextConversion, WideStringToUtf8EndsInTwoZeros) {
  struct Case {
    std::wstring wide;
    std::string utf8;
  } cases[] = {
      {L"", ""},
      {L"名字", "名字"},
      {std::wstring(L"a\0b", 3), std::string("a\0b", 3)},  // every character, zeros included
      {kLoneSurrogate, "x\xEF\xBF\xBDy"},                   // no UTF-8 form: U+FFFD
  };
  for (const Case& c : cases) {
    Array result(c__unicode_UTF8(c.wide));
    EXPECT_EQ(firstBytes(result, c.utf8.size() + 2), c.utf8 + std::string(2, '\0'));
  }
}

// The ANSI and OEM exports agree: both pages are GBK here.
TEST(TextConversion, ToCodePageFromWideAndFromUtf8) {
  struct Case {
    const char* utf8;
    const wchar_t* wide;
    std::string gbk;
  } cases[] = {
      {"", L"", ""},
      {"frame 12", L"frame 12", "frame 12"},
      {"要找的字=ip属性", L"要找的字=ip属性", utf8ToGbk("要找的字=ip属性")},
      {"ip\U0001F600甲", L"ip\U0001F600甲", "ip?" + utf8ToGbk("甲")},  // not in GBK: '?'
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    Array fromUtf8(c__UTF8_unicode(c.utf8));
    EXPECT_EQ(firstBytes(fromUtf8, c.gbk.size() + 1), c.gbk + '\0');
    Array fromWide(c__wchar_char(c.wide));
    EXPECT_EQ(firstBytes(fromWide, c.gbk.size() + 1), c.gbk + '\0');
    EXPECT_EQ(s__UTF8_unicode(c.utf8), c.gbk);
    EXPECT_EQ(s__UTF8S_unicode(c.utf8), c.gbk);
    std::string out = "previous content";
    wchar_string(c.wide, &out);
    EXPECT_EQ(out, c.gbk);
  }
}

TEST(TextConversion, UndecodableUtf8ConvertsAsEmpty) {
  const char* inputs[] = {
      "\xFF",          // never a UTF-8 byte
      "ab\xE5\xB1",    // truncated three-byte sequence
      "\xC0\xAF",      // overlong '/'
      "\xED\xA0\x80",  // encoded surrogate
  };
  for (const char* input : inputs) {
    Array ansi(c__UTF8_unicode(input));
    EXPECT_EQ(ansi[0], '\0') << input;
    EXPECT_EQ(s__UTF8_unicode(input), "") << input;
    EXPECT_EQ(s__UTF8S_unicode(input), "") << input;
  }
}

TEST(TextConversion, NullTextCountsAsEmpty) {
  Array ansi(c__UTF8_unicode(nullptr));
  EXPECT_EQ(ansi[0], '\0');
  Array wide(c__wchar_char(nullptr));
  EXPECT_EQ(wide[0], '\0');
  EXPECT_EQ(s__UTF8_unicode(nullptr), "");
  std::string out = "previous content";
  wchar_string(nullptr, &out);
  EXPECT_EQ(out, "");
  wchar_string(L"ignored", nullptr);  // no destination: nothing to do
}

TEST(TextConversion, Utf8StringCountsUpToItsFirstZero) {
  EXPECT_EQ(s__UTF8S_unicode(std::string("甲\0\xFF", 5)), utf8ToGbk("甲"));
}

// c__wstring_UTF8 follows the process's locale, not UTF-8, and writes at most size() bytes.
TEST(TextConversion, WideStringThroughProcessLocale) {
  struct Case {
    const char* locale;
    std::wstring wide;
    std::string bytes;  // all size() + 1 bytes of the result
  } cases[] = {
      {"C", L"abc", std::string("abc\0", 4)},
      {"C", L"ab中c", std::string("ab\0\0\0", 5)},   // stops at what the locale cannot convert
      {"C", std::wstring(L"a\0b", 3), std::string("a\0\0\0", 4)},  // and at a zero
#if defined(_WIN32)
      // The C runtime has no UTF-8 locale; code page 936 has two-byte characters too.
      {"chs", L"中中", std::string("\xD6\xD0\0", 3)},  // two bytes each: only the first fits
      {"chs", L"a中", std::string("a\0\0", 3)},        // never part of a character
#else
      {"C.UTF-8", L"éé", std::string("\xC3\xA9\0", 3)},  // two bytes each: only the first fits
      {"C.UTF-8", L"a中", std::string("a\0\0", 3)},      // never part of a character
#endif
  };
  for (const Case& c : cases) {
    LocaleScope scope(c.locale);
    if (!scope.active()) {
      ADD_FAILURE() << "locale " << c.locale << " is not installed";
      continue;
    }
    Array result(c__wstring_UTF8(c.wide));
    EXPECT_EQ(firstBytes(result, c.bytes.size()), c.bytes) << c.locale;
  }
}

TEST(TextSeparator, PrintsEachCharacterExaminedAndThePosition) {
  ConsoleCapture console;
  const std::string left = sΔ找分隔左右LIB("name:value", ":", true);
  EXPECT_EQ(console.out(), utf8ToGbk("c找  n\nc找  a\nc找  m\nc找  e\nc找  :\ni位置  4 \n"));
  EXPECT_EQ(left, "name");
}

TEST(TextSeparator, LeftOrRightOfTheFirstSeparatorCharacter) {
  struct Case {
    const char* text;
    const char* separator;
    bool left;
    std::string side;
    int position;
  } cases[] = {
      {"name:value", ":", false, "value", 4},
      {"novalue", ":", true, "novalue", 7},  // no separator: the whole text, or nothing
      {"novalue", ":", false, "", 7},
      {"last:", ":", false, "", 4},  // separator last
      {"", ":", true, "", 0},
      {"", ":", false, "", 0},
      {"a=b:c", ":=", true, "a=b", 3},  // only the separator's first character counts
      {"a:b", "", true, "a:b", 3},     // an empty separator matches nothing
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    const std::string side = sΔ找分隔左右LIB(c.text, c.separator, c.left);
    const std::string out = console.outUtf8();
    SCOPED_TRACE(std::string(c.text) + " / " + c.separator);
    EXPECT_EQ(side, c.side);
    const std::string tail = "i位置  " + std::to_string(c.position) + " \n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    const size_t examined = std::min<size_t>(c.position + 1, std::strlen(c.text));
    size_t lines = 0;
    for (size_t at = out.find("c找"); at != std::string::npos; at = out.find("c找", at + 1)) ++lines;
    EXPECT_EQ(lines, examined);
  }
}

}  // namespace

// The debug log line of a property creation: what a name can and cannot put into it, and the
// lines of one export call written through its log session.
#include <gtest/gtest.h>

#include <string>

#include "properties/properties.h"
#include "support/console_capture.h"
#include "support/debug_log.h"
#include "support/gbk.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::utf8ToGbk;

namespace {

TEST(DebugLogLine, ControlCharactersInNamesCannotForgeLines) {
  struct Case {
    const char* name;
    const char* nodeName;  // becomes the label before the line is written
    const wchar_t* property;
    const char* line;      // UTF-8 form of the logged line, line end included
  } cases[] = {
      {"plain", "PSR", L"ip节点时间", "PSR  属性->ip节点时间\n"},
      {"newline in the label", "A\nB", L"ip甲", "A\\nB  属性->ip甲\n"},
      {"forged line in the name", "PSR", L"ip甲\nPSR  属性->ip假", "PSR  属性->ip甲\\nPSR  属性->ip假\n"},
      {"carriage return, tab, escape", "N\r\t\x1b", L"ip\x01乙\x1f", "N\\r\\x09\\x1B  属性->ip\\x01乙\\x1F\n"},
      {"backslash and DEL stay", "a\\b\x7f", L"ip\\丙", "a\\b\x7f  属性->ip\\丙\n"},
  };
  for (const Case& c : cases) {
    test::HostFixture host;
    test::TemporaryDebugLog log;
    bNode* node = host.node("KOVRA_NodePSR", c.nodeName, "old");
    IDProperty* found = nullptr;
    {
      test::ConsoleCapture console;
      properties::findOrCreateProperty(node, &node->prop, c.property, &found, true, IDP_INT);
    }
    ASSERT_NE(found, nullptr) << c.name;
    EXPECT_EQ(log.contents(), utf8ToGbk(c.line)) << c.name;
  }
}

TEST(DebugLogLine, GbkTrailBytesAreNotEscaped) {
  // 0x5C ('\\') occurs as a trail byte of GBK characters: the name goes out whole.
  test::HostFixture host;
  test::TemporaryDebugLog log;
  bNode* node = host.node("KOVRA_NodePSR", "PSR", "PSR");
  IDProperty* found = nullptr;
  {
    test::ConsoleCapture console;
    properties::findOrCreateProperty(node, &node->prop, L"ip俓乗", &found, true, IDP_INT);
  }
  const std::string bytes = utf8ToGbk("ip俓乗");
  ASSERT_NE(bytes.find('\\'), std::string::npos) << "the fixture needs a 0x5C trail byte";
  EXPECT_EQ(log.contents(), utf8ToGbk("PSR  属性->") + bytes + "\n");
}

// Within a session the lines go out in batches: every creation's console trace and log line
// name its own property, in order, across more names than are converted ahead of time and
// across more bytes than one batch, and all of them are in the file when the session ends.
TEST(DebugLogLine, SessionKeepsEveryLineInOrder) {
  const wchar_t* const wide[] = {L"ip甲", L"ip乙", L"ip丙", L"ip丁", L"ip戊", L"ip己"};
  const char* const utf8[] = {"ip甲", "ip乙", "ip丙", "ip丁", "ip戊", "ip己"};
  test::HostFixture host;
  test::TemporaryDebugLog log;
  std::string expectedLog, expectedConsole, console;
  {
    const properties::DebugLogSession session;
    test::ConsoleCapture capture;
    for (int round = 0; round < 700; ++round) {
      const std::string label = "N" + std::to_string(round);
      bNode* node = host.node("KOVRA_NodePSR", label, "N");
      bool created[6] = {};
      bool first = true;
      for (int k = 0; k < 8; ++k) {  // 8 draws of 6 names: some are found again
        const int i = (round * 7 + k * 5) % 6;
        IDProperty* found = nullptr;
        properties::findOrCreateProperty(node, &node->prop, wide[i], &found, true, IDP_INT);
        ASSERT_NE(found, nullptr);
        ASSERT_EQ(std::string(found->name), utf8[i]);
        if (created[i]) continue;
        created[i] = true;
        expectedConsole += std::string("idpω是 NULL   0 n->label= ") + (first ? "N" : label) + "  \n要找的字=" + utf8[i] +
                           "\n" + (first ? "+++ idpΩ is NULL ->data.val=  0" : "+++IDP_AddToGroup  =0") + utf8[i] + "\n";
        expectedLog += label + "  属性->" + utf8[i] + "\n";
        first = false;
      }
    }
    console = capture.outUtf8();
  }
  EXPECT_EQ(console, expectedConsole);
  ASSERT_GT(expectedLog.size(), 64u * 1024) << "more than one batch";
  EXPECT_EQ(log.contents(), utf8ToGbk(expectedLog));
}

}  // namespace

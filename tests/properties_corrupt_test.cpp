// Property lookup and creation on groups corrupted one field at a time: member lists that
// loop, names that fill their field without a terminator, members of the wrong type.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kovra/properties.h"
#include "properties/properties.h"
#include "support/console_capture.h"
#include "support/debug_log.h"
#include "support/gbk.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::ConsoleCapture;
using kovra::test::HostFixture;

namespace {

// A group "ip甲", "ip乙", "ip丙" whose last member points back at the first.
struct LoopingGroup {
  HostFixture host;
  test::TemporaryDebugLog log;
  IDProperty* group = host.group("");
  IDProperty* first = host.add(group, host.intProperty("ip甲", 1));
  IDProperty* second = host.add(group, host.intProperty("ip乙", 2));
  IDProperty* third = host.add(group, host.intProperty("ip丙", 3));
  LoopingGroup() { third->next = first; }
  // Breaks the loop again so that the fixture frees each member once.
  ~LoopingGroup() {
    for (auto* m = static_cast<IDProperty*>(group->data.group.first); m != nullptr; m = m->next)
      if (m->next == first) m->next = nullptr;
  }
};

// An object "OBCube" with an empty property group, the debug log pointed at a temporary file.
struct Datablock {
  HostFixture host;
  test::TemporaryDebugLog log;
  Object* object = host.object("OBCube");
  IDProperty* group = host.properties(&object->id);
};

int countLines(const std::string& text, const std::string& line) {
  int count = 0;
  for (size_t at = 0; (at = text.find(line, at)) != std::string::npos; at += line.size()) ++count;
  return count;
}

// Every export that walks a group's members ends on a loop; what the loop holds is found,
// what it lacks is missing.
TEST(PropertiesCorruptCycles, EveryMemberWalkEndsOnALoop) {
  struct Case {
    const char* exportName;
    std::function<void(LoopingGroup&)> run;
  } cases[] = {
      {"idpΔΔ找字", [](LoopingGroup& g) {
         EXPECT_EQ(idpΔΔ找字(g.group, "ip丙"), g.third);
         EXPECT_EQ(idpΔΔ找字(g.group, "ip丁"), nullptr);
       }},
      {"idpΔΔ找字wc", [](LoopingGroup& g) { EXPECT_EQ(idpΔΔ找字wc(g.group, L"ip丁"), nullptr); }},
      {"idpΔΔ找字wcDB", [](LoopingGroup& g) {
         ConsoleCapture console;
         EXPECT_EQ(idpΔΔ找字wcDB(g.group, L"ip丁"), nullptr);
         EXPECT_LE(countLines(console.out(), test::utf8ToGbk("拥有的属性")), 6) << "each member at most twice";
       }},
      {"idpΔΔ找所有字", [](LoopingGroup& g) {
         ConsoleCapture console;
         EXPECT_EQ(idpΔΔ找所有字(g.group), 0);
         EXPECT_LE(countLines(console.out(), test::utf8ToGbk("有属性=")), 6);
       }},
      {"ΔΔidp打字", [](LoopingGroup& g) {
         ConsoleCapture console;
         EXPECT_EQ(ΔΔidp打字(g.group), 0);
         EXPECT_LE(countLines(console.out(), test::utf8ToGbk("c＝")), 6);
       }},
      {"ΔΔ创建字典属性", [](LoopingGroup& g) {
         Object* object = g.host.object("OBCube");
         object->id.properties = g.group;
         ConsoleCapture console;
         ΔΔ创建字典属性(nullptr, object->id);
         object->id.properties = nullptr;
         EXPECT_EQ(idpΔΔ找字(g.group, "ip属性"), g.group->data.group.last) << "appended at the tail";
       }},
      {"findOrCreateProperty", [](LoopingGroup& g) {
         IDProperty* found = nullptr;
         properties::findOrCreateProperty(nullptr, &g.group, L"ip乙", &found, true, IDP_INT);
         EXPECT_EQ(found, g.second);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exportName);
    LoopingGroup g;
    ConsoleCapture quiet;
    c.run(g);
  }
}

// A group whose `last` is missing or stale: a created member goes after the real tail, and
// no member is cut off; a member count at its maximum stays there.
TEST(PropertiesCorruptCycles, CreationAppendsAfterTheRealTail) {
  struct Case {
    const char* what;
    void (*corrupt)(IDProperty* group, IDProperty* first);
  } cases[] = {
      {"last null", [](IDProperty* g, IDProperty*) { g->data.group.last = nullptr; }},
      {"last the first member", [](IDProperty* g, IDProperty* first) { g->data.group.last = first; }},
      {"len at its maximum", [](IDProperty* g, IDProperty*) { g->len = INT32_MAX; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ΔΔ创建字典属性: ") + c.what);
    Datablock d;
    IDProperty* group = d.group;
    IDProperty* first = d.host.add(group, d.host.intProperty("ip甲", 1));
    IDProperty* second = d.host.add(group, d.host.intProperty("ip乙", 2));
    c.corrupt(group, first);
    ConsoleCapture console;
    ΔΔ创建字典属性(nullptr, d.object->id);
    console.stop();
    IDProperty* created = idpΔΔ找字(group, "ip属性");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->next, created);
    EXPECT_EQ(created->prev, second);
    EXPECT_EQ(group->data.group.last, created);
    EXPECT_EQ(group->len, std::string(c.what) == "len at its maximum" ? INT32_MAX : 3);
  }
}

// Names that fill their 64 bytes without a terminator are printed within the field and
// match no name.
TEST(PropertiesCorruptNames, UnterminatedNamesStayInsideTheirField) {
  HostFixture host;
  test::TemporaryDebugLog log;
  IDProperty* group = host.group("");
  IDProperty* member = host.add(group, host.intProperty("", 1));
  std::memset(member->name, 'n', sizeof member->name);
  const std::string name(64, 'n');

  struct Case {
    const char* exportName;
    std::function<void()> run;
    std::string expectedOut;
  } cases[] = {
      {"idpΔΔ找所有字", [group]() { idpΔΔ找所有字(group); },
       "有属性=  " + name + "\n---------------------------------------------------------- \n"},
      {"ΔΔidp打字", [group]() { ΔΔidp打字(group); }, "c＝" + name + "\ni计＝1\n"},
      {"idpΔΔ找字", [group, name]() { EXPECT_EQ(idpΔΔ找字(group, name.c_str()), nullptr); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exportName);
    ConsoleCapture console;
    c.run();
    console.stop();
    EXPECT_EQ(console.outUtf8(), c.expectedOut);
  }

  // A node whose label and name fill their fields: the creation trace prints 64 bytes of the
  // label, and the label becomes the name, cut to leave room for its terminator.
  bNode* node = host.node("KOVRA_NodePSR", "");
  std::memset(node->label, 'L', sizeof node->label);
  std::memset(node->name, 'N', sizeof node->name);
  IDProperty* created = nullptr;
  ConsoleCapture console;
  properties::findOrCreateProperty(node, &node->prop, L"ip节点时间", &created, true, IDP_INT);
  console.stop();
  ASSERT_NE(created, nullptr);
  EXPECT_NE(console.outUtf8().find("n->label= " + std::string(64, 'L') + "  \n"), std::string::npos);
  EXPECT_EQ(std::string(node->label), std::string(63, 'N'));
}

// "ip属性" that exists with another type is found, not replaced; its value is printed only
// when it is a whole number.
TEST(PropertiesCorruptTypes, DictionaryPropertyOfAnotherType) {
  struct Case {
    const char* what;
    IDProperty* (*make)(HostFixture&);
    int32_t printed;
  } cases[] = {
      {"an int", [](HostFixture& h) { return h.intProperty("ip属性", 7); }, 7},
      {"a whole double", [](HostFixture& h) { return h.doubleProperty("ip属性", 9.0); }, 9},
      {"a fractional float", [](HostFixture& h) { return h.floatProperty("ip属性", 0.5f); }, 0},
      {"a string", [](HostFixture& h) { return h.stringProperty("ip属性", "text"); }, 0},
      {"a group", [](HostFixture& h) { return h.group("ip属性"); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ΔΔ创建字典属性 with ") + c.what);
    Datablock d;
    IDProperty* existing = d.host.add(d.group, c.make(d.host));
    const IDProperty before = *existing;
    ConsoleCapture console;
    ΔΔ创建字典属性(nullptr, d.object->id);
    console.stop();
    EXPECT_EQ(console.outUtf8(), "创建了属性   " + std::to_string(c.printed) + "      \n");
    EXPECT_EQ(d.group->len, 1);
    EXPECT_EQ(std::memcmp(existing, &before, sizeof before), 0);
  }
}

}  // namespace

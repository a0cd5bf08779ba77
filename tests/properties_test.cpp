// Custom-property lookup, listing and find-or-create on fixture property groups and nodes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "kovra/properties.h"
#include "properties/properties.h"
#include "support/console_capture.h"
#include "support/debug_log.h"
#include "support/gbk.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::properties::findOrCreateProperty;
using kovra::test::ConsoleCapture;
using kovra::test::HostFixture;
using kovra::test::utf8ToGbk;

namespace {

// A group "ip甲", "ip乙", "ip丙".
struct ThreeMembers {
  // Declaration order is initialisation order: host comes first, then the group, because each
  // later initialiser adds its member to what is built above it. The resulting order first,
  // second, third is what the listing tests print.
  HostFixture host;
  IDProperty* group = host.group("");
  IDProperty* first = host.add(group, host.intProperty("ip甲", 1));
  IDProperty* second = host.add(group, host.floatProperty("ip乙", 2.0f));
  IDProperty* third = host.add(group, host.intProperty("ip丙", 3));
};

// ---- lookups ----------------------------------------------------------------------------

TEST(PropertyLookup, FindsTheMemberByUtf8OrWideName) {
  ThreeMembers g;
  ConsoleCapture console;
  EXPECT_EQ(idpΔΔ找字(g.group, "ip乙"), g.second);
  EXPECT_EQ(idpΔΔ找字wc(g.group, L"ip丙"), g.third);
  EXPECT_EQ(idpΔΔ找字(g.group, "ip"), nullptr) << "a prefix is not the name";
  EXPECT_EQ(idpΔΔ找字(g.group, "ip甲甲"), nullptr);
  EXPECT_EQ(idpΔΔ找字(g.group, nullptr), nullptr);
  EXPECT_EQ(idpΔΔ找字wc(g.group, nullptr), nullptr);
  // An unpaired high surrogate has no UTF-8 form. Such a name must match nothing, rather than be
  // cut to "ip" or compared in some replaced form.
  const wchar_t loneSurrogate[] = {L'i', L'p', static_cast<wchar_t>(0xD800), 0};
  EXPECT_EQ(idpΔΔ找字wc(g.group, loneSurrogate), nullptr);
  EXPECT_EQ(console.out(), "");
}

TEST(PropertyLookup, FirstOfTwoSameNamedMembersWins) {
  ThreeMembers g;
  IDProperty* again = g.host.add(g.group, g.host.intProperty("ip甲", 9));
  EXPECT_EQ(idpΔΔ找字(g.group, "ip甲"), g.first);
  EXPECT_NE(again, g.first);
}

TEST(PropertyLookup, UnterminatedMemberNameMatchesNothing) {
  ThreeMembers g;
  std::memset(g.first->name, 'a', sizeof g.first->name);  // 64 bytes, no terminator
  // All 64 stored bytes equal the query, so a comparison bounded only by the field size would call
  // this a match. The missing terminator has to rule it out.
  EXPECT_EQ(idpΔΔ找字(g.group, std::string(64, 'a').c_str()), nullptr);
  // 63 characters is the longest name the field can hold with its terminator. Here the 64th stored
  // byte is another 'a', so this query differs too.
  EXPECT_EQ(idpΔΔ找字(g.group, std::string(63, 'a').c_str()), nullptr);
}

TEST(PropertyLookup, NullGroupIsReportedAndFindsNothing) {
  ConsoleCapture console;
  EXPECT_EQ(idpΔΔ找字(nullptr, "ip甲"), nullptr);
  EXPECT_EQ(idpΔΔ找字wc(nullptr, L"ip甲"), nullptr);
  EXPECT_EQ(idpΔΔ找字wcDB(nullptr, L"ip甲"), nullptr);
  EXPECT_EQ(idpΔΔ找所有字(nullptr), 0);
  EXPECT_EQ(ΔΔidp打字(nullptr), 0);
  // Five calls leave three lines between them, so at least two return without printing. The test
  // fixes the total, not which call printed.
  EXPECT_EQ(console.out(), "  idp==NULL 0  \n  idp==NULL 0  \n  idp==NULL 0  \n");
}

// The line mixes two encodings, so the expected text is built and compared as raw bytes; decoding
// the whole line as either one would garble the other half.
std::string memberLine(const std::string& name) {
  return utf8ToGbk(" 拥有的属性 = " + name + "   ") + name + "  \n";  // OEM form, then as stored
}

TEST(PropertyLookup, ListingLookupPrintsTheMembersItPasses) {
  ThreeMembers g;
  ConsoleCapture console;
  EXPECT_EQ(idpΔΔ找字wcDB(g.group, L"ip乙"), g.second);
  // The matching member is printed before the walk stops: "ip甲" and "ip乙" appear, while "ip丙"
  // behind the match does not.
  EXPECT_EQ(console.out(), memberLine("ip甲") + memberLine("ip乙"));
}

TEST(PropertyLookup, ListingLookupWithoutMatchPrintsFirstAddress) {
  ThreeMembers g;
  HostFixture host;
  IDProperty* empty = host.group("");
  ConsoleCapture console;
  EXPECT_EQ(idpΔΔ找字wcDB(g.group, L"ip丁"), nullptr);
  EXPECT_EQ(idpΔΔ找字wcDB(empty, L"ip丁"), nullptr);
  // The address is printed as a signed 32-bit number. Low bits 0x00001000 give 4096, while
  // 0x80000000 gives -2147483648, so the expected value passes through uint32_t and int32_t
  // instead of being the full pointer.
  const auto low32 = static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(g.first)));
  EXPECT_EQ(console.out(), memberLine("ip甲") + memberLine("ip乙") + memberLine("ip丙") + "  lb->first=  " +
                               std::to_string(low32) + " \n  lb->first=  0 \n");
}

TEST(PropertyListing, ListsEveryMemberName) {
  ThreeMembers g;
  ConsoleCapture console;
  EXPECT_EQ(idpΔΔ找所有字(g.group), 0);
  const std::string label = utf8ToGbk("有属性=  ");
  EXPECT_EQ(console.out(), label + "ip甲\n" + label + "ip乙\n" + label + "ip丙\n" + std::string(58, '-') + " \n");
}

TEST(PropertyListing, ListsAndCountsMembers) {
  ThreeMembers g;
  HostFixture host;
  IDProperty* empty = host.group("");
  ConsoleCapture console;
  EXPECT_EQ(ΔΔidp打字(g.group), 0);
  EXPECT_EQ(ΔΔidp打字(empty), 0);
  const std::string c = utf8ToGbk("c＝");
  EXPECT_EQ(console.out(), c + "ip甲\n" + c + "ip乙\n" + c + "ip丙\n" + utf8ToGbk("i计＝3\ni计＝0\n"));
}

// ---- find or create ---------------------------------------------------------------------

// Points the debug log at a fresh temporary file for the test's life.
class PropertyCreation : public ::testing::Test {
 protected:
  std::string log() const { return debugLog_.contents(); }

  // findOrCreateProperty on the node's group, the console captured into out and err.
  IDProperty* findOrCreate(bNode* node, const wchar_t* name, int32_t type = IDP_INT, bool create = true) {
    IDProperty* found = nullptr;
    ConsoleCapture console;
    // The slot passed is the node's own, so a group made here stays attached to the node for the
    // next call.
    findOrCreateProperty(node, &node->prop, name, &found, create, type);
    // out and err are replaced on each call; a test making two calls sees the text of the second,
    // while the log keeps growing.
    out = console.out();
    err = console.err();
    return found;
  }

  HostFixture host;
  test::TemporaryDebugLog debugLog_;
  std::string out, err;
};

TEST_F(PropertyCreation, NodeWithoutGroupGetsGroupAndRelabel) {
  bNode* node = host.node("KOVRA_NodePSR", "节点.001", "旧标签");
  IDProperty* member = findOrCreate(node, L"ip节点时间");

  IDProperty* group = node->prop;
  ASSERT_NE(group, nullptr);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(group->type, IDP_GROUP);
  EXPECT_STREQ(group->name, "goup1");
  // 0x81 is 128 + 1, bits 7 and 0. A member created together with its group gets both, as the
  // group does; one joining a group that already exists gets flag 0.
  EXPECT_EQ(group->flag, 0x81);
  EXPECT_EQ(group->len, 1);
  EXPECT_EQ(group->data.group.first, member);
  EXPECT_EQ(group->data.group.last, member);
  EXPECT_EQ(member->type, IDP_INT);
  EXPECT_STREQ(member->name, "ip节点时间");
  EXPECT_EQ(member->flag, 0x81);
  EXPECT_EQ(member->data.val, 0);
  EXPECT_STREQ(node->label, "节点.001") << "labelled with its name";

  // Old label printed first; the wide stream's line in order between the two others.
  EXPECT_EQ(out, utf8ToGbk("idpω是 NULL   0 n->label= ") + "旧标签" + "  \n" +
                               utf8ToGbk("要找的字=ip节点时间\n+++ idpΩ is NULL ->data.val=  0ip节点时间\n"));
  EXPECT_EQ(err, "");
  // The label as stored (already the name), then the name in the OEM code page.
  EXPECT_EQ(log(), "节点.001" + utf8ToGbk("  属性->ip节点时间") + "\n");
}

TEST_F(PropertyCreation, SecondMemberJoinsTheGroupWithoutFlags) {
  bNode* node = host.node("KOVRA_NodePSR", "PSR", "PSR");
  IDProperty* first = findOrCreate(node, L"ip节点时间");
  IDProperty* second = findOrCreate(node, L"fp权重", IDP_FLOAT);

  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(node->prop->len, 2);
  EXPECT_EQ(node->prop->data.group.first, first);
  EXPECT_EQ(node->prop->data.group.last, second);
  EXPECT_EQ(second->prev, first);
  EXPECT_EQ(first->next, second);
  EXPECT_EQ(second->type, IDP_FLOAT);
  EXPECT_EQ(second->flag, 0);
  EXPECT_EQ(node->prop->flag, 0x81);
  // This is the text of the second call alone. The group exists by now, so the closing message is
  // the IDP_AddToGroup one.
  EXPECT_EQ(out, utf8ToGbk("idpω是 NULL   0 n->label= PSR  \n要找的字=fp权重\n+++IDP_AddToGroup  =0fp权重\n"));
  EXPECT_EQ(log(), "PSR" + utf8ToGbk("  属性->ip节点时间") + "\nPSR" + utf8ToGbk("  属性->fp权重") + "\n");
}

TEST_F(PropertyCreation, ExistingMemberIsReturnedSilently) {
  bNode* node = host.node("KOVRA_NodePSR", "PSR");
  node->prop = host.group("");
  IDProperty* existing = host.add(node->prop, host.intProperty("ip节点时间", 42));
  // The label is set apart from the name "PSR" so that a relabel on the found path would be
  // caught.
  std::strcpy(node->label, "other");
  IDProperty* found = findOrCreate(node, L"ip节点时间");
  EXPECT_EQ(found, existing);
  EXPECT_EQ(node->prop->len, 1);
  EXPECT_STREQ(node->label, "other");
  EXPECT_EQ(out, "");
  EXPECT_EQ(log(), "");
}

TEST_F(PropertyCreation, MissingMemberWithoutCreateStaysNull) {
  bNode* node = host.node("KOVRA_NodePSR", "PSR", "old");
  IDProperty* found = findOrCreate(node, L"ip节点时间", IDP_INT, false);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(node->prop, nullptr);
  EXPECT_STREQ(node->label, "old");
  EXPECT_EQ(out, "");
}

TEST_F(PropertyCreation, NameWithoutUtf8FormCreatesNothing) {
  bNode* node = host.node("KOVRA_NodePSR", "PSR");
  const wchar_t loneSurrogate[] = {L'i', L'p', static_cast<wchar_t>(0xDC00), 0};
  // The casts give both entries one type; a braced list of nullptr and an array has no common
  // element type to deduce.
  for (const wchar_t* name : {static_cast<const wchar_t*>(nullptr), static_cast<const wchar_t*>(loneSurrogate)}) {
    EXPECT_EQ(findOrCreate(node, name), nullptr);
    EXPECT_EQ(node->prop, nullptr);
    EXPECT_EQ(out, "");
  }
  EXPECT_EQ(log(), "");
}

// Record contents by type code; the buffers are read in full so ASan checks their sizes.
TEST_F(PropertyCreation, NewRecordHoldsTheContentOfItsType) {
  // One group takes all seven records, so the names must differ: a repeated name would be found
  // instead of created.
  IDProperty* group = host.group("");
  struct Case {
    const wchar_t* name;
    int32_t type;
  } cases[] = {{L"s", IDP_STRING}, {L"i", IDP_INT}, {L"f", IDP_FLOAT}, {L"a", IDP_ARRAY},
               {L"g", IDP_GROUP},  {L"d", IDP_DOUBLE}, {L"r", IDP_ID}};
  ConsoleCapture console;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    IDProperty* p = nullptr;
    findOrCreateProperty(nullptr, &group, c.name, &p, true, c.type);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, c.type);
    EXPECT_EQ(p->data.val, 0);
    EXPECT_EQ(p->data.val2, 0);
    EXPECT_EQ(p->data.group.first, nullptr);
    switch (c.type) {
      case IDP_STRING: {
        ASSERT_NE(p->data.pointer, nullptr);
        const std::string buffer(static_cast<const char*>(p->data.pointer), 64);
        EXPECT_EQ(buffer[0], '\0');
        // len counts the terminator, so an empty string has 1; totallen is the capacity of 64
        // bytes.
        EXPECT_EQ(p->len, 1);
        EXPECT_EQ(p->totallen, 64);
        EXPECT_EQ(p->subtype, 0);
        break;
      }
      case IDP_ARRAY: {
        ASSERT_NE(p->data.pointer, nullptr);
        float values[3];
        std::memcpy(values, p->data.pointer, sizeof values);
        EXPECT_EQ(values[0], 0.0f);
        EXPECT_EQ(values[1], 0.0f);
        EXPECT_EQ(values[2], 0.0f);
        EXPECT_EQ(p->subtype, IDP_FLOAT);
        // For arrays both lengths count elements, not bytes: three floats occupy 12 bytes but are
        // recorded as 3.
        EXPECT_EQ(p->len, 3);
        EXPECT_EQ(p->totallen, 3);
        break;
      }
      default:
        EXPECT_EQ(p->data.pointer, nullptr);
        EXPECT_EQ(p->len, 0);
        EXPECT_EQ(p->subtype, 0);
    }
  }
  EXPECT_EQ(group->len, 7);
}

// A name of more than 63 bytes is stored cut at a character boundary and found again.
TEST_F(PropertyCreation, LongNameIsStoredCutAndFoundAgain) {
  // "长" takes three UTF-8 bytes, which gives the sums below: "ip" + 60 + "a" is 63 and fits whole;
  // "a" + 60 + 3 is 64, and dropping just the last byte would leave a broken character, so all
  // three go and 61 remain.
  std::wstring wide20;
  std::string utf8of20;  // 60 bytes
  for (int i = 0; i < 20; ++i) wide20 += L"长", utf8of20 += "长";
  struct Case {
    std::wstring name;
    std::string utf8;
    size_t storedBytes;
  } cases[] = {
      {std::wstring(63, L'a'), std::string(63, 'a'), 63},
      {std::wstring(64, L'a'), std::string(64, 'a'), 63},
      {L"ip" + wide20 + L"a", "ip" + utf8of20 + "a", 63},
      {L"ip" + wide20 + L"长", "ip" + utf8of20 + "长", 62},  // 65 bytes: the 21st character does not fit
      {L"a" + wide20 + L"长", "a" + utf8of20 + "长", 61},    // 64 bytes: cut inside the last character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    bNode* node = host.node("KOVRA_NodePSR", "PSR", "PSR");
    IDProperty* created = findOrCreate(node, c.name.c_str());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(std::string(created->name), c.utf8.substr(0, c.storedBytes));

    // The lookup gets the full name again and must cut it the same way before comparing. The uncut
    // name would never match, and each call would append another member.
    EXPECT_EQ(findOrCreate(node, c.name.c_str()), created) << "found under the stored name";
    EXPECT_EQ(node->prop->len, 1);
    EXPECT_EQ(out, "");
  }
}

TEST_F(PropertyCreation, SlotHoldingANonGroupAssertsAndLinksRegardless) {
  bNode* node = host.node("KOVRA_NodePSR", "PSR", "PSR");
  node->prop = host.intProperty("not a group", 5);
  IDProperty* member = findOrCreate(node, L"ip节点时间");
  // Both checks report and let execution go on. The source positions are literal parts of the
  // expected text, so the strings here must follow any change in the emitted ones.
  EXPECT_EQ(err,
            "BLI_assert failed: src/kernel/CLIB_prop.cpp:720, IDP_AddToGroup(), at 'group->type == IDP_GROUP'\n"
            "BLI_assert failed: src/kernel/CLIB_prop.cpp:777, IDP_GetPropertyFromGroup(), at 'prop->type == IDP_GROUP'\n");
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(node->prop->data.group.first, member);
  EXPECT_EQ(node->prop->len, 1);
  // The fixture frees an integer record alone: release the member linked into it here.
  node->prop->data.group = ListBase{};
  HostFixture::freeProperty(member);
}

TEST_F(PropertyCreation, DictionaryPropertyJoinsTheDatablockGroup) {
  Object* object = host.object("OBCube");
  IDProperty* group = host.properties(&object->id);
  ConsoleCapture console;
  // The function works on a copy of the header, but the copy's properties pointer leads to the
  // same group, so the new member is visible through the object.
  ΔΔ创建字典属性(nullptr, object->id);
  console.stop();
  ASSERT_EQ(group->len, 1);
  auto* member = static_cast<IDProperty*>(group->data.group.first);
  EXPECT_STREQ(member->name, "ip属性");
  EXPECT_EQ(member->type, IDP_INT);
  EXPECT_EQ(member->flag, 0);
  EXPECT_EQ(console.out(), utf8ToGbk("idpω是 NULL   0 要找的字=ip属性\n+++IDP_AddToGroup  =0ip属性\n创建了属性   0      \n"));
  // Without a node there is no name to log, so a fixed text stands in its place.
  EXPECT_EQ(log(), utf8ToGbk("未知寄主  属性->ip属性\n"));

  // A value other than the initial 0 shows that the second call reads the existing member instead
  // of resetting it.
  member->data.val = 7;
  ConsoleCapture again;
  ΔΔ创建字典属性(nullptr, object->id);
  again.stop();
  EXPECT_EQ(group->len, 1);
  EXPECT_EQ(again.out(), utf8ToGbk("创建了属性   7      \n"));
  EXPECT_EQ(log(), utf8ToGbk("未知寄主  属性->ip属性\n")) << "nothing created, nothing logged";
}

// The group made for the header's copy is released (LeakSanitizer checks it).
TEST_F(PropertyCreation, DictionaryPropertyLeavesBareDatablockBare) {
  Object* object = host.object("OBCube");
  ConsoleCapture console;
  ΔΔ创建字典属性(nullptr, object->id);
  console.stop();
  EXPECT_EQ(object->id.properties, nullptr);
  EXPECT_EQ(console.out(), utf8ToGbk("  idp==NULL 0  \n  idp==NULL 0  \nidpω是 NULL   0 要找的字=ip属性\n"
                                     "+++ idpΩ is NULL ->data.val=  0ip属性\n创建了属性   0      \n"));
  // The creation is logged even though the new member does not outlive the call.
  EXPECT_EQ(log(), utf8ToGbk("未知寄主  属性->ip属性\n"));
}

}  // namespace

// Per-object point records: the recorded vertex count, the other object, recorded
// positions and presets applied to shape keys, and the record prints.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kovra/shapekey.h"
#include "support/console_capture.h"
#include "support/gbk.h"
#include "support/host_allocator.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::ConsoleCapture;
using kovra::test::HostFixture;
using kovra::test::utf8ToGbk;

namespace {

// Runs the shape-key exports on a small quad mesh and compares the console text, property records
// and key-block floats they leave behind with exact expected values. QuadObject supplies the
// object and its two key blocks; RecordPath and Presets wrap it and hang a property tree on the
// object or on its mesh. A test shapes that tree, calls an export while a ConsoleCapture is alive,
// then reads the result back through the pointers it kept. Changes that misstate a record's type
// are undone before the fixture goes, because it frees the tree from those same records.
const std::string kNullGroup = "  idp==NULL 0  \n";

// A unit square at z = 0 with one four-cornered face. The x values 0, 1, 1, 0 come back in the
// vertex print test, and the four vertices are the count that the "iO" and "sO" tests expect.
HostFixture::MeshLayout quad() { return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, {}}; }

// Zero times gives an empty string, which the table of missing levels relies on for its last row.
std::string repeat(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// Makes a collection element an array of numbers of `elementType` (IDP_INT, IDP_FLOAT or
// IDP_DOUBLE), replacing the buffer of an element that already was one; the fixture frees
// the buffer with the collection.
void setNumbers(IDProperty& element, char elementType, const std::vector<double>& values) {
  // Only an element that is already an array owns a number buffer here. A fresh collection element
  // is a group and has nothing to release.
  if (element.type == IDP_ARRAY) test::host_allocator::release(element.data.pointer);
  element.type = IDP_ARRAY;
  element.subtype = elementType;
  element.len = element.totallen = static_cast<int32_t>(values.size());
  // Ints and floats both take four bytes, so the double is the one case apart.
  const size_t size = elementType == IDP_DOUBLE ? 8 : 4;
  // One slot more than needed, so that an empty list still gets a real buffer: no doubles allocate
  // 8 bytes, three allocate 32. len and totallen do not count the spare slot.
  element.data.pointer = test::host_allocator::allocate((values.size() + 1) * size);
  for (size_t i = 0; i < values.size(); ++i) {
    auto* at = static_cast<char*>(element.data.pointer) + size * i;
    if (elementType == IDP_DOUBLE) {
      std::memcpy(at, &values[i], size);
    } else if (elementType == IDP_FLOAT) {
      const float f = static_cast<float>(values[i]);
      std::memcpy(at, &f, size);
    } else {
      const int32_t n = static_cast<int32_t>(values[i]);
      std::memcpy(at, &n, size);
    }
  }
}

// The elements lie in the collection's buffer as consecutive records, so the result points into it
// and edits the element in place. The index is not checked and must be below the collection's
// count.
IDProperty* item(IDProperty* collection, int32_t index) { return &static_cast<IDProperty*>(collection->data.pointer)[index]; }

// Returns a copy, so a snapshot taken before a call stays as it was. The block's data must not be
// null.
std::vector<float> positions(const KeyBlock* block) { return {block->data, block->data + 3 * block->totelem}; }

// A quad mesh object "OBQuad" with key blocks "Basis" and "Up".
struct QuadObject {
  // Declared first because the initialisers below use it; members are built in declaration order,
  // and the host is destroyed after them.
  HostFixture host;
  Object* object = host.meshObject("Quad", quad());
  KeyBlock* basis = host.addKeyBlock(object, "Basis", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
  KeyBlock* up = host.addKeyBlock(object, "Up", {0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1});
  Mesh* mesh() { return static_cast<Mesh*>(object->data); }
  // Gives the object an empty property group if it has none and the same group on later calls. A
  // test for an object without a group must therefore not call this first.
  IDProperty* props() { return host.properties(&object->id); }
};

// ---- the recorded vertex count "iO" -----------------------------------------------------

TEST(ShapekeyPointCount, EqualCountIsNoChangeUntilTheRecordIsDeleted) {
  QuadObject q;
  // The quad has 4 vertices, so 4 means unchanged. Deleting stores -1, which no vertex count can
  // equal, and the next check reports a change; 5 against 4 does the same.
  IDProperty* count = q.host.add(q.props(), q.host.intProperty("iO", 4));
  ConsoleCapture console;
  EXPECT_FALSE(bΔΔ网格点是否改变(q.object));
  ΔΔ删除记录点数(q.object);
  EXPECT_EQ(count->data.val, -1);
  EXPECT_TRUE(bΔΔ网格点是否改变(q.object));
  count->data.val = 5;
  EXPECT_TRUE(bΔΔ网格点是否改变(q.object));
  EXPECT_EQ(console.out(), "");
}

TEST(ShapekeyPointCount, MissingRecordReportsNoChange) {
  QuadObject q;
  {
    ConsoleCapture console;
    EXPECT_FALSE(bΔΔ网格点是否改变(q.object));
    ΔΔ删除记录点数(q.object);
    // Both exports print the same two lines, one for the lookup in a null group and one for the
    // record not found, hence the pair twice.
    EXPECT_EQ(console.outUtf8(), repeat(kNullGroup + "没有idp找\n", 2)) << "no property group";
  }
  // "iOther" begins with "iO", so a lookup that compared prefixes would find it and the delete
  // would turn its 4 into -1.
  IDProperty* other = q.host.add(q.props(), q.host.intProperty("iOther", 4));
  ConsoleCapture console;
  EXPECT_FALSE(bΔΔ网格点是否改变(q.object));
  ΔΔ删除记录点数(q.object);
  EXPECT_EQ(console.outUtf8(), repeat("没有idp找\n", 2)) << "group without iO";
  EXPECT_EQ(other->data.val, 4);
}

// ---- "sO", written when "f_oA" / "fWeight" / "1" exists ---------------------------------

struct RecordPath {
  QuadObject q;
  // Each group is added to the one declared above it, so the order of these members is the path
  // itself.
  IDProperty* fOA = q.host.add(q.props(), q.host.group("f_oA"));
  IDProperty* weight = q.host.add(fOA, q.host.group("fWeight"));
  IDProperty* one = q.host.add(weight, q.host.intProperty("1", 0));
};

TEST(ShapekeyRecordCount, WritesTheVertexCountAsDecimalText) {
  RecordPath r;
  // "sO" sits beside "f_oA" in the object's group, not at the end of the path. Its buffer has nine
  // bytes, and len drops from 9 to 2 once "4" is written.
  IDProperty* record = r.q.host.add(r.q.props(), r.q.host.stringProperty("sO", "old text"));
  ConsoleCapture console;
  ΔΔ物记录点数(r.q.object);
  EXPECT_STREQ(static_cast<const char*>(record->data.pointer), "4");
  EXPECT_EQ(record->len, 2) << "text and terminator";
  EXPECT_EQ(console.out(), "");
}

TEST(ShapekeyRecordCount, StringTooSmallOrNotAStringIsLeftAsItIs) {
  RecordPath r;
  // The export takes the count from totvert, so changing that field is enough; the vertex array
  // keeps its four entries.
  r.q.mesh()->totvert = 12345;  // five digits and a terminator need six bytes
  IDProperty* small = r.q.host.add(r.q.props(), r.q.host.stringProperty("sO", "abcd"));
  ΔΔ物记录点数(r.q.object);
  EXPECT_STREQ(static_cast<const char*>(small->data.pointer), "abcd");
  EXPECT_EQ(small->len, 5);

  r.q.mesh()->totvert = 1234;  // exactly fills the five bytes
  ΔΔ物记录点数(r.q.object);
  EXPECT_STREQ(static_cast<const char*>(small->data.pointer), "1234");
  EXPECT_EQ(small->len, 5);

  small->type = IDP_INT;  // a number where the text was expected: its buffer is not a string's
  small->data.val = 7;
  ΔΔ物记录点数(r.q.object);
  EXPECT_EQ(small->data.val, 7);
  small->type = IDP_STRING;
}

TEST(ShapekeyRecordCount, MissingPathIsReportedPerLevel) {
  struct Case {
    const char* what;
    // A lookup that fails hands null to the next one, and each lookup in null prints a line.
    // Without the group, the searches for "f_oA", "fWeight" and "1" all print, giving 3; without
    // "1" nothing is searched afterwards, giving 0.
    int nullGroupLines;
  } cases[] = {{"group", 3}, {"f_oA", 2}, {"fWeight", 1}, {"1", 0}};
  for (const Case& c : cases) {
    RecordPath r;
    IDProperty* record = r.q.host.add(r.q.props(), r.q.host.stringProperty("sO", "old"));
    const std::string what = c.what;
    if (what == "group") r.q.object->id.properties = nullptr;  // the fixture still frees the loose tree
    if (what == "f_oA") std::strcpy(r.fOA->name, "f_oB");
    // A longer name with the wanted one as its prefix must not match.
    if (what == "fWeight") std::strcpy(r.weight->name, "fWeight2");
    if (what == "1") std::strcpy(r.one->name, "2");
    ConsoleCapture console;
    ΔΔ物记录点数(r.q.object);
    EXPECT_EQ(console.outUtf8(), repeat(kNullGroup, c.nullGroupLines) + "C__ΔΔ物记录点数没有idp找\n") << c.what;
    EXPECT_STREQ(static_cast<const char*>(record->data.pointer), "old") << c.what;
  }
}

// The path is complete but "sO" is absent, which, unlike a broken path, prints no message.
TEST(ShapekeyRecordCount, NoStringRecordIsSilent) {
  RecordPath r;
  ConsoleCapture console;
  ΔΔ物记录点数(r.q.object);
  EXPECT_EQ(console.out(), "");
}

// ---- the other object "oA" --------------------------------------------------------------

TEST(ShapekeyOtherObject, SignExtendsTheRecordedLow32Bits) {
  QuadObject q;
  IDProperty* other = q.host.add(q.props(), q.host.intProperty("oA", 0x12345678));
  ConsoleCapture console;
  EXPECT_EQ(oΔΔ返回记录另一物体指针(q.object), reinterpret_cast<Object*>(uintptr_t{0x12345678}));
  // The sign bit is set, so widening fills the upper half with ones. Zero extension would give
  // 0xFFFFFFFF on a 64-bit build and fail the comparison. The pointers are compared and not
  // followed.
  other->data.val = -1;
  EXPECT_EQ(oΔΔ返回记录另一物体指针(q.object), reinterpret_cast<Object*>(~uintptr_t{0})) << "all ones, not null";
  EXPECT_EQ(console.out(), "");
}

TEST(ShapekeyOtherObject, MissingRecordGivesNull) {
  QuadObject q;
  const std::string message = "C__oΔΔ返回物体指针没有idp找\n";
  {
    ConsoleCapture console;
    EXPECT_EQ(oΔΔ返回记录另一物体指针(q.object), nullptr);
    // Two lookups run against the absent group, so the null-group line appears twice before the
    // message.
    EXPECT_EQ(console.outUtf8(), kNullGroup + kNullGroup + message);
  }
  // Called for its effect: the object now has a group with no members, and the null-group lines
  // disappear while the message stays.
  q.props();
  {
    ConsoleCapture console;
    EXPECT_EQ(oΔΔ返回记录另一物体指针(q.object), nullptr);
    EXPECT_EQ(console.outUtf8(), message) << "empty group";
  }
  q.host.add(q.props(), q.host.intProperty("oS", 99));
  ConsoleCapture console;
  EXPECT_EQ(oΔΔ返回记录另一物体指针(q.object), nullptr);
  EXPECT_EQ(console.outUtf8(), message) << "oS changes nothing";
}

// ---- one recorded position into a shape key ---------------------------------------------

TEST(ShapekeyApplyPosition, WritesOneVertexOfTheBlock) {
  QuadObject q;
  const float position[3] = {0.5f, -2.0f, 7.25f};
  ConsoleCapture console;
  // Vertex 2 covers floats 6 to 8 of the block, and key index 1 is "Up".
  ΔΔ把记录的位置应用到SK(q.object, 2, position, 1);
  EXPECT_EQ(positions(q.up), (std::vector<float>{0, 0, 1, 1, 0, 1, 0.5f, -2.0f, 7.25f, 0, 1, 1}));
  // Key index -2 reaches the first block, whereas -1 finds none in the next test. Vertex 3 covers
  // floats 9 to 11.
  ΔΔ把记录的位置应用到SK(q.object, 3, position, -2);
  EXPECT_EQ(positions(q.basis), (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0.5f, -2.0f, 7.25f}));
  EXPECT_EQ(console.out(), "");
}

TEST(ShapekeyApplyPosition, NoBlockOrAVertexOutsideTheBlockWritesNothing) {
  QuadObject q;
  const float position[3] = {9, 9, 9};
  const std::vector<float> before = positions(q.up);
  struct Case {
    // Two blocks make key index 2 the first one past the end, and four vertices do the same for
    // vertex 4. For 1 << 30 the float offset, three times the vertex, is 3221225472 and does not
    // fit a signed 32-bit int, so the vertex itself has to be checked before multiplying.
    int32_t vertex, keyIndex;
  } cases[] = {{0, 2}, {0, -1}, {-1, 1}, {4, 1}, {1 << 30, 1}};
  for (const Case& c : cases) {
    ConsoleCapture console;
    ΔΔ把记录的位置应用到SK(q.object, c.vertex, position, c.keyIndex);
    EXPECT_EQ(console.outUtf8(), "C==没有f3SK位置\n") << c.vertex << " " << c.keyIndex;
  }
  float* data = q.up->data;
  q.up->data = nullptr;
  ConsoleCapture console;
  ΔΔ把记录的位置应用到SK(q.object, 0, position, 1);
  EXPECT_EQ(console.outUtf8(), "C==没有f3SK位置\n");
  // Put back before positions() reads through it on the next line.
  q.up->data = data;
  EXPECT_EQ(positions(q.up), before);
  EXPECT_EQ(positions(q.basis), (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
}

// ---- the active preset into a shape key -------------------------------------------------

// Mesh properties MESH_BONE_PRESET / MESH_MT / {sActive = "姿势", MT / {其他, 姿势} / sDict}.
struct Presets {
  QuadObject q;
  // The presets hang on the mesh's own properties, not on the object's.
  IDProperty* container = q.host.add(q.host.properties(&q.mesh()->id), q.host.group("MESH_BONE_PRESET"));
  IDProperty* settings = q.host.add(container, q.host.group("MESH_MT"));
  IDProperty* active = q.host.add(settings, q.host.stringProperty("sActive", "姿势"));
  IDProperty* byName = q.host.add(settings, q.host.group("MT"));
  // Stands before the active preset in the list, so an export that took the first preset instead
  // of the named one would be noticed.
  IDProperty* other = q.host.add(byName, q.host.group("其他"));
  IDProperty* otherDict = q.host.add(other, q.host.collection("sDict", 4));
  IDProperty* pose = q.host.add(byName, q.host.group("姿势"));

  // The chosen preset's sDict with one element per given position, doubles.
  IDProperty* poseDict(const std::vector<std::vector<double>>& points) {
    // Adds a new "sDict" on every call, so call it once per Presets.
    IDProperty* dict = q.host.add(pose, q.host.collection("sDict", static_cast<int32_t>(points.size())));
    for (size_t i = 0; i < points.size(); ++i) setNumbers(*item(dict, static_cast<int32_t>(i)), IDP_DOUBLE, points[i]);
    return dict;
  }
};

TEST(ShapekeyApplyPreset, CopiesTheActivePresetRoundedToFloat) {
  Presets p;
  p.poseDict({{0.1, 0.2, 0.3}, {1.0, 2.0, 3.0}, {-1e-3, 1e10, 0.7}, {4, 5, 6}});
  // Nines in the inactive preset would show up in "Up" if the wrong one were copied.
  for (int32_t i = 0; i < 4; ++i) setNumbers(*item(p.otherDict, i), IDP_DOUBLE, {9, 9, 9});
  ConsoleCapture console;
  ΔΔ把记录的位置应用到SK2(p.q.object, 1);
  EXPECT_EQ(console.outUtf8(), "SK=Up\n");
  // Exact comparison works because each stored double rounds to the same float as the literal
  // here, for example 0.1 to 0.1f.
  EXPECT_EQ(positions(p.q.up), (std::vector<float>{0.1f, 0.2f, 0.3f, 1, 2, 3, -1e-3f, 1e10f, 0.7f, 4, 5, 6}));
  EXPECT_EQ(positions(p.q.basis), (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
}

TEST(ShapekeyApplyPreset, MissingSettingsAreReportedPerLevel) {
  struct Case {
    const char* what;
    // Four lookups come before the settings check: MESH_BONE_PRESET, MESH_MT and two members of
    // MESH_MT. Each level that is absent makes the later ones print, so the counts run 4, 3, 2.
    // Past that check, a missing "MT" fails the preset and then the "sDict" lookup, giving two
    // lines.
    std::string expected;
  } cases[] = {
      {"mesh properties", repeat(kNullGroup, 4) + "C=没有idpMeshS\n"},
      {"MESH_BONE_PRESET", repeat(kNullGroup, 3) + "C=没有idpMeshS\n"},
      {"MESH_MT", repeat(kNullGroup, 2) + "C=没有idpMeshS\n"},
      {"sActive", "C=没有idp激活的设置名\n"},
      {"sActive not a string", "C=没有idp激活的设置名\n"},
      {"preset", kNullGroup + "SK=Up\n"},  // sDict looked up in no preset
      {"MT", kNullGroup + kNullGroup + "SK=Up\n"},
      {"sDict", "SK=Up\n"},
  };
  for (const Case& c : cases) {
    Presets p;
    p.poseDict({{7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}});
    const std::string what = c.what;
    IDProperty* meshProps = p.q.mesh()->id.properties;
    if (what == "mesh properties") p.q.mesh()->id.properties = nullptr;
    if (what == "MESH_BONE_PRESET") std::strcpy(p.container->name, "OTHER");
    if (what == "MESH_MT") std::strcpy(p.settings->name, "OTHER");
    if (what == "sActive") std::strcpy(p.active->name, "OTHER");
    if (what == "sActive not a string") p.active->type = IDP_INT;
    // One character replaces two, so the text fits the existing buffer.
    if (what == "preset") std::strcpy(static_cast<char*>(p.active->data.pointer), "无");
    if (what == "MT") std::strcpy(p.byName->name, "OTHER");
    // poseDict added "sDict" last, so the group's last member is that collection.
    if (what == "sDict") std::strcpy(static_cast<IDProperty*>(p.pose->data.group.last)->name, "OTHER");
    ConsoleCapture console;
    ΔΔ把记录的位置应用到SK2(p.q.object, 1);
    EXPECT_EQ(console.outUtf8(), c.expected) << c.what;
    EXPECT_EQ(positions(p.q.up), (std::vector<float>{0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1})) << c.what;
    // Restored for every case, since the export has already run and the fixture still has to free
    // the tree.
    p.q.mesh()->id.properties = meshProps;
    p.active->type = IDP_STRING;
  }
}

TEST(ShapekeyApplyPreset, NoBlockPrintsNothing) {
  Presets p;
  p.poseDict({{7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}});
  ConsoleCapture console;
  // With no block there is no name to print, so even the "SK=" line is left out. The
  // single-position export reports the same situation.
  ΔΔ把记录的位置应用到SK2(p.q.object, 2);
  ΔΔ把记录的位置应用到SK2(p.q.object, -1);
  EXPECT_EQ(console.out(), "");
}

// A preset saved before the mesh grew, a block shorter than the mesh, and elements that are
// not three numbers: only positions that exist on both sides are written.
TEST(ShapekeyApplyPreset, WritesOnlyWhatBothSidesHold) {
  {
    Presets p;
    p.poseDict({{7, 7, 7}, {8, 8, 8}});
    ΔΔ把记录的位置应用到SK2(p.q.object, 1);
    EXPECT_EQ(positions(p.q.up), (std::vector<float>{7, 7, 7, 8, 8, 8, 1, 1, 1, 0, 1, 1})) << "short preset";
  }
  {
    Presets p;
    p.poseDict({{7, 7, 7}, {8, 8, 8}, {9, 9, 9}, {6, 6, 6}});
    // Becomes key index 2, with two positions against four in the preset and four in the mesh.
    KeyBlock* shortBlock = p.q.host.addKeyBlock(p.q.object, "Short", {0, 0, 0, 0, 0, 0});
    ConsoleCapture console;
    ΔΔ把记录的位置应用到SK2(p.q.object, 2);
    EXPECT_EQ(console.outUtf8(), "SK=Short\n");
    EXPECT_EQ(positions(shortBlock), (std::vector<float>{7, 7, 7, 8, 8, 8})) << "block of two positions";
  }
  {
    Presets p;
    // Element 1 has two numbers and element 3 has four, so vertices 1 and 3 keep (1, 0, 1) and (0,
    // 1, 1).
    IDProperty* dict = p.poseDict({{7, 7, 7}, {8, 8}, {9, 9, 9}, {6, 6, 6, 6}});
    // Ints are accepted as well and converted, so vertex 2 becomes (-3, 4, 5). The element's
    // former double buffer is released on the way.
    setNumbers(*item(dict, 2), IDP_INT, {-3, 4, 5});
    item(dict, 3)->subtype = IDP_GROUP;  // an array of something else
    ΔΔ把记录的位置应用到SK2(p.q.object, 1);
    EXPECT_EQ(positions(p.q.up), (std::vector<float>{7, 7, 7, 1, 0, 1, -3, 4, 5, 0, 1, 1})) << "odd elements";
    item(dict, 3)->subtype = IDP_DOUBLE;
  }
  {
    Presets p;
    IDProperty* dict = p.poseDict({{7, 7, 7}, {8, 8, 8}, {9, 9, 9}, {6, 6, 6}});
    // The buffer still holds property records, so reading it as the doubles its type now claims
    // would copy record bytes into the block.
    dict->type = IDP_ARRAY;  // an array of doubles, not of records
    dict->subtype = IDP_DOUBLE;
    ΔΔ把记录的位置应用到SK2(p.q.object, 1);
    EXPECT_EQ(positions(p.q.up), (std::vector<float>{0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1})) << "not a collection";
    dict->type = IDP_IDPARRAY;
  }
}

// ---- the record prints ------------------------------------------------------------------

TEST(ShapekeyPrintArray, PrintsEveryNumberWithTheConstantEight) {
  struct Case {
    char elementType;
    std::vector<double> values;
    // The trailing 8 is the same for ints and floats, whose elements take four bytes.
    std::string expected;
  } cases[] = {
      {IDP_DOUBLE, {1.5, -2.25}, "C_ΔΔ打印记录i维＝1.500000 8\nC_ΔΔ打印记录i维＝-2.250000 8\n"},
      {IDP_INT, {3, -4}, "C_ΔΔ打印记录i维＝3.000000 8\nC_ΔΔ打印记录i维＝-4.000000 8\n"},
      {IDP_FLOAT, {0.5}, "C_ΔΔ打印记录i维＝0.500000 8\n"},
      {IDP_DOUBLE, {}, ""},
  };
  for (const Case& c : cases) {
    QuadObject q;
    IDProperty* fOA = q.host.add(q.props(), q.host.group("f_oA"));
    IDProperty* test = q.host.add(fOA, q.host.arrayProperty("test", c.elementType, static_cast<int32_t>(c.values.size())));
    // The fixture's buffer goes first, because the pointer to it is overwritten below.
    test::host_allocator::release(test->data.pointer);
    // Zeroed, so setNumbers finds no earlier array buffer to release.
    IDProperty element{};
    setNumbers(element, c.elementType, c.values);
    // Ownership passes to the record, which the fixture frees; the local element releases nothing.
    // The record's own len already equals the number of values.
    test->data.pointer = element.data.pointer;
    ConsoleCapture console;
    ΔΔ打印数组属性记录(q.object);
    EXPECT_EQ(console.outUtf8(), c.expected) << static_cast<int>(c.elementType);
  }
}

TEST(ShapekeyPrintArray, CollectionPrintsEveryNumberOfEveryElement) {
  QuadObject q;
  IDProperty* fOA = q.host.add(q.props(), q.host.group("f_oA"));
  IDProperty* test = q.host.add(fOA, q.host.collection("test", 3));
  setNumbers(*item(test, 0), IDP_DOUBLE, {1, 2});
  // The group between the two arrays is skipped without ending the walk. Lines for a collection
  // carry another label and no trailing 8.
  setNumbers(*item(test, 2), IDP_DOUBLE, {3});  // element 1 stays an empty group
  ConsoleCapture console;
  ΔΔ打印数组属性记录(q.object);
  EXPECT_EQ(console.outUtf8(), "C_ΔΔ打印记录pointer2＝1.000000\nC_ΔΔ打印记录pointer2＝2.000000\n"
                               "C_ΔΔ打印记录pointer2＝3.000000\n");
}

TEST(ShapekeyPrintArray, MissingRecordIsReported) {
  const std::string message = "C_ΔΔ打印记录idp没有找到\n";
  QuadObject q;
  {
    ConsoleCapture console;
    ΔΔ打印数组属性记录(q.object);
    EXPECT_EQ(console.outUtf8(), kNullGroup + kNullGroup + message) << "no property group";
  }
  // An unrelated member makes the group exist, so the "f_oA" lookup no longer prints and one
  // null-group line remains, from searching "test" in null.
  q.host.add(q.props(), q.host.intProperty("other", 1));
  {
    ConsoleCapture console;
    ΔΔ打印数组属性记录(q.object);
    EXPECT_EQ(console.outUtf8(), kNullGroup + message) << "no f_oA";
  }
  IDProperty* fOA = q.host.add(q.props(), q.host.group("f_oA"));
  {
    ConsoleCapture console;
    ΔΔ打印数组属性记录(q.object);
    EXPECT_EQ(console.outUtf8(), message) << "no test";
  }
  q.host.add(fOA, q.host.arrayProperty("test", IDP_DOUBLE, 1));
  fOA->type = IDP_INT;  // "f_oA" not a group holds no members
  {
    ConsoleCapture console;
    ΔΔ打印数组属性记录(q.object);
    EXPECT_EQ(console.outUtf8(), message) << "f_oA not a group";
  }
  // A group again before the fixture goes, so that its member "test" is freed with it.
  fOA->type = IDP_GROUP;
}

TEST(ShapekeyPrintVertices, PrintsOldFlagsAndSelectsEveryVertex) {
  QuadObject q;
  Mesh* mesh = q.mesh();
  mesh->mvert[0].flag = 0;
  mesh->mvert[1].flag = 16;  // hidden
  mesh->mvert[2].flag = 3;
  mesh->mvert[3].flag = 1;
  // Makes the last vertex's x differ from its other coordinates and from the other vertices, which
  // shows that the printed number is x.
  mesh->mvert[3].co[0] = -0.5f;
  ConsoleCapture console;
  ΔΔ打印另物名(q.object);
  EXPECT_EQ(console.outUtf8(), "此点i旗0 0.000000\n此点i旗16 1.000000\n此点i旗3 1.000000\n此点i旗1 -0.500000\n"
                               "－－－－－－－－－－－－－－－\n");
  // The flag is replaced, not combined: 16 loses its hidden bit and 3 becomes 1, although the
  // print showed the old values.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mesh->mvert[i].flag, 1) << i;
}

TEST(ShapekeyPrintVertices, EmptyMeshPrintsOnlyTheRule) {
  HostFixture host;
  // An empty layout has no vertices, so the loop prints nothing, yet the closing rule still
  // appears.
  Object* empty = host.meshObject("Empty", {});
  ConsoleCapture console;
  ΔΔ打印另物名(empty);
  EXPECT_EQ(console.outUtf8(), "－－－－－－－－－－－－－－－\n");
}

}  // namespace

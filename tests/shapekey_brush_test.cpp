// The object brush on shape keys and the distance weights of a node's group of objects.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kovra/shapekey.h"
#include "properties/properties.h"
#include "support/console_capture.h"
#include "support/debug_log.h"
#include "support/gbk.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::ConsoleCapture;
using kovra::test::HostFixture;
using kovra::test::Vec3;

namespace {

std::vector<float> positions(const KeyBlock* block) { return {block->data, block->data + 3 * block->totelem}; }

std::vector<float> flatten(const std::vector<Vec3>& points) {
  std::vector<float> values;
  for (const Vec3& p : points) values.insert(values.end(), p.begin(), p.end());
  return values;
}

// A mesh object whose basis holds `reference` and whose block "Key 1" holds `shaped`, and a
// brush object at `brushAt`.
struct Brushed {
  Brushed(const std::vector<Vec3>& reference, const std::vector<Vec3>& shaped, Vec3 brushAt) {
    target = host.meshObject("Target", {reference, {}, {}});
    basis = host.addKeyBlock(target, "Basis", flatten(reference));
    key = host.addKeyBlock(target, "Key 1", flatten(shaped));
    brush = host.object("OBBrush");
    std::memcpy(brush->loc, brushAt.data(), sizeof brush->loc);
  }
  HostFixture host;
  Object* target;
  Object* brush;
  KeyBlock* basis;
  KeyBlock* key;
};

// ---- object brush -----------------------------------------------------------------------

// Brush at (0, 0, 2), radius 3, identity matrix; each vertex shows one rule.
TEST(ShapekeyBrush, LimitsDisplacementNearTheBrush) {
  Brushed b({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {0, 0, -1}},
            {
                {0, 0, 4},   // inside; moved 4, reference 2 from the brush: pulled back to 2
                {0, 0, 1},   // inside; moved 1 < 2: unchanged
                {0, 0, 0},   // inside; not moved at all: unchanged
                {10, 0, 4},  // outside the radius: unchanged
                {0, 0, 5},   // exactly on the radius (3 > 3 fails): unchanged
            },
            {0, 0, 2});
  ConsoleCapture console;
  ΔΔ物体笔刷应用到SK(b.brush, 1, 3.0f, b.target);
  EXPECT_EQ(positions(b.key), flatten({{0, 0, 2}, {0, 0, 1}, {0, 0, 0}, {10, 0, 4}, {0, 0, 5}}));
  EXPECT_EQ(positions(b.basis), flatten({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {0, 0, -1}}));
  EXPECT_EQ(console.out(), "");
}

TEST(ShapekeyBrush, PullsBackAlongTheSameDirection) {
  // D = (3, 4, 0) long 5; the reference is 2.5 from the brush: k = 0.5.
  Brushed b({{0, 0, 0}}, {{3, 4, 0}}, {1.5f, 2.0f, 0.0f});
  ΔΔ物体笔刷应用到SK(b.brush, 1, 10.0f, b.target);
  EXPECT_EQ(positions(b.key), flatten({{1.5f, 2.0f, 0.0f}}));
}

TEST(ShapekeyBrush, MeasuresTheLimitInWorldAndTheDisplacementInObjectSpace) {
  // World = object scaled by 2 in z and moved up 1: reference (0,0,0) -> (0,0,1), shaped
  // (0,0,2) -> (0,0,5). The brush at (0,0,2) is 3 from the shaped point (radius 4) and 1
  // from the reference; the displacement counts 2 (object space), so k = 1/2.
  Brushed b({{0, 0, 0}}, {{0, 0, 2}}, {0, 0, 2});
  b.target->obmat[2][2] = 2.0f;
  b.target->obmat[3][2] = 1.0f;
  ΔΔ物体笔刷应用到SK(b.brush, 1, 4.0f, b.target);
  EXPECT_EQ(positions(b.key), flatten({{0, 0, 1}}));
  ΔΔ物体笔刷应用到SK(b.brush, 1, 3.0f, b.target);  // now 1 from the brush, moved 1: unchanged
  EXPECT_EQ(positions(b.key), flatten({{0, 0, 1}}));
}

TEST(ShapekeyBrush, CasesThatChangeNothing) {
  const std::vector<Vec3> reference = {{0, 0, 0}, {1, 0, 0}};
  const std::vector<Vec3> shaped = {{0, 0, 4}, {1, 0, 4}};
  struct Case {
    const char* what;
    int32_t keyIndex;
    float radius;
  } cases[] = {{"radius 0", 1, 0.0f}, {"the reference block itself", -2, 100.0f}, {"block 0 is the reference", 0, 100.0f},
               {"no such block", 2, 100.0f}, {"no block", -1, 100.0f}};
  for (const Case& c : cases) {
    Brushed b(reference, shaped, {0, 0, 1});
    ConsoleCapture console;
    ΔΔ物体笔刷应用到SK(b.brush, c.keyIndex, c.radius, b.target);
    EXPECT_EQ(positions(b.key), flatten(shaped)) << c.what;
    EXPECT_EQ(positions(b.basis), flatten(reference)) << c.what;
    EXPECT_EQ(console.out(), "") << c.what;
  }
}

// Blocks hold totelem positions, whatever the mesh's count says.
TEST(ShapekeyBrush, BlocksShorterThanTheMeshAreNotOverrun) {
  Brushed shortKey({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 0, 4}}, {0, 0, 2});
  ΔΔ物体笔刷应用到SK(shortKey.brush, 1, 3.0f, shortKey.target);
  EXPECT_EQ(positions(shortKey.key), flatten({{0, 0, 2}}));

  Brushed shortBasis({{0, 0, 0}}, {{0, 0, 4}, {0, 0, 4}, {0, 0, 4}}, {0, 0, 2});
  static_cast<Mesh*>(shortBasis.target->data)->totvert = 3;
  ΔΔ物体笔刷应用到SK(shortBasis.brush, 1, 3.0f, shortBasis.target);
  EXPECT_EQ(positions(shortBasis.key), flatten({{0, 0, 2}, {0, 0, 4}, {0, 0, 4}}));
}

TEST(ShapekeyBrush, OnlyMeshTargetsAreEdited) {
  HostFixture host;
  Object* curve = host.curveObject("Path");
  const std::vector<float> basis = {0, 0, 0, 1, 0, 0, 0, 1};
  const std::vector<float> shaped = {0, 0, 4, 1, 0, 0, 4, 1};
  host.addKeyBlock(curve, "Basis", basis, 4);
  KeyBlock* key = host.addKeyBlock(curve, "Key 1", shaped, 4);
  Object* brush = host.object("OBBrush");
  brush->loc[2] = 2.0f;
  ΔΔ物体笔刷应用到SK(brush, 1, 3.0f, curve);
  EXPECT_EQ(std::vector<float>(key->data, key->data + 8), shaped);

  Object* empty = host.object("OBEmpty");
  ConsoleCapture console;
  ΔΔ物体笔刷应用到SK(brush, -2, 3.0f, empty);
  EXPECT_EQ(console.out(), "error type   0 \n");
}

// ---- distance weights -------------------------------------------------------------------

float floatOf(const IDProperty* property) {
  float value;
  std::memcpy(&value, &property->data.val, sizeof value);
  return value;
}

// A scene with the anchor "OB锚" at the origin, a node whose "cp群组物体" lists entries by
// name, and the debug log pointed at a temporary file.
class ShapekeyDistanceWeights : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = host.scene();
    context = host.context(scene);
    node = host.node("KOVRA_NodeOutPutGroup", "组");
    anchor = place("OB锚", {0, 0, 0});
  }

  Object* place(const std::string& name, Vec3 at) {
    Object* o = host.object(name);
    std::memcpy(o->obmat[3], at.data(), sizeof(float) * 3);
    host.addBase(scene, o);
    return o;
  }

  IDProperty* entry(int32_t e) { return &static_cast<IDProperty*>(entries->data.pointer)[e]; }
  IDProperty* weightOf(int32_t e) { return idpWeight(entry(e)); }
  static IDProperty* idpWeight(IDProperty* entry) {
    for (auto* m = static_cast<IDProperty*>(entry->data.group.first); m; m = m->next)
      if (std::strcmp(m->name, "fp距离权重") == 0) return m;
    return nullptr;
  }

  // A new property group for the node: "cp群组物体" with one entry per name (an empty name
  // makes an entry without "name") and "sp计算距离物体" = anchorName.
  void makeSettings(const std::vector<std::string>& names, const std::string& anchorName = "锚") {
    node->prop = host.group("");
    entries = host.add(node->prop, host.collection("cp群组物体", static_cast<int32_t>(names.size())));
    for (size_t e = 0; e < names.size(); ++e)
      if (!names[e].empty()) host.add(entry(static_cast<int32_t>(e)), host.stringProperty("name", names[e]));
    host.add(node->prop, host.stringProperty("sp计算距离物体", anchorName));
  }

  void run() {
    ConsoleCapture console;
    ΔΔ计算V距离权重(context, node);
    out = console.outUtf8();
  }

  HostFixture host;
  Scene* scene = nullptr;
  bContext* context = nullptr;
  bNode* node = nullptr;
  Object* anchor = nullptr;
  IDProperty* entries = nullptr;
  test::TemporaryDebugLog debugLog_;
  std::string out;
};

TEST_F(ShapekeyDistanceWeights, NearestGetsZeroAndTheWeightsSumToOne) {
  place("OB甲", {1, 0, 0});
  place("OB乙", {0, 2, 0});
  place("OB丙", {0, 0, -4});
  makeSettings({"甲", "乙", "丙"});
  run();
  const float expected[] = {0.0f, 0.25f, 0.75f};
  for (int32_t e = 0; e < 3; ++e) {
    const IDProperty* weight = weightOf(e);
    ASSERT_NE(weight, nullptr) << e;
    EXPECT_EQ(weight->type, IDP_FLOAT);
    EXPECT_EQ(floatOf(weight), expected[e]) << e;
  }
  EXPECT_NE(out.find("要找的字=fp距离权重\n"), std::string::npos) << out;
  std::string log = debugLog_.contents();
  int lines = 0;
  for (size_t at = 0; (at = log.find('\n', at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 3) << "one log line per created weight";

  // A second run finds the weights and creates nothing.
  run();
  EXPECT_EQ(out, "");
  EXPECT_EQ(entry(0)->len, 2) << "name and weight, nothing added";
}

// A sum of 0 (one object found, or all equally far) or a non-finite sum gives every found
// object the same share 1/m, never NaN.
TEST_F(ShapekeyDistanceWeights, ZeroOrNonFiniteSumGivesEqualShares) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<Vec3> positions;
    float share;
  } cases[] = {
      {"one object", {{3, 0, 0}}, 1.0f},
      {"two equally far", {{3, 0, 0}, {0, 3, 0}}, 0.5f},
      {"three at the anchor", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 1.0f / 3.0f},
      {"an infinite position", {{1, 0, 0}, {inf, 0, 0}}, 0.5f},
      {"a NaN position", {{1, 0, 0}, {nan, 0, 0}, {2, 0, 0}}, 1.0f / 3.0f},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> names;
    for (const Vec3& at : c.positions) {
      const std::string name = "物" + std::to_string(round) + "_" + std::to_string(names.size());
      place("OB" + name, at);
      names.push_back(name);
    }
    ++round;
    makeSettings(names);
    run();
    for (size_t e = 0; e < names.size(); ++e) {
      const IDProperty* weight = weightOf(static_cast<int32_t>(e));
      ASSERT_NE(weight, nullptr) << e;
      EXPECT_EQ(floatOf(weight), c.share) << e;
    }
  }
}

// Weights go by position: an entry whose name matches nothing, or that has no name, shifts
// the later ones, and the last entry keeps what it had.
TEST_F(ShapekeyDistanceWeights, UnmatchedEntriesShiftTheLaterWeights) {
  place("OBA", {1, 0, 0});
  place("OBC", {4, 0, 0});
  for (const std::string& gap : {std::string("无人"), std::string()}) {
    makeSettings({"A", gap, "C"});
    IDProperty* kept = host.add(entry(2), host.floatProperty("fp距离权重", 0.5f));
    run();
    EXPECT_EQ(floatOf(weightOf(0)), 0.0f) << gap;
    EXPECT_EQ(floatOf(weightOf(1)), 1.0f) << gap;
    EXPECT_EQ(floatOf(kept), 0.5f) << gap;
  }
}

// A name stands for the first object of the scene that bears it (names are compared without
// the type code), however often it is listed.
TEST_F(ShapekeyDistanceWeights, NamesakesResolveToTheFirstInSceneOrder) {
  place("OBA", {1, 0, 0});
  place("OBB", {0, 2, 0});
  place("MEA", {3, 0, 0});  // a later "A", nearer than B would be if it were taken
  place("OBC", {0, 0, 5});
  makeSettings({"A", "B", "C", "A"});
  run();
  const float expected[] = {0.0f, 1.0f / 5.0f, 4.0f / 5.0f, 0.0f};
  for (int32_t e = 0; e < 4; ++e) EXPECT_EQ(floatOf(weightOf(e)), expected[e]) << e;
}

TEST_F(ShapekeyDistanceWeights, ExistingWeightKeepsItsType) {
  place("OBA", {1, 0, 0});
  place("OBB", {0, 0, 5});
  makeSettings({"A", "B"});
  IDProperty* asDouble = host.add(entry(0), host.doubleProperty("fp距离权重", 9.0));
  IDProperty* asInt = host.add(entry(1), host.intProperty("fp距离权重", 9));
  run();
  double value;
  std::memcpy(&value, &asDouble->data.val, sizeof value);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(asInt->data.val, 9) << "not a weight: left alone";
  EXPECT_EQ(out, "");
}

TEST_F(ShapekeyDistanceWeights, AllBeyondTheSearchLimitStillFindTheNearest) {
  place("OBFar", {3e8f, 0, 0});
  place("OBNear", {2e8f, 0, 0});
  makeSettings({"Far", "Near"});
  run();
  EXPECT_EQ(floatOf(weightOf(0)), 1.0f);
  EXPECT_EQ(floatOf(weightOf(1)), 0.0f);
}

TEST_F(ShapekeyDistanceWeights, MissingSettingsWriteNothing) {
  {
    run();
    EXPECT_EQ(out, "  idp==NULL 0  \n") << "node without properties";
  }
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::string anchorName;
  } cases[] = {{"empty anchor name", {"A"}, ""},
               {"unknown anchor", {"A"}, "无"},
               {"no named object found", {"Z"}, "锚"},
               {"anchor matched with its type code", {"A"}, "OB锚"}};
  place("OBA", {1, 0, 0});
  for (const Case& c : cases) {
    makeSettings(c.names, c.anchorName);
    run();
    EXPECT_EQ(weightOf(0), nullptr) << c.what;
    EXPECT_EQ(out, "") << c.what;
  }
  makeSettings({"A"});
  std::strcpy(static_cast<IDProperty*>(node->prop->data.group.first)->name, "cp其他");
  run();
  EXPECT_EQ(weightOf(0), nullptr) << "no collection";
  EXPECT_EQ(debugLog_.contents(), "");
}

}  // namespace

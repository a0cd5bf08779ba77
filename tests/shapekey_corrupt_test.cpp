// Shape-key editing on records corrupted one field at a time, the way a damaged file or
// another add-on leaves them: looping lists, len and totallen that disagree with the buffer,
// missing sub-records, unterminated names, values of the wrong type. Every export ends, reads
// nothing outside the buffers it was given (the asan preset checks it) and takes its missing
// path.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kovra/shapekey.h"
#include "support/console_capture.h"
#include "support/debug_log.h"
#include "support/host_allocator.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::ConsoleCapture;
using kovra::test::HostFixture;

namespace {

const std::string kNullGroup = "  idp==NULL 0  \n";

// Puts a field back when the case ends, so that the fixture frees well-formed records.
template <typename T>
struct Restore {
  T& field;
  T saved = field;
  ~Restore() { field = saved; }
};

// A quad mesh object with key blocks "Basis" and "Up", and every record the exports read:
// "iO", "oA", "sO", "f_oA" / "fWeight" / "1", "f_oA" / "test", and the preset path on the
// mesh with a two-element "sDict".
struct Records {
  HostFixture host;
  Object* object = host.meshObject("Quad", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, {}});
  KeyBlock* basis = host.addKeyBlock(object, "Basis", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
  KeyBlock* up = host.addKeyBlock(object, "Up", {0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1});
  IDProperty* props = host.properties(&object->id);
  IDProperty* iO = host.add(props, host.intProperty("iO", 4));
  IDProperty* oA = host.add(props, host.intProperty("oA", 0x1234));
  IDProperty* sO = host.add(props, host.stringProperty("sO", "old"));
  IDProperty* fOA = host.add(props, host.group("f_oA"));
  IDProperty* weight = host.add(fOA, host.group("fWeight"));
  IDProperty* one = host.add(weight, host.intProperty("1", 0));
  IDProperty* test = host.add(fOA, host.arrayProperty("test", IDP_DOUBLE, 2));

  Mesh* mesh = static_cast<Mesh*>(object->data);
  IDProperty* meshProps = host.properties(&mesh->id);
  IDProperty* presets = host.add(meshProps, host.group("MESH_BONE_PRESET"));
  IDProperty* settings = host.add(presets, host.group("MESH_MT"));
  IDProperty* byName = host.add(settings, host.group("MT"));
  IDProperty* active = host.add(settings, host.stringProperty("sActive", "P"));
  IDProperty* preset = host.add(byName, host.group("P"));
  IDProperty* sDict = host.add(preset, host.collection("sDict", 2));

  Records() {
    auto* elements = static_cast<IDProperty*>(sDict->data.pointer);
    for (int i = 0; i < 2; ++i) {
      // Element i: the three doubles (i + 5, i + 5, i + 5), in a buffer of exactly three
      // (the fixture frees it with the collection).
      elements[i].type = IDP_ARRAY;
      elements[i].subtype = IDP_DOUBLE;
      elements[i].len = elements[i].totallen = 3;
      auto* values = static_cast<double*>(test::host_allocator::allocate(3 * sizeof(double)));
      for (int c = 0; c < 3; ++c) values[c] = i + 5;
      elements[i].data.pointer = values;
    }
    static_cast<double*>(test->data.pointer)[0] = 1.5;
    static_cast<double*>(test->data.pointer)[1] = 2.5;
  }
  std::vector<float> upPositions() const { return {up->data, up->data + 12}; }
};

struct Call {
  const char* exportName;
  std::function<void(Records&)> run;
};

// Every export that reads the object's or the mesh's property records.
std::vector<Call> recordReaders() {
  return {
      {"bΔΔ网格点是否改变", [](Records& r) { bΔΔ网格点是否改变(r.object); }},
      {"ΔΔ删除记录点数", [](Records& r) { ΔΔ删除记录点数(r.object); }},
      {"ΔΔ物记录点数", [](Records& r) { ΔΔ物记录点数(r.object); }},
      {"oΔΔ返回记录另一物体指针", [](Records& r) { oΔΔ返回记录另一物体指针(r.object); }},
      {"ΔΔ打印数组属性记录", [](Records& r) { ΔΔ打印数组属性记录(r.object); }},
      {"ΔΔ把记录的位置应用到SK2", [](Records& r) { ΔΔ把记录的位置应用到SK2(r.object, 1); }},
  };
}

// ---- looping lists ----------------------------------------------------------------------

// A member list whose last member points back at an earlier one ends every walk; the
// records of the loop are still found.
TEST(ShapekeyCorruptCycles, LoopingMemberListsEndEveryWalk) {
  struct Loop {
    const char* where;
    IDProperty* (*group)(Records&);
  } loops[] = {
      {"object group", [](Records& r) { return r.props; }},
      {"f_oA", [](Records& r) { return r.fOA; }},
      {"mesh group", [](Records& r) { return r.meshProps; }},
      {"MESH_MT", [](Records& r) { return r.settings; }},
  };
  for (const Loop& loop : loops) {
    for (const Call& call : recordReaders()) {
      SCOPED_TRACE(std::string(call.exportName) + " in a loop of " + loop.where);
      Records r;
      IDProperty* group = loop.group(r);
      auto* last = static_cast<IDProperty*>(group->data.group.last);
      Restore<IDProperty*> unlink{last->next};
      last->next = static_cast<IDProperty*>(group->data.group.first);
      ConsoleCapture console;
      call.run(r);
    }
  }
  // A loop that does not hold the record: the missing path.
  Records r;
  IDProperty* loose = r.host.intProperty("loose", 0);
  Restore<void*> first{r.props->data.group.first};
  loose->next = loose;  // a member that is its own successor
  r.props->data.group.first = loose;
  ConsoleCapture console;
  EXPECT_FALSE(bΔΔ网格点是否改变(r.object));
  EXPECT_EQ(oΔΔ返回记录另一物体指针(r.object), nullptr);
  console.stop();
  EXPECT_EQ(console.outUtf8(), "没有idp找\nC__oΔΔ返回物体指针没有idp找\n");
  loose->next = nullptr;  // the fixture frees it as a record linked nowhere
}

// A key-block list that loops: an index past the loop finds no block.
TEST(ShapekeyCorruptCycles, LoopingKeyBlocksFindNoBlockPastTheLoop) {
  Records r;
  Restore<KeyBlock*> unlink{r.up->next};
  r.up->next = r.basis;
  const std::vector<float> before = r.upPositions();
  const float position[3] = {9, 9, 9};
  Object* brush = r.host.object("OBBrush");
  ConsoleCapture console;
  ΔΔ把记录的位置应用到SK(r.object, 0, position, 7);
  ΔΔ把记录的位置应用到SK2(r.object, 7);
  ΔΔ物体笔刷应用到SK(brush, 7, 100.0f, r.object);
  console.stop();
  EXPECT_EQ(console.outUtf8(), "C==没有f3SK位置\n");
  EXPECT_EQ(r.upPositions(), before);
}

// ---- len and totallen -------------------------------------------------------------------

// An element count larger than the buffer (len or totallen alone) is never followed; the
// buffers here hold exactly min(len, totallen) elements.
TEST(ShapekeyCorruptLengths, CountsLargerThanTheBufferAreNotFollowed) {
  struct Case {
    const char* exportName;
    const char* field;
    void (*corrupt)(Records&);
    void (*restore)(Records&);
    void (*run)(Records&);
    std::string expectedOut;
  } cases[] = {
      {"ΔΔ打印数组属性记录", "test.len 1000", [](Records& r) { r.test->len = 1000; },
       [](Records& r) { r.test->len = 2; }, [](Records& r) { ΔΔ打印数组属性记录(r.object); },
       "C_ΔΔ打印记录i维＝1.500000 8\nC_ΔΔ打印记录i维＝2.500000 8\n"},
      {"ΔΔ打印数组属性记录", "test.totallen 1", [](Records& r) { r.test->totallen = 1; },
       [](Records& r) { r.test->totallen = 2; }, [](Records& r) { ΔΔ打印数组属性记录(r.object); },
       "C_ΔΔ打印记录i维＝1.500000 8\n"},
      {"ΔΔ把记录的位置应用到SK2", "sDict.len 1000", [](Records& r) { r.sDict->len = 1000; },
       [](Records& r) { r.sDict->len = 2; }, [](Records& r) { ΔΔ把记录的位置应用到SK2(r.object, 1); }, "SK=Up\n"},
      {"ΔΔ把记录的位置应用到SK2", "sActive.len 1000, no terminator",
       [](Records& r) {
         r.active->len = 1000;
         static_cast<char*>(r.active->data.pointer)[1] = 'Q';  // "PQ", no terminator in its two bytes
       },
       [](Records& r) {
         r.active->len = 2;
         static_cast<char*>(r.active->data.pointer)[1] = '\0';
       },
       [](Records& r) { ΔΔ把记录的位置应用到SK2(r.object, 1); }, kNullGroup + "SK=Up\n"},
      {"ΔΔ物记录点数", "sO.len 1000, totallen 2", [](Records& r) { r.sO->len = 1000, r.sO->totallen = 2; },
       [](Records& r) { r.sO->len = r.sO->totallen = 4; }, [](Records& r) { ΔΔ物记录点数(r.object); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exportName) + ": " + c.field);
    Records r;
    c.corrupt(r);
    ConsoleCapture console;
    c.run(r);
    console.stop();
    EXPECT_EQ(console.outUtf8(), c.expectedOut);
    c.restore(r);
  }
}

// What is within the bound is still read and written: the preset's first element when the
// collection's totallen says one, the count when "sO"'s buffer holds it.
TEST(ShapekeyCorruptLengths, WhatIsWithinTheBoundIsStillUsed) {
  Records r;
  r.sDict->totallen = 1;
  ΔΔ把记录的位置应用到SK2(r.object, 1);
  r.sDict->totallen = 2;
  EXPECT_EQ(r.upPositions(), (std::vector<float>{5, 5, 5, 1, 0, 1, 1, 1, 1, 0, 1, 1}));

  // An element whose totallen holds two numbers is no position: its vertex keeps its own.
  static_cast<IDProperty*>(r.sDict->data.pointer)[1].totallen = 2;
  ΔΔ把记录的位置应用到SK2(r.object, 1);
  static_cast<IDProperty*>(r.sDict->data.pointer)[1].totallen = 3;
  EXPECT_EQ(r.upPositions(), (std::vector<float>{5, 5, 5, 1, 0, 1, 1, 1, 1, 0, 1, 1}));

  r.sO->len = 1000;  // totallen 4 holds "4" and its terminator
  ΔΔ物记录点数(r.object);
  EXPECT_STREQ(static_cast<const char*>(r.sO->data.pointer), "4");
  EXPECT_EQ(r.sO->len, 2);
}

// ---- missing sub-records ----------------------------------------------------------------

TEST(ShapekeyCorruptNulls, ObjectWithoutDataTakesTheMissingPath) {
  struct Case {
    const char* exportName;
    void (*run)(Records&);
    std::string expectedOut;
  } cases[] = {
      {"bΔΔ网格点是否改变", [](Records& r) { EXPECT_FALSE(bΔΔ网格点是否改变(r.object)); }, ""},
      {"ΔΔ物记录点数", [](Records& r) { ΔΔ物记录点数(r.object); }, ""},
      {"ΔΔ把记录的位置应用到SK", [](Records& r) {
         const float p[3] = {9, 9, 9};
         ΔΔ把记录的位置应用到SK(r.object, 0, p, 1);
       },
       "C==没有f3SK位置\n"},
      {"ΔΔ把记录的位置应用到SK2", [](Records& r) { ΔΔ把记录的位置应用到SK2(r.object, 1); },
       kNullGroup + kNullGroup + kNullGroup + kNullGroup + "C=没有idpMeshS\n"},
      {"ΔΔ打印另物名", [](Records& r) { ΔΔ打印另物名(r.object); }, "－－－－－－－－－－－－－－－\n"},
      {"ΔΔ物体笔刷应用到SK", [](Records& r) { ΔΔ物体笔刷应用到SK(r.host.object("OBBrush"), 1, 100.0f, r.object); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exportName);
    Records r;
    Restore<void*> data{r.object->data};
    r.object->data = nullptr;
    ConsoleCapture console;
    c.run(r);
    console.stop();
    EXPECT_EQ(console.outUtf8(), c.expectedOut);
    EXPECT_STREQ(static_cast<const char*>(r.sO->data.pointer), "old");
  }
}

TEST(ShapekeyCorruptNulls, VertexArrayMissingDespiteItsCount) {
  Records r;
  Restore<MVert*> vertices{r.mesh->mvert};
  r.mesh->mvert = nullptr;
  ConsoleCapture console;
  ΔΔ打印另物名(r.object);
  console.stop();
  EXPECT_EQ(console.outUtf8(), "－－－－－－－－－－－－－－－\n");
}

// ---- unterminated names -----------------------------------------------------------------

TEST(ShapekeyCorruptNames, FixedWidthNamesAreReadWithinTheirField) {
  Records r;
  std::memset(r.up->name, 'K', sizeof r.up->name);  // 64 bytes, no terminator
  std::memset(r.iO->name, 'i', sizeof r.iO->name);
  ConsoleCapture console;
  ΔΔ把记录的位置应用到SK2(r.object, 1);
  EXPECT_FALSE(bΔΔ网格点是否改变(r.object)) << "an unterminated name matches nothing";
  console.stop();
  EXPECT_EQ(console.outUtf8(), "SK=" + std::string(64, 'K') + "\n没有idp找\n");
}

// ---- values of the wrong type -----------------------------------------------------------

// A record of another type than the reader expects counts as missing unless its value
// converts exactly; nothing is written into a record of another type.
TEST(ShapekeyCorruptTypes, RecordsOfAnotherTypeAreMissingUnlessExact) {
  struct Case {
    const char* exportName;
    const char* record;
    void (*corrupt)(Records&);
    void (*check)(Records&);
  } cases[] = {
      {"bΔΔ网格点是否改变", "iO a double 4.0", [](Records& r) { *r.iO = *r.host.doubleProperty("iO", 4.0); },
       [](Records& r) { EXPECT_FALSE(bΔΔ网格点是否改变(r.object)); }},
      {"bΔΔ网格点是否改变", "iO a double 4.5", [](Records& r) { *r.iO = *r.host.doubleProperty("iO", 4.5); },
       [](Records& r) {
         ConsoleCapture console;
         EXPECT_FALSE(bΔΔ网格点是否改变(r.object));
         EXPECT_EQ(console.outUtf8(), "没有idp找\n");
       }},
      {"ΔΔ删除记录点数", "iO a double 4.0", [](Records& r) { *r.iO = *r.host.doubleProperty("iO", 4.0); },
       [](Records& r) {
         ΔΔ删除记录点数(r.object);
         double value;
         std::memcpy(&value, &r.iO->data.val, sizeof value);
         EXPECT_EQ(value, -1.0) << "the double becomes -1.0, not the int bits of -1";
         EXPECT_TRUE(bΔΔ网格点是否改变(r.object));
       }},
      {"ΔΔ删除记录点数", "iO a string", [](Records& r) { r.iO->type = IDP_STRING; },
       [](Records& r) {
         ΔΔ删除记录点数(r.object);
         EXPECT_EQ(r.iO->data.val, 4);
         EXPECT_EQ(r.iO->data.pointer, nullptr);
       }},
      {"oΔΔ返回记录另一物体指针", "oA a group", [](Records& r) { r.oA->type = IDP_GROUP; },
       [](Records& r) { EXPECT_EQ(oΔΔ返回记录另一物体指针(r.object), nullptr); }},
      {"oΔΔ返回记录另一物体指针", "oA a double 0x1234", [](Records& r) { *r.oA = *r.host.doubleProperty("oA", 0x1234); },
       [](Records& r) { EXPECT_EQ(oΔΔ返回记录另一物体指针(r.object), reinterpret_cast<Object*>(uintptr_t{0x1234})); }},
      {"ΔΔ物记录点数", "sO an int", [](Records& r) { r.sO->type = IDP_INT; },
       [](Records& r) {
         ΔΔ物记录点数(r.object);
         EXPECT_STREQ(static_cast<const char*>(r.sO->data.pointer), "old");
         EXPECT_EQ(r.sO->len, 4);
       }},
      {"ΔΔ打印数组属性记录", "test a group", [](Records& r) { r.test->type = IDP_GROUP; },
       [](Records& r) {
         ConsoleCapture console;
         ΔΔ打印数组属性记录(r.object);
         EXPECT_EQ(console.outUtf8(), "");
       }},
      {"ΔΔ打印数组属性记录", "test an array of groups", [](Records& r) { r.test->subtype = IDP_GROUP; },
       [](Records& r) {
         ConsoleCapture console;
         ΔΔ打印数组属性记录(r.object);
         EXPECT_EQ(console.outUtf8(), "");
       }},
      {"ΔΔ把记录的位置应用到SK2", "sActive an int", [](Records& r) { r.active->type = IDP_INT; },
       [](Records& r) {
         ConsoleCapture console;
         ΔΔ把记录的位置应用到SK2(r.object, 1);
         EXPECT_EQ(console.outUtf8(), "C=没有idp激活的设置名\n");
       }},
      {"ΔΔ把记录的位置应用到SK2", "sDict a group", [](Records& r) { r.sDict->type = IDP_GROUP; },
       [](Records& r) { ΔΔ把记录的位置应用到SK2(r.object, 1); }},
      {"ΔΔ把记录的位置应用到SK2", "sDict elements strings",
       [](Records& r) {
         for (int i = 0; i < 2; ++i) static_cast<IDProperty*>(r.sDict->data.pointer)[i].type = IDP_STRING;
       },
       [](Records& r) { ΔΔ把记录的位置应用到SK2(r.object, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exportName) + ": " + c.record);
    Records r;
    const IDProperty iO = *r.iO, oA = *r.oA, sO = *r.sO, test = *r.test, active = *r.active, sDict = *r.sDict;
    const std::vector<float> before = r.upPositions();
    c.corrupt(r);
    r.iO->next = iO.next, r.oA->next = oA.next;  // a replaced record keeps its place in the list
    r.iO->prev = iO.prev, r.oA->prev = oA.prev;
    c.check(r);
    if (std::string(c.exportName) == "ΔΔ把记录的位置应用到SK2") {
      EXPECT_EQ(r.upPositions(), before);
    }
    *r.iO = iO, *r.oA = oA, *r.sO = sO, *r.test = test, *r.active = active, *r.sDict = sDict;
    for (int i = 0; i < 2; ++i) static_cast<IDProperty*>(r.sDict->data.pointer)[i].type = IDP_ARRAY;
  }
}

// ---- distance weights -------------------------------------------------------------------

// A node group "cp群组物体" with entries naming "A" and "B", the anchor "锚", and a scene
// holding the three objects.
struct WeightScene {
  HostFixture host;
  test::TemporaryDebugLog log;
  Scene* scene = host.scene();
  bContext* context = host.context(scene);
  bNode* node = host.node("KOVRA_NodeOutPutGroup", "组");
  Object* anchor = place("OB锚", 0);
  Object* a = place("OBA", 1);
  Object* b = place("OBB", 3);
  IDProperty* entries = nullptr;
  IDProperty* anchorName = nullptr;

  WeightScene() {
    node->prop = host.group("");
    entries = host.add(node->prop, host.collection("cp群组物体", 2));
    host.add(entry(0), host.stringProperty("name", "A"));
    host.add(entry(1), host.stringProperty("name", "B"));
    anchorName = host.add(node->prop, host.stringProperty("sp计算距离物体", "锚"));
  }
  Object* place(const std::string& name, float x) {
    Object* o = host.object(name);
    o->obmat[3][0] = x;
    host.addBase(scene, o);
    return o;
  }
  IDProperty* entry(int e) { return &static_cast<IDProperty*>(entries->data.pointer)[e]; }
  // The weight of entry e, or -1 when it has none.
  float weight(int e) {
    for (auto* m = static_cast<IDProperty*>(entry(e)->data.group.first); m != nullptr; m = m->next)
      if (std::strcmp(m->name, "fp距离权重") == 0 && m->type == IDP_FLOAT) {
        float value;
        std::memcpy(&value, &m->data.val, sizeof value);
        return value;
      }
    return -1.0f;
  }
  void run() {
    ConsoleCapture console;
    ΔΔ计算V距离权重(context, node);
  }
};

// One table for every corruption the distance weights read through: the weights of A and B
// (0 and 1 when all is well, -1 for none written).
TEST(ShapekeyCorruptWeights, EachCorruptionEndsWithTheNeutralAnswer) {
  struct Case {
    const char* what;
    void (*corrupt)(WeightScene&);
    void (*restore)(WeightScene&);
    float weightA, weightB;
  } cases[] = {
      {"well formed", [](WeightScene&) {}, [](WeightScene&) {}, 0.0f, 1.0f},
      {"scene bases loop", [](WeightScene& s) { static_cast<Base*>(s.scene->base.last)->next = static_cast<Base*>(s.scene->base.first); },
       [](WeightScene& s) { static_cast<Base*>(s.scene->base.last)->next = nullptr; }, 0.0f, 1.0f},
      {"node group loops", [](WeightScene& s) { static_cast<IDProperty*>(s.node->prop->data.group.last)->next = static_cast<IDProperty*>(s.node->prop->data.group.first); },
       [](WeightScene& s) { static_cast<IDProperty*>(s.node->prop->data.group.last)->next = nullptr; }, 0.0f, 1.0f},
      {"no scene", [](WeightScene& s) { s.context->data.scene = nullptr; },
       [](WeightScene& s) { s.context->data.scene = s.scene; }, -1.0f, -1.0f},
      {"a base without object", [](WeightScene& s) { static_cast<Base*>(s.scene->base.first)->object = nullptr; },
       [](WeightScene& s) { static_cast<Base*>(s.scene->base.first)->object = s.anchor; }, -1.0f, -1.0f},
      {"collection len past its buffer", [](WeightScene& s) { s.entries->len = 1000; },
       [](WeightScene& s) { s.entries->len = 2; }, 0.0f, 1.0f},
      {"collection totallen 1", [](WeightScene& s) { s.entries->totallen = 1; },
       [](WeightScene& s) { s.entries->totallen = 2; }, 1.0f, -1.0f},
      {"collection an array", [](WeightScene& s) { s.entries->type = IDP_ARRAY; },
       [](WeightScene& s) { s.entries->type = IDP_IDPARRAY; }, -1.0f, -1.0f},
      {"anchor name an int", [](WeightScene& s) { s.anchorName->type = IDP_INT; },
       [](WeightScene& s) { s.anchorName->type = IDP_STRING; }, -1.0f, -1.0f},
      {"anchor name unterminated, len past its buffer",
       [](WeightScene& s) {
         s.anchorName->len = 1000;
         std::memset(s.anchorName->data.pointer, 'x', static_cast<size_t>(s.anchorName->totallen));
       },
       [](WeightScene& s) {
         s.anchorName->len = s.anchorName->totallen;
         std::memcpy(s.anchorName->data.pointer, "锚", 4);
       },
       -1.0f, -1.0f},
      {"entry name an int", [](WeightScene& s) { static_cast<IDProperty*>(s.entry(0)->data.group.first)->type = IDP_INT; },
       [](WeightScene& s) { static_cast<IDProperty*>(s.entry(0)->data.group.first)->type = IDP_STRING; }, 1.0f,
       -1.0f},
      {"object name unterminated",
       [](WeightScene& s) { std::memset(s.a->id.name + 2, 'A', sizeof s.a->id.name - 2); },
       [](WeightScene& s) { std::memcpy(s.a->id.name, "OBA", 4); }, 1.0f, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ΔΔ计算V距离权重: ") + c.what);
    WeightScene s;
    c.corrupt(s);
    s.run();
    c.restore(s);
    EXPECT_EQ(s.weight(0), c.weightA);
    EXPECT_EQ(s.weight(1), c.weightB);
  }
}

}  // namespace

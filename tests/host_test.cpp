// Shape-key and mesh accessors on fixture meshes and curves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kovra/host.h"
#include "host/lists.h"
#include "support/console_capture.h"
#include "support/gbk.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::ConsoleCapture;
using kovra::test::HostFixture;
using kovra::test::utf8ToGbk;

namespace {

// A unit square at z = 0: four positions, one polygon over corners 0-1-2-3, and the four vertex
// pairs of its sides, the last pair closing the ring from 3 back to 0.
HostFixture::MeshLayout quad() {
  return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}};
}

// The corners of quad() in the same order, flattened to three floats per vertex, so element 3 * i
// + 2 holds dz for each vertex i.
std::vector<float> shifted(float dz) {
  return {0, 0, dz, 1, 0, dz, 1, 1, dz, 0, 1, dz};
}

// A quad mesh object with blocks "Basis" (the mesh positions), "Up" (+1 in z), "Down" (-1).
struct KeyedQuad {
  // Members initialize in declaration order: host must come first because the others are built
  // through it, and the order of the addKeyBlock calls gives the blocks their indices 0, 1 and 2.
  HostFixture host;
  Object* object = host.meshObject("Quad", quad());
  KeyBlock* basis = host.addKeyBlock(object, "Basis", shifted(0));
  KeyBlock* up = host.addKeyBlock(object, "Up", shifted(1));
  KeyBlock* down = host.addKeyBlock(object, "Down", shifted(-1));
  Mesh* mesh() { return static_cast<Mesh*>(object->data); }
};

TEST(HostFindLink, WalksFromFirstAlongNext) {
  HostFixture host;
  Object* o = host.meshObject("One", quad());
  KeyBlock* only = host.addKeyBlock(o, "Basis", shifted(0));
  ListBase* list = lbΔ返回KB的ListBaseLIB(o);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(kbΔBLI_findlink(list, 0), only);
  EXPECT_EQ(kbΔBLI_findlink(list, 1), nullptr);
  EXPECT_EQ(kbΔBLI_findlink(list, -1), nullptr);
  ListBase empty{};
  EXPECT_EQ(kbΔBLI_findlink(&empty, 0), nullptr);
}

// A list whose `next` pointers loop (a damaged file) still ends: walks stop on the loop.
TEST(HostLists, CyclicListsEnd) {
  // kbΔBLI_findlink receives the bare list and learns no element type, so this type consists of
  // just the links, with next first.
  struct Element {
    Element* next;
    Element* prev;
  };
  // The last element links back to the first (all five form the ring), to the second, or to the
  // fourth, which leaves a ring of two behind a lead-in of three.
  for (int loopStart : {0, 1, 3}) {
    Element elements[5] = {};
    for (int i = 0; i < 4; ++i) elements[i].next = &elements[i + 1];
    elements[4].next = &elements[loopStart];
    ListBase list{&elements[0], &elements[4]};
    SCOPED_TRACE(loopStart);
    // Index 4 is the last distinct element and must still be found. A walk that kept circling
    // would return some element for 1000000 instead of null.
    EXPECT_EQ(kbΔBLI_findlink(&list, 4), &elements[4]);
    EXPECT_EQ(kbΔBLI_findlink(&list, 1000000), nullptr);
    int seen = 0;
    for (Element* e : host::linksOf<Element>(&list)) {
      (void)e;
      // The fatal assertion leaves the test at the twentieth visit, so an endless walk shows as a
      // failure and not as a hang.
      ASSERT_LT(++seen, 20);
    }
    // A lower bound only: all five elements must be visited, but the walk may repeat a few before
    // it notices the ring.
    EXPECT_GE(seen, 5);
  }
}

TEST(HostKeyBlock, IndexConvention) {
  KeyedQuad q;
  // Zero and up count along the list, -2 names the reference block, and the other negative indices
  // name none.
  struct Case {
    int32_t index;
    KeyBlock* expected;
  } cases[] = {{0, q.basis}, {1, q.up}, {2, q.down}, {3, nullptr}, {-1, nullptr}, {-3, nullptr}, {-2, q.basis}};
  ConsoleCapture console;
  for (const Case& c : cases) EXPECT_EQ(kbΔ返回指定KeyBlockLIB(q.object, c.index), c.expected) << c.index;
  EXPECT_EQ(console.out(), "") << "a mesh object never prints";
}

TEST(HostKeyBlock, ReferenceBlockNeedNotBeFirst) {
  KeyedQuad q;
  // Only refkey moves; the list order stays, so an answer of basis here would mean that -2 was
  // read as the first block.
  static_cast<Mesh*>(q.object->data)->key->refkey = q.up;
  EXPECT_EQ(kbΔ返回指定KeyBlockLIB(q.object, -2), q.up);
}

TEST(HostKeyBlock, CurveObjectsHaveBlocks) {
  HostFixture host;
  Object* curve = host.curveObject("Path");
  EXPECT_EQ(kbΔ返回指定KeyBlockLIB(curve, 0), nullptr) << "no shape keys yet";
  EXPECT_EQ(kbΔ返回指定KeyBlockLIB(curve, -2), nullptr);
  KeyBlock* basis = host.addKeyBlock(curve, "Basis", {1, 2, 3, 0}, 4);
  EXPECT_EQ(kbΔ返回指定KeyBlockLIB(curve, 0), basis);
  EXPECT_EQ(kbΔ返回指定KeyBlockLIB(curve, -2), basis);
  // The export hands out the address of the list inside the curve's Key, not a copy of it.
  EXPECT_EQ(lbΔ返回KB的ListBaseLIB(curve), &static_cast<Curve*>(curve->data)->key->block);
}

TEST(HostKeyBlock, OtherObjectTypesPrintTheirType) {
  HostFixture host;
  Object* empty = host.object("OBEmpty", OB_EMPTY);
  Object* lamp = host.object("OBLamp", 10);
  // The type is reported only for indices that need a lookup, -2 and those from 0 up; -1 and -7
  // return null silently. The number printed is the object's type.
  struct Case {
    Object* object;
    int32_t index;
    const char* expected;
  } cases[] = {
      {empty, -2, "error type   0 \n"}, {empty, -1, ""},  {empty, 0, "error type   0 \n"},
      {empty, -7, ""},                  {lamp, 2, "error type   10 \n"},
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    EXPECT_EQ(kbΔ返回指定KeyBlockLIB(c.object, c.index), nullptr);
    EXPECT_EQ(console.out(), c.expected) << "index " << c.index;
  }
  ConsoleCapture console;
  EXPECT_EQ(lbΔ返回KB的ListBaseLIB(lamp), nullptr);
  EXPECT_EQ(console.out(), "error type   10 \n");
}

TEST(HostKeyBlock, NullObjectGivesNull) { EXPECT_EQ(kbΔ返回指定KeyBlockLIB(nullptr, 0), nullptr); }

TEST(HostMesh, VertexCount) {
  KeyedQuad q;
  EXPECT_EQ(iΔ返回网点数LIB(q.object), 4);
}

TEST(HostMesh, SelectionHistoryLooksAtTheNewestEntryOnly) {
  HostFixture host;
  Object* o = host.meshObject("Sel", quad());
  Mesh* me = static_cast<Mesh*>(o->data);
  EXPECT_EQ(iΔΔBKE_mesh_mselect_active_get(me, ME_VSEL), -1) << "empty history";
  // The newest entry is the last one, edge 2. Asking for vertices gives -1 although vertex 3
  // stands earlier in the history.
  host.setSelectionHistory(me, {{0, ME_FSEL}, {3, ME_VSEL}, {2, ME_ESEL}});
  EXPECT_EQ(iΔΔBKE_mesh_mselect_active_get(me, ME_ESEL), 2);
  EXPECT_EQ(iΔΔBKE_mesh_mselect_active_get(me, ME_FSEL), -1) << "an earlier face entry does not count";
  EXPECT_EQ(iΔΔBKE_mesh_mselect_active_get(me, ME_VSEL), -1);
}

TEST(HostMesh, PolygonIndexIsAlwaysZero) { EXPECT_EQ(iΔΔrna_MeshPolygon_index_get(), 0); }

TEST(HostMesh, FirstPolygonCornersArePrinted) {
  HostFixture host;
  // The first polygon starts at vertex 3 so that its corners 3, 1, 2 differ from their loop
  // positions 0, 1, 2.
  Object* o = host.meshObject("Two", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}},
                                      {{3, 1, 2}, {1, 4, 2}}, {}});
  int32_t out[4] = {-9, -9, -9, -9};
  ConsoleCapture console;
  ΔΔrna_MeshPoly_vertices_get(o, out);
  EXPECT_EQ(console.outUtf8(), "面点ξ为=  3 \n面点ξ为=  1 \n面点ξ为=  2 \n");
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[2], 2);
  EXPECT_EQ(out[3], -9) << "only the first polygon's corners are written";
}

TEST(HostMesh, NoPolygonsWritesNothing) {
  HostFixture host;
  Object* o = host.meshObject("Points", {{{0, 0, 0}}, {}, {}});
  int32_t out[1] = {-9};
  ConsoleCapture console;
  ΔΔrna_MeshPoly_vertices_get(o, out);
  EXPECT_EQ(console.out(), "");
  EXPECT_EQ(out[0], -9);
}

TEST(HostShapeKey, SingleCoordinate) {
  KeyedQuad q;
  // Arguments are vertex, axis, object and block index: vertex 2 of "Up" is (1, 1, 1), so axis 0
  // reads 1.
  EXPECT_EQ(fΔΔ根据ξ返回SK位置(2, 0, q.object, 1), 1.0f);
  EXPECT_EQ(fΔΔ根据ξ返回SK位置(2, 2, q.object, 2), -1.0f);
  EXPECT_EQ(fΔΔ根据ξ返回SK位置(3, 1, q.object, -2), 1.0f);
  // -1.0f is also a valid coordinate, as the read from "Down" shows, so the message is what tells
  // a missing block apart.
  for (int32_t missing : {-1, 3}) {
    ConsoleCapture console;
    EXPECT_EQ(fΔΔ根据ξ返回SK位置(0, 0, q.object, missing), -1.0f);
    EXPECT_EQ(console.out(), utf8ToGbk("没有!o||!kbA\n"));
  }
  ConsoleCapture console;
  EXPECT_EQ(fΔΔ根据ξ返回SK位置(0, 0, nullptr, 0), -1.0f);
  EXPECT_EQ(console.outUtf8(), "没有!o||!kbA\n");
}

TEST(HostShapeKey, PositionsIntoSeparateDestinations) {
  KeyedQuad q;
  // Each row is wider than a position and zeroed, so a write past the third float would show in
  // dest[2][3].
  float dest[4][8] = {};
  float* out[4] = {dest[0], dest[1], dest[2], dest[3]};
  {
    ConsoleCapture console;
    ΔΔ根据点ξ返回网点coL(q.object, 1, out);
    EXPECT_EQ(console.outUtf8(), "返回kbA==  Up OBQuad\n");
  }
  EXPECT_EQ(dest[2][0], 1.0f);
  EXPECT_EQ(dest[2][1], 1.0f);
  EXPECT_EQ(dest[2][2], 1.0f);
  EXPECT_EQ(dest[2][3], 0.0f) << "only three floats per destination";

  q.mesh()->mvert[2].co[2] = 7.0f;
  ConsoleCapture console;
  ΔΔ根据点ξ返回网点coL(q.object, 5, out);  // past the last block: the mesh's own positions
  EXPECT_EQ(console.outUtf8(), "返回kbA==   OBQuad\n") << "empty block name without a block";
  EXPECT_EQ(dest[2][2], 7.0f);
}

TEST(HostShapeKey, PositionsIntoFlatArray) {
  KeyedQuad q;
  // Vertex 1 now has z 5 in the mesh, 0 in "Basis", 1 in "Up" and -1 in "Down", so out[5] (3 * 1 +
  // 2) tells which source was read. Indices -1 and 9 both end at the mesh.
  q.mesh()->mvert[1].co[2] = 5.0f;  // the mesh differs from the basis block
  struct Case {
    int32_t index;
    float z1;
  } cases[] = {{-1, 5.0f}, {-2, 0.0f}, {1, 1.0f}, {2, -1.0f}, {9, 5.0f}};
  for (const Case& c : cases) {
    float out[13];
    std::fill(std::begin(out), std::end(out), -9.0f);
    ConsoleCapture console;
    Δ根据SKξ返回网点coLIB(q.object, c.index, out);
    // The name printed is the mesh's, not the object's, and it appears whether or not a block is
    // found.
    EXPECT_EQ(console.outUtf8(), "id名= MEQuad\n") << c.index;
    EXPECT_EQ(out[3], 1.0f);
    EXPECT_EQ(out[5], c.z1) << c.index;
    EXPECT_EQ(out[12], -9.0f) << "3 x totvert floats only";
  }
}

TEST(HostShapeKey, ShortBlockFallsBackToTheMeshPastItsElements) {
  // A block recorded for a mesh that has since grown: its data holds totelem elements only.
  KeyedQuad q;
  // Only the count shrinks; the data still has four rows. Vertex 3 would read z 1 from the block,
  // so 9 proves that totelem was respected.
  q.up->totelem = 2;
  q.mesh()->mvert[3].co[2] = 9.0f;
  float flat[12];
  float separate[4][3];
  float* out[4] = {separate[0], separate[1], separate[2], separate[3]};
  ConsoleCapture console;
  Δ根据SKξ返回网点coLIB(q.object, 1, flat);
  ΔΔ根据点ξ返回网点coL(q.object, 1, out);
  EXPECT_EQ(flat[2], 1.0f) << "vertex 0 from the block";
  EXPECT_EQ(flat[3 * 3 + 2], 9.0f) << "vertex 3 from the mesh";
  EXPECT_EQ(separate[1][2], 1.0f);
  EXPECT_EQ(separate[3][2], 9.0f);
}

TEST(HostShapeKey, FlatPositionsWithoutIndexMakeNoLookup) {
  HostFixture host;
  Object* o = host.meshObject("Quad", quad());
  // Only the type changes; data still points to the mesh, so the positions can be read.
  o->type = OB_EMPTY;  // a lookup would print the type message
  float out[12];
  ConsoleCapture console;
  Δ根据SKξ返回网点coLIB(o, -1, out);
  EXPECT_EQ(console.outUtf8(), "id名= MEQuad\n");
  EXPECT_EQ(out[6], 1.0f);
}

TEST(HostShapeKey, PrintsBlockCoordinatesInStorageOrder) {
  HostFixture host;
  Object* o = host.meshObject("Tri", {{{0, 0, 0}, {1, 0, 0}}, {}, {}});
  host.addKeyBlock(o, "Basis", {0.5f, -1, 2, 3, 4.25f, 5});
  ConsoleCapture console;
  ΔΔ打印SKco(o, 0);
  ΔΔ打印SKco(o, 1);  // no such block: nothing
  EXPECT_EQ(console.out(),
            "C__kb->data=0.500000\nC__kb->data=-1.000000\nC__kb->data=2.000000\n"
            "C__kb->data=3.000000\nC__kb->data=4.250000\nC__kb->data=5.000000\n");
}

// The flat copy (one copy of the rows the block holds, then the mesh's rows) against the
// form that decides per vertex: the block's element when it holds it, else the mesh's.
TEST(HostShapeKey, FlatPositionsMatchThePerVertexForm) {
  // No row from the block, part of them, exactly the mesh's four, and more than the mesh has. With
  // 7 the copy must stop at totvert, or it would write 21 floats into a buffer of 13.
  for (int32_t totelem : {0, 1, 3, 4, 7}) {
    HostFixture host;
    Object* o = host.meshObject("Quad", quad());
    Mesh* me = static_cast<Mesh*>(o->data);
    // Seven rows back the largest totelem, and values from 100 up cannot be confused with the
    // mesh's 0 and 1.
    std::vector<float> data(3 * 7);
    for (size_t i = 0; i < data.size(); ++i) data[i] = 100.0f + float(i);
    KeyBlock* block = host.addKeyBlock(o, "Key", data);
    block->totelem = totelem;
    std::vector<float> expected(13, -9.0f);
    // With totelem 3, vertex 2 takes 106, 107, 108 from the block and vertex 3 takes 0, 1, 0 from
    // the mesh. The thirteenth float keeps -9 in both buffers.
    for (int32_t i = 0; i < me->totvert; ++i)
      for (int c = 0; c < 3; ++c) expected[3 * i + c] = i < totelem ? data[3 * i + c] : me->mvert[i].co[c];
    std::vector<float> got(13, -9.0f);
    ConsoleCapture console;
    Δ根据SKξ返回网点coLIB(o, 0, got.data());
    console.stop();
    EXPECT_EQ(got, expected) << totelem;
  }
}

}  // namespace

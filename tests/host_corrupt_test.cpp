// The host accessors on records corrupted one field at a time, the way a damaged file or
// another add-on can leave them: every export ends, reads nothing past an array and gives
// its neutral answer. One table per kind of damage, naming each export that reads such a
// record (run under the asan preset too).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kovra/host.h"
#include "support/console_capture.h"
#include "support/gbk.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::ConsoleCapture;
using kovra::test::HostFixture;
using kovra::test::utf8ToGbk;

namespace {

// A quad mesh object with blocks "Basis" (z 0), "Up" (z 1) and "Down" (z -1); the mesh's
// own positions have z 5 so that every answer shows where it was read.
struct KeyedQuad {
  HostFixture host;
  Object* object;
  Mesh* mesh;
  KeyBlock* basis;
  KeyBlock* up;
  KeyBlock* down;

  KeyedQuad() {
    object = host.meshObject("Quad", {{{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}}, {{0, 1, 2, 3}}, {}});
    mesh = static_cast<Mesh*>(object->data);
    basis = host.addKeyBlock(object, "Basis", layer(0));
    up = host.addKeyBlock(object, "Up", layer(1));
    down = host.addKeyBlock(object, "Down", layer(-1));
  }
  static std::vector<float> layer(float z) { return {0, 0, z, 1, 0, z, 1, 1, z, 0, 1, z}; }
};

constexpr float kUntouched = -9.0f;

// What the position exports wrote: z of each of the four vertices (kUntouched where
// nothing was written), through the flat and the separate forms alike.
struct Written {
  std::vector<float> flat, separate;
};

Written positionsOf(Object* object, int32_t keyIndex) {
  float flat[12], separate[4][3];
  std::fill(flat, flat + 12, kUntouched);
  std::fill(&separate[0][0], &separate[0][0] + 12, kUntouched);
  float* out[4] = {separate[0], separate[1], separate[2], separate[3]};
  ConsoleCapture console;
  Δ根据SKξ返回网点coLIB(object, keyIndex, flat);
  ΔΔ根据点ξ返回网点coL(object, keyIndex, out);
  Written w;
  for (int i = 0; i < 4; ++i) w.flat.push_back(flat[3 * i + 2]), w.separate.push_back(separate[i][2]);
  return w;
}

std::vector<float> zs(float z) { return {z, z, z, z}; }

// ---- cyclic key-block lists ---------------------------------------------------------------

// Key.block whose last block links back to the first: an index past the blocks names none.
TEST(HostCorruptCyclicKeyBlocks, EveryWalkEnds) {
  struct Case {
    const char* exportName;
    std::function<void(KeyedQuad&)> check;
  } cases[] = {
      {"kbΔ返回指定KeyBlockLIB",
       [](KeyedQuad& q) {
         EXPECT_EQ(kbΔ返回指定KeyBlockLIB(q.object, 2), q.down);
         EXPECT_EQ(kbΔ返回指定KeyBlockLIB(q.object, 1000000), nullptr);
       }},
      {"kbΔBLI_findlink", [](KeyedQuad& q) { EXPECT_EQ(kbΔBLI_findlink(lbΔ返回KB的ListBaseLIB(q.object), INT_MAX), nullptr); }},
      {"fΔΔ根据ξ返回SK位置", [](KeyedQuad& q) { EXPECT_EQ(fΔΔ根据ξ返回SK位置(0, 2, q.object, 50), -1.0f); }},
      {"Δ根据SKξ返回网点coLIB / ΔΔ根据点ξ返回网点coL",
       [](KeyedQuad& q) {
         const Written w = positionsOf(q.object, 50);
         EXPECT_EQ(w.flat, zs(5));
         EXPECT_EQ(w.separate, zs(5));
       }},
      {"ΔΔ打印SKco",
       [](KeyedQuad& q) {
         ConsoleCapture console;
         ΔΔ打印SKco(q.object, 50);
         EXPECT_EQ(console.out(), "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exportName);
    KeyedQuad q;
    q.down->next = q.basis;
    ConsoleCapture console;
    c.check(q);
  }
}

// ---- null sub-records ---------------------------------------------------------------------

TEST(HostCorruptNullRecords, NeutralAnswers) {
  enum Damage { kNullData, kNullVertices, kNullKeyData, kNullPolygons, kNullLoops, kNullSelection };
  struct Case {
    const char* exportName;
    Damage damage;
    std::function<void(KeyedQuad&)> check;
  } cases[] = {
      {"iΔ返回网点数LIB", kNullData, [](KeyedQuad& q) { EXPECT_EQ(iΔ返回网点数LIB(q.object), 0); }},
      {"kbΔ返回指定KeyBlockLIB", kNullData,
       [](KeyedQuad& q) {
         EXPECT_EQ(kbΔ返回指定KeyBlockLIB(q.object, -2), nullptr);
         EXPECT_EQ(kbΔ返回指定KeyBlockLIB(q.object, 0), nullptr);
       }},
      {"lbΔ返回KB的ListBaseLIB", kNullData, [](KeyedQuad& q) { EXPECT_EQ(lbΔ返回KB的ListBaseLIB(q.object), nullptr); }},
      {"fΔΔ根据ξ返回SK位置", kNullData, [](KeyedQuad& q) { EXPECT_EQ(fΔΔ根据ξ返回SK位置(0, 2, q.object, 1), -1.0f); }},
      {"fΔΔ根据ξ返回SK位置", kNullKeyData, [](KeyedQuad& q) { EXPECT_EQ(fΔΔ根据ξ返回SK位置(0, 2, q.object, 1), -1.0f); }},
      {"Δ根据SKξ返回网点coLIB / ΔΔ根据点ξ返回网点coL", kNullData,
       [](KeyedQuad& q) {
         const Written w = positionsOf(q.object, 1);
         EXPECT_EQ(w.flat, zs(kUntouched));
         EXPECT_EQ(w.separate, zs(kUntouched));
       }},
      {"Δ根据SKξ返回网点coLIB / ΔΔ根据点ξ返回网点coL", kNullVertices,
       [](KeyedQuad& q) {
         const Written fromBlock = positionsOf(q.object, 1);
         EXPECT_EQ(fromBlock.flat, zs(1)) << "the block still holds every vertex";
         EXPECT_EQ(fromBlock.separate, zs(1));
         const Written fromMesh = positionsOf(q.object, -1);
         EXPECT_EQ(fromMesh.flat, zs(kUntouched));
         EXPECT_EQ(fromMesh.separate, zs(kUntouched));
       }},
      {"Δ根据SKξ返回网点coLIB / ΔΔ根据点ξ返回网点coL", kNullKeyData,
       [](KeyedQuad& q) {
         const Written w = positionsOf(q.object, 1);
         EXPECT_EQ(w.flat, zs(5)) << "a block without data holds no vertex";
         EXPECT_EQ(w.separate, zs(5));
       }},
      {"ΔΔ打印SKco", kNullKeyData,
       [](KeyedQuad& q) {
         ConsoleCapture console;
         ΔΔ打印SKco(q.object, 1);
         EXPECT_EQ(console.out(), "");
       }},
      {"ΔΔrna_MeshPoly_vertices_get", kNullData, nullptr},
      {"ΔΔrna_MeshPoly_vertices_get", kNullPolygons, nullptr},
      {"ΔΔrna_MeshPoly_vertices_get", kNullLoops, nullptr},
      {"iΔΔBKE_mesh_mselect_active_get", kNullSelection,
       [](KeyedQuad& q) { EXPECT_EQ(iΔΔBKE_mesh_mselect_active_get(q.mesh, ME_VSEL), -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exportName) + " damage " + std::to_string(c.damage));
    KeyedQuad q;
    switch (c.damage) {
      case kNullData: q.object->data = nullptr; break;
      case kNullVertices: q.mesh->mvert = nullptr; break;
      case kNullKeyData: q.up->data = nullptr; break;
      case kNullPolygons: q.mesh->mpoly = nullptr; break;
      case kNullLoops: q.mesh->mloop = nullptr; break;
      case kNullSelection: q.mesh->totselect = 2, q.mesh->mselect = nullptr; break;
    }
    ConsoleCapture console;
    if (c.check) {
      c.check(q);
      continue;
    }
    int32_t out[4] = {-9, -9, -9, -9};
    ΔΔrna_MeshPoly_vertices_get(q.object, out);
    EXPECT_EQ(console.out(), "");
    EXPECT_EQ(std::vector<int32_t>(out, out + 4), std::vector<int32_t>(4, -9));
  }
}

// Vertex and axis of the single-coordinate read are the caller's to keep inside the block;
// outside it the read takes the missing path instead of reading past the block.
TEST(HostCorruptNullRecords, CoordinateOutsideTheBlockIsMissing) {
  KeyedQuad q;
  q.up->totelem = 2;  // a block shorter than the mesh
  struct Case {
    int32_t vertex, axis;
  } cases[] = {{2, 0}, {-1, 0}, {INT_MAX, 2}, {0, 3}, {0, -1}, {1, INT_MIN}};
  for (const Case& c : cases) {
    ConsoleCapture console;
    EXPECT_EQ(fΔΔ根据ξ返回SK位置(c.vertex, c.axis, q.object, 1), -1.0f) << c.vertex << " " << c.axis;
    EXPECT_EQ(console.out(), utf8ToGbk("没有!o||!kbA\n"));
  }
  EXPECT_EQ(fΔΔ根据ξ返回SK位置(1, 2, q.object, 1), 1.0f);
}

// ---- face loop ranges ---------------------------------------------------------------------

// The first polygon's corners are handed out only when its loop range lies inside
// Mesh.mloop (Mesh.totloop loops) and every corner names a vertex of the mesh.
TEST(HostCorruptFaceRanges, FirstPolygonVerticesWritesNothing) {
  struct Case {
    const char* name;
    int32_t loopstart, totloop, meshLoops;
    uint32_t firstCorner;
  } cases[] = {
      {"negative loopstart", -1, 4, 4, 0},
      {"most negative loopstart", INT_MIN, 4, 4, 0},
      {"loopstart + totloop overflows", INT_MAX, 4, 4, 0},
      {"loopstart past the loops", 4, 1, 4, 0},
      {"range ends past the loops", 1, 4, 4, 0},
      {"negative totloop", 0, -1, 4, 0},
      {"huge totloop", 0, INT_MAX, 4, 0},
      {"Mesh.totloop short of the range", 0, 4, 3, 0},
      {"negative Mesh.totloop", 0, 4, -4, 0},
      {"corner at totvert", 0, 4, 4, 4},
      {"corner far past totvert", 0, 4, 4, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    KeyedQuad q;
    q.mesh->mpoly[0] = {c.loopstart, c.totloop, 0, {}};
    q.mesh->totloop = c.meshLoops;
    q.mesh->mloop[0].v = c.firstCorner;
    int32_t out[4] = {-9, -9, -9, -9};
    ConsoleCapture console;
    ΔΔrna_MeshPoly_vertices_get(q.object, out);
    EXPECT_EQ(console.out(), "") << c.name;
    EXPECT_EQ(std::vector<int32_t>(out, out + 4), std::vector<int32_t>(4, -9)) << c.name;
  }
}

// ---- fixed-width names --------------------------------------------------------------------

// Names that fill their whole field without a terminator print as exactly the field's
// bytes: KeyBlock.name 64, ID.name 66. The bytes after ID.name are set so that a read past
// the field would show.
TEST(HostCorruptNames, PrintedWithinTheirFields) {
  KeyedQuad q;
  std::memset(q.up->name, 'K', sizeof q.up->name);
  for (ID* id : {&q.object->id, &q.mesh->id}) {
    std::memset(id->name, id == &q.object->id ? 'O' : 'M', sizeof id->name);
    std::memset(reinterpret_cast<char*>(id) + offsetof(ID, name) + sizeof id->name, 'X', 8);
  }
  const std::string block(64, 'K'), object(66, 'O'), mesh(66, 'M');
  struct Case {
    const char* exportName;
    std::function<void()> call;
    std::string expected;
  } cases[] = {
      {"ΔΔ根据点ξ返回网点coL",
       [&q] {
         float d[4][3];
         float* out[4] = {d[0], d[1], d[2], d[3]};
         ΔΔ根据点ξ返回网点coL(q.object, 1, out);
       },
       utf8ToGbk("返回kbA==  ") + block + " " + object + "\n"},
      {"Δ根据SKξ返回网点coLIB",
       [&q] {
         float out[12];
         Δ根据SKξ返回网点coLIB(q.object, 1, out);
       },
       utf8ToGbk("id名= ") + mesh + "\n"},
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    c.call();
    EXPECT_EQ(console.out(), c.expected) << c.exportName;
  }
}

}  // namespace

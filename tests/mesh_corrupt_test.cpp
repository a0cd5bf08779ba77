// The mesh exports on meshes corrupted one field at a time, the way a damaged file or
// another add-on can leave them: every export reads nothing past an array, gives the
// damaged face (or the damaged mesh) its neutral answer and every other face the answer of
// the intact mesh. One table per kind of damage, naming each export that reads such a
// record (run under the asan preset too).
#include <gtest/gtest.h>


#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kovra/mesh.h"
#include "support/allocation_failure.h"
#include "support/compare.h"
#include "support/console_capture.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::ConsoleCapture;
using kovra::test::FailAllocationsFrom;
using kovra::test::HostFixture;
using kovra::test::sameBits;
using kovra::test::show;

namespace {

using Floats = std::vector<float>;
using PerFace = std::vector<Floats>;

constexpr int kFaces = 9;  // two groups of four faces and one more

Mesh* meshOf(Object* o) { return static_cast<Mesh*>(o->data); }
Floats xyz(const v& a) { return {a.x, a.y, a.z}; }

// A strip of kFaces quads over a little relief, with its edges and a basis key block.
Object* strip(HostFixture& host) {
  HostFixture::MeshLayout layout;
  for (int x = 0; x <= kFaces; ++x)
    for (int y = 0; y < 2; ++y) layout.positions.push_back({float(x), float(y), 0.1f * float((x * 7 + y * 3) % 5)});
  for (uint32_t f = 0; f < kFaces; ++f) {
    const uint32_t a = 2 * f;
    layout.polygons.push_back({a, a + 2, a + 3, a + 1});
    layout.edges.push_back({a, a + 2});
    layout.edges.push_back({a, a + 1});
  }
  Object* o = host.meshObject("Strip", layout);
  std::vector<float> key;
  for (const auto& p : layout.positions) key.insert(key.end(), {p[0], p[1], p[2] + 1.0f});
  host.addKeyBlock(o, "Basis", key);
  return o;
}

// ---- per-face readings of every export that reads a face's corners -----------------------

struct FaceExport {
  const char* name;
  std::function<PerFace(Object*)> read;  // one answer per face
  Floats neutral;                        // the damaged face's answer
  bool readsPositions;                   // a corner naming no vertex makes the face unreadable
};

PerFace bulkFaces(Object* o, bool world, int32_t keyIndex) {
  Floats c(3 * kFaces, -7.0f), n(3 * kFaces, -7.0f);
  ConsoleCapture console;
  ΔΔΔ收集面位法(o, false, world, keyIndex, c.data(), n.data());
  PerFace out;
  for (int f = 0; f < kFaces; ++f) out.push_back({c[3 * f], c[3 * f + 1], c[3 * f + 2], n[3 * f], n[3 * f + 1], n[3 * f + 2]});
  return out;
}

const FaceExport kFaceExports[] = {
    {"vΔ求面位LIB",
     [](Object* o) {
       PerFace out;
       Mesh* me = meshOf(o);
       for (int f = 0; f < kFaces; ++f) out.push_back(xyz(vΔ求面位LIB(me, me->mvert, me->mloop, &me->mpoly[f])));
       return out;
     },
     {0, 0, 0}, true},
    {"Δ求面法线LIB",
     [](Object* o) {
       PerFace out;
       Mesh* me = meshOf(o);
       for (int f = 0; f < kFaces; ++f) {
         Floats n(3, -7.0f);
         Δ求面法线LIB(me, me->mvert, &me->mpoly[f], n.data());
         out.push_back(n);
       }
       return out;
     },
     {0, 0, 1}, true},
    {"vΔΔ求面x方向",
     [](Object* o) {
       PerFace out;
       Mesh* me = meshOf(o);
       for (int f = 0; f < kFaces; ++f) out.push_back(xyz(vΔΔ求面x方向(me, me->mvert, &me->mpoly[f])));
       return out;
     },
     {0, 0, 0}, true},
    {"vΔ寻找不平行Г",  // an unreadable face has the normal (0, 0, 1)
     [](Object* o) {
       PerFace out;
       Mesh* me = meshOf(o);
       float points[6] = {0, 0, 0, 1, 0, 0};
       for (int f = 0; f < kFaces; ++f) out.push_back(xyz(vΔ寻找不平行Г(me, me->mvert, &me->mpoly[f], points, nullptr, 2, 0)));
       return out;
     },
     {0, 1, 0}, true},
    {"RepairFrontBackLinesCrossF",
     [](Object* o) {
       PerFace out;
       float points[6] = {0, 0, 0, 1, 0, 0};
       for (int32_t f = 0; f < kFaces; ++f) {
         int32_t faces[2] = {f, f};
         float previous[3] = {0, 0, 0};
         v side;
         RepairFrontBackLinesCrossF(o, 0, 2, points, faces, false, previous, &side);
         out.push_back(xyz(side));
       }
       return out;
     },
     {0, 1, 0}, true},
    {"ΔΔΔ收集面位法 (faces)", [](Object* o) { return bulkFaces(o, false, -1); }, {0, 0, 0, 0, 0, 1}, true},
    {"ΔΔΔ收集面位法 (faces, world)",
     [](Object* o) {
       for (int i = 0; i < 16; ++i) o->obmat[i / 4][i % 4] = float(i % 5) - 1.5f;
       return bulkFaces(o, true, -1);
     },
     {0.5f, 1.5f, 2.5f, 1.5f, 2.5f, -1.5f}, true},  // row 3, and row 2 of the matrix
    {"ΔΔΔ收集面位法 (faces, shape key)", [](Object* o) { return bulkFaces(o, false, 0); }, {0, 0, 0, 0, 0, 1}, true},
    {"GetShortestFacesF",  // a point at a face's intact centre finds that face only
     [](Object* o) {
       PerFace out;
       for (int f = 0; f < kFaces; ++f) {
         float point[3] = {float(f) + 0.5f, 0.5f, 0.0f};
         int32_t face = -7;
         const bool failed = GetShortestFacesF(o, nullptr, nullptr, point, 1, 0.6f, &face);
         out.push_back({failed ? -1.0f : float(face)});
       }
       return out;
     },
     {-1}, true},
    {"Δ收集面点ξLIB",
     [](Object* o) {
       std::vector<Vi> faces;
       Δ收集面点ξLIB(o, faces);
       PerFace out;
       for (const Vi& face : faces) out.push_back(Floats(face.begin(), face.end()));
       return out;
     },
     {}, false},
    {"ΔΔ收集连点点面LIB",  // the vertices whose ViFace lists the face
     [](Object* o) {
       std::vector<VertexLinks> links;
       ConsoleCapture console;
       ΔΔ收集连点点面LIB(o, links);
       PerFace out(kFaces);
       for (size_t vertex = 0; vertex < links.size(); ++vertex)
         for (int32_t f : links[vertex].ViFace) out[size_t(f)].push_back(float(vertex));
       return out;
     },
     {}, false},
};

void expectOnlyFaceDamaged(const FaceExport& e, const PerFace& intact, const PerFace& damaged, int face,
                           const std::string& what) {
  ASSERT_EQ(damaged.size(), intact.size()) << e.name << ": " << what;
  for (int f = 0; f < int(intact.size()); ++f) {
    const Floats& expected = f == face ? e.neutral : intact[size_t(f)];
    EXPECT_TRUE(sameBits(damaged[size_t(f)], expected))
        << e.name << ": " << what << ", face " << f << ": " << show(damaged[size_t(f)]) << " expected "
        << show(expected);
  }
}

// ---- face loop ranges ---------------------------------------------------------------------

// A face is read only when its loop range lies inside Mesh.mloop (Mesh.totloop loops) and,
// for the exports that read positions, every corner names a vertex of the position source.
TEST(MeshCorruptFaceRanges, DamagedFaceGetsTheNeutralAnswer) {
  struct Damage {
    const char* name;
    int face;
    int32_t loopstart, totloop;  // INT_MIN: leave as it is
    int32_t meshLoops;           // INT_MIN: leave as it is
    uint32_t firstCorner;        // 0: leave as it is
  } damages[] = {
      {"negative loopstart", 5, -1, INT_MIN, INT_MIN, 0},
      {"most negative loopstart", 5, INT_MIN + 1, INT_MIN, INT_MIN, 0},
      {"loopstart + totloop overflows", 5, INT_MAX, INT_MIN, INT_MIN, 0},
      {"loopstart at the end of the loops", 5, 4 * kFaces, INT_MIN, INT_MIN, 0},
      {"range ends past the loops", 5, 4 * kFaces - 2, INT_MIN, INT_MIN, 0},
      {"negative totloop", 5, INT_MIN, -1, INT_MIN, 0},
      {"huge totloop", 5, INT_MIN, INT_MAX, INT_MIN, 0},
      {"Mesh.totloop short of the last face", kFaces - 1, INT_MIN, INT_MIN, 4 * kFaces - 1, 0},
      {"corner at totvert", 2, INT_MIN, INT_MIN, INT_MIN, 2 * kFaces + 2},
      {"corner far past totvert", 2, INT_MIN, INT_MIN, INT_MIN, 0xFFFFFFFFu},
      {"corner at 2^31", 6, INT_MIN, INT_MIN, INT_MIN, 0x80000000u},
  };
  for (const FaceExport& e : kFaceExports) {
    HostFixture intactHost;
    const PerFace intact = e.read(strip(intactHost));
    for (const Damage& d : damages) {
      if (d.firstCorner != 0 && !e.readsPositions) continue;
      HostFixture host;
      Object* o = strip(host);
      Mesh* me = meshOf(o);
      MPoly& poly = me->mpoly[d.face];
      if (d.loopstart != INT_MIN) poly.loopstart = d.loopstart;
      if (d.totloop != INT_MIN) poly.totloop = d.totloop;
      if (d.meshLoops != INT_MIN) me->totloop = d.meshLoops;
      if (d.firstCorner != 0) me->mloop[poly.loopstart].v = d.firstCorner;
      expectOnlyFaceDamaged(e, intact, e.read(o), d.face, d.name);
    }
  }
}

// A caller that fills in the fields of Mesh except totloop has no readable face: every face
// export gives every face its neutral answer, and the fan one triangle of zeros per face.
// Only the face centre without a mesh trusts the loop array as it is given.
TEST(MeshCorruptFaceRanges, MeshTotloopLeftZero) {
  for (const FaceExport& e : kFaceExports) {
    HostFixture host;
    Object* o = strip(host);
    meshOf(o)->totloop = 0;
    const PerFace got = e.read(o);
    ASSERT_EQ(got.size(), size_t(kFaces)) << e.name;
    for (int f = 0; f < kFaces; ++f)
      EXPECT_TRUE(sameBits(got[size_t(f)], e.neutral)) << e.name << ", face " << f << ": " << show(got[size_t(f)]);
  }
  HostFixture host;
  Object* o = strip(host);
  Mesh* me = meshOf(o);
  const v intact = vΔ求面位LIB(me, me->mvert, me->mloop, &me->mpoly[3]);
  me->totloop = 0;
  EXPECT_EQ(iΔ收集三角面点ξLIB(o), kFaces);
  EXPECT_EQ(VΔΔ得V三角面序Vi面点ξtempLIBGLIB(), std::vector<Vi>(kFaces, Vi{0, 0, 0}));
  EXPECT_TRUE(sameBits(vΔ求面位LIB(nullptr, me->mvert, me->mloop, &me->mpoly[3]), intact));
  EXPECT_EQ(intact.x, 3.5f) << "the intact centre is no neutral answer";
}

// Faces whose loop range is unreadable have no corners: one triangle of zeros each in the
// fan; corners naming no vertex are copied (the readers check them).
TEST(MeshCorruptFaceRanges, FanOfADamagedFace) {
  HostFixture host;
  Object* o = strip(host);
  Mesh* me = meshOf(o);
  me->mpoly[1].loopstart = INT_MAX;
  me->mpoly[3].totloop = -2;
  me->mloop[me->mpoly[4].loopstart].v = 0xFFFFFFFFu;
  std::vector<Vi> expected;
  for (int f = 0; f < kFaces; ++f) {
    if (f == 1 || f == 3) {
      expected.push_back({0, 0, 0});
      continue;
    }
    const MLoop* w = me->mloop + me->mpoly[f].loopstart;
    expected.push_back({int(w[0].v), int(w[1].v), int(w[2].v)});
    expected.push_back({int(w[0].v), int(w[2].v), int(w[3].v)});
  }
  ASSERT_EQ(iΔ收集三角面点ξLIB(o), int32_t(expected.size()));
  EXPECT_EQ(VΔΔ得V三角面序Vi面点ξtempLIBGLIB(), expected);

  // Triangle mode reads what the list names: a triangle naming no vertex is neutral.
  Floats c(3 * expected.size()), n(c.size());
  ΔΔΔ收集面位法(o, true, false, -1, c.data(), n.data());
  const size_t bad = 2 + 1 + 2 + 1;  // faces 0, 1, 2, 3 give 2, 1, 2, 1 triangles
  EXPECT_TRUE(sameBits(Floats{c[3 * bad], c[3 * bad + 1], c[3 * bad + 2], n[3 * bad], n[3 * bad + 1], n[3 * bad + 2]},
                       {0, 0, 0, 0, 0, 1}));
  EXPECT_TRUE(sameBits(Floats{c[6], c[7], c[8]}, {0, 0, 0})) << "face 1's triangle of zeros: vertex 0 (the origin) three times";
}

// ---- null sub-records ---------------------------------------------------------------------

TEST(MeshCorruptNullRecords, NeutralAnswers) {
  struct Damage {
    const char* name;
    std::function<void(Object*)> apply;
    bool polygonsRemain;  // the per-polygon exports can still be handed a polygon
  } damages[] = {
      {"null Mesh.mvert", [](Object* o) { meshOf(o)->mvert = nullptr; }, true},
      {"null Mesh.mloop", [](Object* o) { meshOf(o)->mloop = nullptr; }, true},
      {"null Mesh.mpoly", [](Object* o) { meshOf(o)->mpoly = nullptr; }, false},
      {"null Object.data", [](Object* o) { o->data = nullptr; }, false},
  };
  for (const FaceExport& e : kFaceExports) {
    for (const Damage& d : damages) {
      const bool perPolygon = std::string(e.name).rfind("vΔ", 0) == 0 || std::string(e.name).rfind("Δ求", 0) == 0;
      if (perPolygon && !d.polygonsRemain) continue;  // those take the polygon from the caller
      const bool indicesOnly = !e.readsPositions;
      const bool fromKey = std::string(e.name).find("shape key") != std::string::npos;
      // Those read no vertex positions.
      if ((indicesOnly || fromKey) && std::string(d.name) == "null Mesh.mvert") continue;
      HostFixture host;
      Object* o = strip(host);
      d.apply(o);
      const PerFace got = e.read(o);
      SCOPED_TRACE(std::string(e.name) + ": " + d.name);
      const bool noFaces = !d.polygonsRemain;
      if (noFaces && std::string(e.name).rfind("ΔΔΔ", 0) == 0) {
        // Nothing is written for a mesh without faces.
        for (const Floats& face : got) EXPECT_TRUE(sameBits(face, {-7, -7, -7, -7, -7, -7}));
        continue;
      }
      if (noFaces && std::string(e.name) == "RepairFrontBackLinesCrossF") {
        for (const Floats& face : got) EXPECT_TRUE(sameBits(face, {0, 0, 0})) << "no face: no direction";
        continue;
      }
      if (noFaces && std::string(e.name) == "Δ收集面点ξLIB") {
        EXPECT_TRUE(got.empty());
        continue;
      }
      for (int f = 0; f < int(got.size()); ++f) EXPECT_TRUE(sameBits(got[size_t(f)], e.neutral)) << "face " << f;
    }
  }
}

TEST(MeshCorruptNullRecords, ConnectivityAndTheFan) {
  HostFixture host;
  Object* o = strip(host);
  meshOf(o)->medge = nullptr;
  std::vector<VertexLinks> links;
  ConsoleCapture console;
  ΔΔ收集连点点面LIB(o, links);
  ASSERT_EQ(links.size(), size_t(2 * kFaces + 2));
  for (const VertexLinks& l : links) EXPECT_TRUE(l.ViEdge.empty() && l.ViP3.empty());
  EXPECT_EQ(links[0].ViFace, Vi{0}) << "faces still count";

  o->data = nullptr;
  links.assign(3, VertexLinks{});
  ΔΔ收集连点点面LIB(o, links);
  EXPECT_TRUE(links.empty());
  EXPECT_EQ(iΔ收集三角面点ξLIB(o), 0);
}

// A key block without data is no block: the mesh's own positions are used.
TEST(MeshCorruptNullRecords, KeyBlockWithoutData) {
  HostFixture host;
  Object* o = strip(host);
  const PerFace fromMesh = bulkFaces(o, false, -1);
  meshOf(o)->key->refkey->data = nullptr;
  const PerFace got = bulkFaces(o, false, 0);
  for (int f = 0; f < kFaces; ++f) EXPECT_TRUE(sameBits(got[size_t(f)], fromMesh[size_t(f)])) << f;
}

// ---- cyclic key-block lists ---------------------------------------------------------------

TEST(MeshCorruptCyclicKeyBlocks, PositionSourceLookupEnds) {
  HostFixture host;
  Object* o = strip(host);
  KeyBlock* second = host.addKeyBlock(o, "Second", std::vector<float>(6 * (kFaces + 1), 2.0f));
  second->next = meshOf(o)->key->refkey;  // Second -> Basis -> Second ...
  const PerFace fromMesh = bulkFaces(o, false, -1);
  const PerFace got = bulkFaces(o, false, 40);
  for (int f = 0; f < kFaces; ++f) EXPECT_TRUE(sameBits(got[size_t(f)], fromMesh[size_t(f)])) << f;
}

// ---- allocation failure -------------------------------------------------------------------

// Tables sized by the mesh's counts cannot be allocated: each export gives its neutral
// answer instead of ending the process.
TEST(MeshCorruptAllocationFailure, TablesSizedByTheMeshGiveTheNeutralAnswer) {
  HostFixture host;
  const int side = 700;  // 490 000 quads
  HostFixture::MeshLayout layout;
  for (int y = 0; y <= side; ++y)
    for (int x = 0; x <= side; ++x) layout.positions.push_back({float(x), float(y), 0});
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const uint32_t a = uint32_t(y * (side + 1) + x);
      layout.polygons.push_back({a, a + 1, a + 2 + uint32_t(side), a + 1 + uint32_t(side)});
    }
  Object* o = host.meshObject("Big", layout);
  std::vector<Vi> faces{{1}};
  std::vector<VertexLinks> links(2);
  int32_t triangles = -1;
  {
    FailAllocationsFrom failing(size_t{1} << 20);  // every table the size of the mesh
    Δ收集面点ξLIB(o, faces);                        // 490 000 lists
    triangles = iΔ收集三角面点ξLIB(o);               // 980 000 triangles
    meshOf(o)->totvert = INT_MAX;                   // 2^31 records
    ΔΔ收集连点点面LIB(o, links);
  }
  EXPECT_TRUE(faces.empty());
  EXPECT_EQ(triangles, 0);
  EXPECT_TRUE(links.empty());
}

}  // namespace

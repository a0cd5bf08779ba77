// Vertex connectivity: the four lists per vertex, elements naming vertices the mesh does not
// have, the console trace of vertex 35, and the stamp-array walk against the literal
// three-step walk on random meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kovra/mesh.h"
#include "support/console_capture.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::ConsoleCapture;
using kovra::test::HostFixture;
using kovra::test::meshOf;
using kovra::test::Vec3;

namespace {

using Layout = HostFixture::MeshLayout;
using Edges = std::vector<std::array<uint32_t, 2>>;

std::vector<Vec3> positions(int count) { return std::vector<Vec3>(static_cast<size_t>(count), Vec3{0, 0, 0}); }

// Empties the process-wide triangle list (a mesh without faces gives no triangles).
void emptyTriangleList() {
  HostFixture host;
  ASSERT_EQ(iΔ收集三角面点ξLIB(host.meshObject("None", {})), 0);
}

std::vector<VertexLinks> linksOf(Object* o) {
  std::vector<VertexLinks> links;
  ΔΔ收集连点点面LIB(o, links);
  return links;
}

// ---- the literal algorithm, over the elements that name existing vertices ----------------

struct Reference {
  std::vector<VertexLinks> links;
  std::string trace;  // vertex 35's console lines, as UTF-8
};

Reference straightforward(const Mesh& me, const std::vector<Vi>& triangles) {
  Reference r;
  const int n = std::max(0, me.totvert);
  const auto ok = [n](int64_t index) { return index >= 0 && index < n; };
  r.links.resize(static_cast<size_t>(n));
  auto& L = r.links;
  for (int e = 0; e < me.totedge; ++e) {
    const int64_t a = me.medge[e].v1, b = me.medge[e].v2;
    if (!ok(a) || !ok(b)) continue;
    L[a].ViEdge.push_back(int(b)), L[a].ViP3.push_back(int(b));
    L[b].ViEdge.push_back(int(a)), L[b].ViP3.push_back(int(a));
  }
  std::ostringstream trace;
  for (int i = 0; i < n; ++i) {
    Vi w3;
    for (int u : L[i].ViEdge) {
      w3.push_back(u);
      for (int w : L[u].ViEdge) {
        if (w == i) continue;
        w3.push_back(w);
        if (w == u) continue;
        for (int x : L[w].ViEdge) {
          w3.push_back(x);
          if (i == 35) trace << L[w].ViEdge.size() << " i连点ξ2=" << w << " ViP3.push_back" << x << "\n";
        }
      }
    }
    std::sort(w3.begin(), w3.end());
    w3.erase(std::unique(w3.begin(), w3.end()), w3.end());
    L[i].ViP3 = w3;
    if (i == 35) {
      trace << "i点ξ=35  ViP3.size=" << w3.size() << "\n----vector ViP3＝ ------------------------\n";
      for (int e : w3) trace << "Vi[ i ] =   " << e << "     \n";
      trace << "--------------------\n";
    }
  }
  for (size_t t = 0; t < triangles.size(); ++t)
    for (int c : triangles[t])
      if (ok(c)) L[c].ViTri.push_back(int(t));
  for (int p = 0; p < me.totpoly; ++p) {
    const MPoly& poly = me.mpoly[p];
    if (poly.loopstart < 0) continue;
    for (int j = 0; j < poly.totloop; ++j)
      if (ok(me.mloop[poly.loopstart + j].v)) L[me.mloop[poly.loopstart + j].v].ViFace.push_back(p);
  }
  r.trace = trace.str();
  return r;
}

void expectSameLinks(const std::vector<VertexLinks>& got, const std::vector<VertexLinks>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].ViFace, want[i].ViFace) << "ViFace of " << i;
    EXPECT_EQ(got[i].ViTri, want[i].ViTri) << "ViTri of " << i;
    EXPECT_EQ(got[i].ViEdge, want[i].ViEdge) << "ViEdge of " << i;
    EXPECT_EQ(got[i].ViP3, want[i].ViP3) << "ViP3 of " << i;
  }
}

// ---- known meshes ---------------------------------------------------------------------------

TEST(MeshConnectivity, SingleQuad) {
  emptyTriangleList();
  HostFixture host;
  Object* o = host.meshObject("Quad", {positions(4), {{0, 1, 2, 3}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}});
  const auto links = linksOf(o);
  ASSERT_EQ(links.size(), 4u);
  EXPECT_EQ(links[0].ViEdge, (Vi{1, 3}));
  EXPECT_EQ(links[3].ViEdge, (Vi{2, 0}));
  // Two steps reach the opposite corner, three come back to the neighbours only: a vertex
  // of a quad does not find itself.
  EXPECT_EQ(links[0].ViP3, (Vi{1, 2, 3}));
  EXPECT_EQ(links[2].ViP3, (Vi{0, 1, 3}));
  for (const VertexLinks& l : links) {
    EXPECT_EQ(l.ViFace, Vi{0});
    EXPECT_TRUE(l.ViTri.empty());  // no triangulation was made
  }
}

TEST(MeshConnectivity, TriangleVerticesFindThemselves) {
  HostFixture host;
  Object* o = host.meshObject("Tri", {positions(3), {{0, 1, 2}}, {{0, 1}, {1, 2}, {2, 0}}});
  for (const VertexLinks& l : linksOf(o)) EXPECT_EQ(l.ViP3, (Vi{0, 1, 2}));
}

TEST(MeshConnectivity, TrianglesOfTheFanTriangulation) {
  HostFixture host;
  Object* o = host.meshObject("Quad", {positions(4), {{0, 1, 2, 3}}, {}});
  ASSERT_EQ(iΔ收集三角面点ξLIB(o), 2);
  const auto links = linksOf(o);
  EXPECT_EQ(links[0].ViTri, (Vi{0, 1}));
  EXPECT_EQ(links[1].ViTri, Vi{0});
  EXPECT_EQ(links[2].ViTri, (Vi{0, 1}));
  EXPECT_EQ(links[3].ViTri, Vi{1});
  // No edges: no edge lists and no neighbourhoods.
  for (const VertexLinks& l : links) EXPECT_TRUE(l.ViEdge.empty() && l.ViP3.empty());
}

TEST(MeshConnectivity, FacesListedOncePerCornerAndOldRecordsReplaced) {
  emptyTriangleList();
  HostFixture host;
  // Polygon 1 names vertex 0 twice (the host does not make such a face; it is still read).
  Object* o = host.meshObject("Two", {positions(3), {{0, 1, 2}, {2, 0, 0}}, {}});
  std::vector<VertexLinks> links(7, VertexLinks{{9}, {9}, {9}, {9}});
  ΔΔ收集连点点面LIB(o, links);
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].ViFace, (Vi{0, 1, 1}));
  EXPECT_EQ(links[1].ViFace, Vi{0});
  EXPECT_EQ(links[2].ViFace, (Vi{0, 1}));
  for (const VertexLinks& l : links) EXPECT_TRUE(l.ViTri.empty() && l.ViEdge.empty() && l.ViP3.empty());
}

// An edge from a vertex to itself lists it twice; when the second step comes back to the
// first-step vertex along it (w == u), that vertex's edges are not walked a third time.
TEST(MeshConnectivity, EdgeFromAVertexToItself) {
  emptyTriangleList();
  HostFixture host;
  Object* o = host.meshObject("Loop", {positions(2), {}, {{0, 0}, {0, 1}}});
  const auto links = linksOf(o);
  EXPECT_EQ(links[0].ViEdge, (Vi{0, 0, 1}));
  EXPECT_EQ(links[1].ViEdge, Vi{0});
  EXPECT_EQ(links[0].ViP3, (Vi{0, 1}));  // 0 -> 1 -> (back to 0 skipped); 0 -> 0 -> 1 -> 0
  EXPECT_EQ(links[1].ViP3, Vi{0});       // 1 -> 0 -> 0 stops there
}

// ---- elements naming vertices the mesh does not have ------------------------------------------

TEST(MeshConnectivity, OutOfRangeElementsAreLeftOut) {
  HostFixture host;
  // Triangles of a bigger mesh: (0,1,2), (0,2,3), (0,3,4), (0,4,5).
  ASSERT_EQ(iΔ收集三角面点ξLIB(host.meshObject("Big", {positions(6), {{0, 1, 2, 3, 4, 5}}, {}})), 4);

  Object* o = host.meshObject("Small", {positions(4),
                                        {{0, 4, 1}, {7, 2}, {0xFFFFFFFFu, 3}, {1, 2}, {2, 3}},
                                        {{0, 1}, {1, 4}, {0xFFFFFFFFu, 2}, {2, 3}, {3, 0x80000000u}, {4, 4}}});
  meshOf(o)->mpoly[3].loopstart = -1;  // polygon 3: negative loop start
  meshOf(o)->mpoly[4].totloop = -2;    // polygon 4: negative corner count
  const auto links = linksOf(o);
  ASSERT_EQ(links.size(), 4u);
  // Edges 1, 2, 4 and 5 have an end outside the mesh: neither direction is kept.
  EXPECT_EQ(links[0].ViEdge, Vi{1});
  EXPECT_EQ(links[1].ViEdge, Vi{0});
  EXPECT_EQ(links[2].ViEdge, Vi{3});
  EXPECT_EQ(links[3].ViEdge, Vi{2});
  EXPECT_EQ(links[0].ViP3, Vi{1});
  EXPECT_EQ(links[2].ViP3, Vi{3});
  // Corners 4, 7 and 0xFFFFFFFF are left out; the rest of their polygons count.
  EXPECT_EQ(links[0].ViFace, Vi{0});
  EXPECT_EQ(links[1].ViFace, Vi{0});
  EXPECT_EQ(links[2].ViFace, Vi{1});
  EXPECT_EQ(links[3].ViFace, Vi{2});
  // Triangle corners 4 and 5 are left out; triangle 3 = (0, 4, 5) still counts at 0.
  EXPECT_EQ(links[0].ViTri, (Vi{0, 1, 2, 3}));
  EXPECT_EQ(links[1].ViTri, Vi{0});
  EXPECT_EQ(links[2].ViTri, (Vi{0, 1}));
  EXPECT_EQ(links[3].ViTri, (Vi{1, 2}));
}

TEST(MeshConnectivity, NegativeCountsGiveNoRecords) {
  emptyTriangleList();
  HostFixture host;
  Object* o = host.meshObject("Bad", {positions(3), {{0, 1, 2}}, {{0, 1}}});
  meshOf(o)->totedge = -1;
  meshOf(o)->totpoly = -5;
  auto links = linksOf(o);
  ASSERT_EQ(links.size(), 3u);
  for (const VertexLinks& l : links) EXPECT_TRUE(l.ViFace.empty() && l.ViEdge.empty() && l.ViP3.empty());
  meshOf(o)->totvert = -3;
  EXPECT_TRUE(linksOf(o).empty());
}

// ---- the trace of vertex 35 -----------------------------------------------------------------

TEST(MeshConnectivity, TraceOfVertex35) {
  emptyTriangleList();
  HostFixture host;
  // A path 35 - 34 - 33 - 32 and a triangle 33 - 32 - 31: vertex 33 has three edges.
  const Edges path = {{35, 34}, {34, 33}, {33, 32}, {32, 31}, {31, 33}};
  Object* o = host.meshObject("Path", {positions(36), {}, path});
  ConsoleCapture capture;
  const auto links = linksOf(o);
  capture.stop();
  EXPECT_EQ(links[35].ViP3, (Vi{31, 32, 33, 34}));
  EXPECT_EQ(capture.outUtf8(),
            "3 i连点ξ2=33 ViP3.push_back34\n"
            "3 i连点ξ2=33 ViP3.push_back32\n"
            "3 i连点ξ2=33 ViP3.push_back31\n"
            "i点ξ=35  ViP3.size=4\n"
            "----vector ViP3＝ ------------------------\n"
            "Vi[ i ] =   31     \n"
            "Vi[ i ] =   32     \n"
            "Vi[ i ] =   33     \n"
            "Vi[ i ] =   34     \n"
            "--------------------\n");
}

TEST(MeshConnectivity, NoTraceUpTo35Vertices) {
  HostFixture host;
  const Edges edges = {{34, 33}, {33, 32}, {32, 34}};
  Object* o = host.meshObject("Short", {positions(35), {}, edges});
  ConsoleCapture capture;
  linksOf(o);
  capture.stop();
  EXPECT_EQ(capture.out(), "");
}

TEST(MeshConnectivity, TraceOfAnIsolatedVertex35) {
  HostFixture host;
  Object* o = host.meshObject("Lone", {positions(40), {}, {{0, 1}}});
  ConsoleCapture capture;
  linksOf(o);
  capture.stop();
  EXPECT_EQ(capture.outUtf8(),
            "i点ξ=35  ViP3.size=0\n----vector ViP3＝ ------------------------\n--------------------\n");
}

// ---- against the literal walk on random meshes ---------------------------------------------------

// Random meshes with repeated edges, edges from a vertex to itself, a hub joined to many
// vertices, and a few edges, corners and polygons that name vertices the mesh does not have.
Layout randomLayout(std::mt19937& rng, int vertexCount) {
  Layout layout{positions(vertexCount), {}, {}};
  const auto vertex = [&rng, vertexCount] {
    const uint32_t r = rng();
    if (r % 40 == 0) return static_cast<uint32_t>(vertexCount) + r % 3;  // outside the mesh
    if (r % 40 == 1) return 0xFFFFFFFFu - r % 2;
    return r % static_cast<uint32_t>(vertexCount);
  };
  const int edgeCount = static_cast<int>(rng() % static_cast<uint32_t>(3 * vertexCount));
  for (int e = 0; e < edgeCount; ++e) {
    const uint32_t a = vertex();
    const uint32_t kind = rng() % 10;
    const uint32_t b = kind == 0 ? a : kind == 1 ? static_cast<uint32_t>(vertexCount / 2) : vertex();
    layout.edges.push_back({a, b});
    if (kind == 2) layout.edges.push_back({b, a});
  }
  const int polyCount = static_cast<int>(rng() % static_cast<uint32_t>(vertexCount));
  for (int p = 0; p < polyCount; ++p) {
    std::vector<uint32_t> corners(rng() % 7);
    for (uint32_t& c : corners) c = vertex();
    layout.polygons.push_back(corners);
  }
  return layout;
}

TEST(MeshConnectivity, SameAsTheLiteralWalkOnRandomMeshes) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 60; ++round) {
    HostFixture host;
    const int vertexCount = 1 + static_cast<int>(rng() % (round < 30 ? 40u : 400u));
    Object* o = host.meshObject("Random", randomLayout(rng, vertexCount));
    Mesh* me = meshOf(o);
    for (int p = 0; p < me->totpoly; ++p)
      if (rng() % 25 == 0) me->mpoly[p].loopstart = -1;
    // Some rounds read a triangle list built for this mesh, some the previous round's.
    if (rng() % 3 != 0) iΔ收集三角面点ξLIB(o);
    const std::vector<Vi> triangles = VΔΔ得V三角面序Vi面点ξtempLIBGLIB();

    const Reference want = straightforward(*me, triangles);
    ConsoleCapture capture;
    const auto got = linksOf(o);
    capture.stop();
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(vertexCount) + " vertices");
    expectSameLinks(got, want.links);
    EXPECT_EQ(capture.outUtf8(), want.trace);
    if (HasFailure()) break;
  }
}

// A fan: every rim vertex reaches the whole rim through the hub. The stamp walk expands the
// hub once per rim vertex; the literal walk too, so this pins results, not time.
TEST(MeshConnectivity, SameAsTheLiteralWalkOnAFan) {
  emptyTriangleList();
  HostFixture host;
  const int rim = 300;
  Layout layout{positions(rim + 1), {}, {}};
  for (int i = 1; i <= rim; ++i) {
    layout.edges.push_back({0, static_cast<uint32_t>(i)});
    layout.edges.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(i % rim + 1)});
    layout.polygons.push_back({0, static_cast<uint32_t>(i), static_cast<uint32_t>(i % rim + 1)});
  }
  Object* o = host.meshObject("Fan", layout);
  iΔ收集三角面点ξLIB(o);
  const Reference want = straightforward(*meshOf(o), VΔΔ得V三角面序Vi面点ξtempLIBGLIB());
  ConsoleCapture capture;
  const auto got = linksOf(o);
  capture.stop();
  expectSameLinks(got, want.links);
  EXPECT_EQ(got[7].ViP3.size(), static_cast<size_t>(rim + 1));  // the hub, the rim, itself
  EXPECT_EQ(capture.outUtf8(), want.trace);
}

}  // namespace

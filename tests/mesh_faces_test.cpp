// Face geometry: face centres and normals, face corner lists, the fan triangulation with its
// process-wide list, and the bulk centres and normals of a mesh object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <random>
#include <vector>

#include "kovra/mesh.h"
#include "mesh/face_geometry.h"
#include "support/compare.h"
#include "support/console_capture.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::ConsoleCapture;
using kovra::test::HostFixture;
using kovra::test::meshOf;
using kovra::test::sameBits;
using kovra::test::show;
using kovra::test::Vec3;

namespace {

using Layout = HostFixture::MeshLayout;
using Floats = std::vector<float>;

Floats xyz(const v& a) { return {a.x, a.y, a.z}; }

// Component values (-0 equals +0) for hand-worked answers; bit patterns against the
// reference, whose arithmetic order is the same.
bool same(const Floats& a, const Floats& b) { return a == b; }

// Corners run counter-clockwise seen from +z, starting at (1, 0, 0), so the face normal is +z.
// Angles are worked out in double and rounded to float only when stored; five corners, for
// example, are 72 degrees apart.
std::vector<Vec3> regularPolygon(int corners) {
  std::vector<Vec3> points;
  for (int i = 0; i < corners; ++i) {
    const double t = 2.0 * M_PI * i / corners;
    points.push_back({static_cast<float>(std::cos(t)), static_cast<float>(std::sin(t)), 0.0f});
  }
  return points;
}

std::vector<uint32_t> firstIndices(int count) {
  std::vector<uint32_t> out;
  for (int i = 0; i < count; ++i) out.push_back(static_cast<uint32_t>(i));
  return out;
}

// One polygon that uses every point once, in the given order, so the winding of the points decides
// the sign of the normal. No edges are given.
Layout polygonLayout(const std::vector<Vec3>& points) { return {points, {firstIndices(static_cast<int>(points.size()))}, {}}; }

Vv pointList(const std::vector<Vec3>& points) {
  Vv list;
  for (const Vec3& p : points) list.emplace_back(p[0], p[1], p[2]);
  return list;
}

// The export writes through a bare pointer. The -7 fill is a value no expected normal contains, so
// a component left unwritten fails the comparison instead of passing as 0.
Floats meshFaceNormal(Object* o, int face = 0) {
  Floats out(3, -7.0f);
  Δ求面法线LIB(meshOf(o), meshOf(o)->mvert, &meshOf(o)->mpoly[face], out.data());
  return out;
}

// With withMesh false the export gets the vertex, loop and polygon pointers but no Mesh, hence no
// vertex count to check corners against. Use that form only on faces whose corners all exist.
Floats meshFaceCentre(Object* o, int face = 0, bool withMesh = true) {
  Mesh* me = meshOf(o);
  return xyz(vΔ求面位LIB(withMesh ? me : nullptr, me->mvert, me->mloop, &me->mpoly[face]));
}

// Empties the process-wide triangle list (a mesh without faces gives no triangles).
void emptyTriangleList() {
  HostFixture host;
  // ASSERT_EQ needs a void function and on failure returns from this helper only; the calling test
  // goes on with whatever the list then holds.
  ASSERT_EQ(iΔ收集三角面点ξLIB(host.meshObject("None", {})), 0);
}

// Three floats per entry, in the order of the faces, or of the process-wide triangle list in
// triangle mode.
struct Bulk {
  Floats centres, normals;
};

// The export is told no buffer size, so count must cover every entry it writes: the polygon count
// in face mode, the length of the process-wide triangle list in triangle mode, even when that list
// was built from another mesh. The -7 fill exposes entries that were skipped. A keyIndex of -1
// takes positions from the mesh itself.
Bulk bulk(Object* o, bool triangles, bool world, int32_t keyIndex, size_t count) {
  Bulk b{Floats(3 * count, -7.0f), Floats(3 * count, -7.0f)};
  ΔΔΔ收集面位法(o, triangles, world, keyIndex, b.centres.data(), b.normals.data());
  return b;
}

// The normal given when a face has no usable direction. kZero is the matching neutral centre, and
// also the normal of a triangle or quad whose cross product vanishes.
const Floats kUp{0, 0, 1};
const Floats kZero{0, 0, 0};

// ---- one face ---------------------------------------------------------------------------

TEST(MeshFaceGeometry, KnownFacesThroughAllThreeExports) {
  // The centres are corner sums divided by the corner count. Winding sets the sign: for the
  // clockwise square the diagonals are p0 - p2 = (-1, -1, 0) and p1 - p3 = (-1, 1, 0), whose cross
  // product has z = -2, normalised to -1.
  const float third = 1.0f / 3.0f;
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    Floats centre;
    Floats normal;  // both normal exports
  } cases[] = {
      {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {third, third, 0}, kUp},
      {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0.5f, 0.5f, 0}, kUp},
      {"square clockwise", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0.5f, 0.5f, 0}, {0, 0, -1}},
      {"triangle in the xz plane", {{0, 0, 0}, {0, 0, 2}, {2, 0, 0}}, {2.0f / 3.0f, 0, 2.0f / 3.0f}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    HostFixture host;
    Object* o = host.meshObject("Face", polygonLayout(c.points));
    EXPECT_TRUE(same(meshFaceCentre(o), c.centre)) << c.name << ": " << show(meshFaceCentre(o));
    EXPECT_TRUE(same(meshFaceCentre(o, 0, false), c.centre)) << c.name << " without the mesh";
    EXPECT_TRUE(same(meshFaceNormal(o), c.normal)) << c.name << ": " << show(meshFaceNormal(o));
    Vv list = pointList(c.points);
    EXPECT_TRUE(same(xyz(vΔ求面法线LIB(list)), c.normal)) << c.name << ": " << show(xyz(vΔ求面法线LIB(list)));
  }
}

TEST(MeshFaceGeometry, PentagonByNewellAndByTheFirstFourPoints) {
  HostFixture host;
  const std::vector<Vec3> pentagon = regularPolygon(5);
  Object* o = host.meshObject("Pentagon", polygonLayout(pentagon));
  // All z are 0, so every product feeding x and y is 0 and those components can be compared
  // exactly. Only z passes through the rounded reciprocal square root and needs a tolerance.
  const Floats n = meshFaceNormal(o);
  EXPECT_EQ(n[0], 0.0f);
  EXPECT_EQ(n[1], 0.0f);
  EXPECT_FLOAT_EQ(n[2], 1.0f) << "normalised by one rounded reciprocal";
  Vv list = pointList(pentagon);
  const v fromList = vΔ求面法线LIB(list);
  EXPECT_EQ(fromList.x, 0.0f);
  EXPECT_EQ(fromList.y, 0.0f);
  EXPECT_FLOAT_EQ(fromList.z, 1.0f);
  // The point list uses the diagonals of its first four points only.
  list[4] = v(0.0f, 50.0f, -90.0f);
  EXPECT_EQ(vΔ求面法线LIB(list), fromList);
}

// The corner count picks the fallback: three or four corners with no area give the zero vector,
// any other count gives up. In the collinear hexagon the x sum is 25 for the closing edge, then
// -1, -3, -5, -7 and -9, which cancel exactly.
TEST(MeshFaceGeometry, DegenerateMeshFacesGiveTheDocumentedNormal) {
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    Floats normal;
  } cases[] = {
      {"collinear triangle (guard)", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, kZero},
      {"quad of one repeated point (guard)", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, kZero},
      {"pentagon of one point: Newell sum 0", {{2, 3, 4}, {2, 3, 4}, {2, 3, 4}, {2, 3, 4}, {2, 3, 4}}, kUp},
      {"collinear hexagon: Newell sum 0", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}}, kUp},
      {"two corners", {{0, 0, 0}, {1, 0, 0}}, kUp},
      {"one corner", {{5, 5, 5}}, kUp},
  };
  for (const Case& c : cases) {
    HostFixture host;
    Object* o = host.meshObject("Face", polygonLayout(c.points));
    EXPECT_TRUE(same(meshFaceNormal(o), c.normal)) << c.name << ": " << show(meshFaceNormal(o));
  }
}

TEST(MeshFaceGeometry, CollinearPointListHasNoGuard) {
  Vv list = pointList({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  // The cross product is exactly 0, so the reciprocal of its length is infinite and 0 times
  // infinity makes each component NaN. A caller of the point list form has to expect this; the
  // mesh form returns the zero vector for the same three points.
  const v n = vΔ求面法线LIB(list);
  EXPECT_TRUE(std::isnan(n.x) && std::isnan(n.y) && std::isnan(n.z));
}

TEST(MeshFaceGeometry, PointListOfFewerThanThreePointsPointsUp) {
  for (size_t count : {0u, 1u, 2u}) {
    Vv list = pointList({{1, 2, 3}, {4, 5, 6}});
    // Shrinks the two points to 0, 1 or 2, so the answer must not depend on the positions that
    // remain.
    list.resize(count);
    EXPECT_TRUE(same(xyz(vΔ求面法线LIB(list)), kUp)) << count << " points";
  }
}

// A face the host never makes is answered as a face without corners, never read past its
// arrays (run under the asan preset).
TEST(MeshFaceGeometry, UnreadableFacesGiveTheNeutralAnswer) {
  // Each row spoils one property of a valid quad. The quad has vertices 0 to 3, so corner 4 is the
  // first index out of range. A badCorner of 0 means the corner is left as it was.
  struct Case {
    const char* name;
    int32_t loopstart, totloop;
    uint32_t badCorner;  // vertex index written into the first corner
  } cases[] = {
      {"no corners", 0, 0, 0},
      {"negative loopstart", -4, 4, 0},
      {"negative totloop", 0, -1, 0},
      {"corner past totvert", 0, 4, 4},
      {"corner far past totvert", 0, 4, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    HostFixture host;
    Object* o = host.meshObject("Quad", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, {}});
    Mesh* me = meshOf(o);
    me->mpoly[0].loopstart = c.loopstart;
    me->mpoly[0].totloop = c.totloop;
    if (c.badCorner != 0) me->mloop[0].v = c.badCorner;
    EXPECT_TRUE(same(meshFaceCentre(o), kZero)) << c.name;
    EXPECT_TRUE(same(meshFaceNormal(o), kUp)) << c.name;
    // The stale list is longer than any result for this face, so content that was not cleared
    // would show up.
    std::vector<Vi> faces{{9, 9, 9, 9, 9, 9}};
    Δ收集面点ξLIB(o, faces);
    ASSERT_EQ(faces.size(), 1u);
    // When only a vertex index is bad, the test fixes the number of lists but not what the list
    // contains. The rows with a bad loop range must give an empty list.
    if (c.badCorner == 0) {
      EXPECT_TRUE(faces[0].empty()) << c.name;
    }
    // Face mode prints on each call; the capture keeps that text out of the test output.
    ConsoleCapture console;
    const Bulk b = bulk(o, false, false, -1, 1);
    EXPECT_TRUE(same(b.centres, kZero) && same(b.normals, kUp)) << c.name;
  }
}

// ---- face corner lists and the fan triangulation ---------------------------------------

// A quad, a hexagon, a face of two corners and one of none, on eight vertices.
Layout mixedFaces() {
  // x = i keeps all eight positions distinct. The quad names its corners in descending order, so a
  // result that sorted them would differ from one that keeps the face's order.
  std::vector<Vec3> positions;
  for (int i = 0; i < 8; ++i) positions.push_back({float(i), float(i * i % 5), float(i % 3)});
  return {positions, {{7, 6, 5, 4}, {0, 1, 2, 3, 4, 5}, {3, 6}, {}}, {}};
}

TEST(MeshFaceCorners, EveryFaceUpToFiveCornersAndOldContentReplaced) {
  HostFixture host;
  Object* o = host.meshObject("Mixed", mixedFaces());
  // Six old lists meet four polygons: the first must grow, the next three must shrink, and the
  // last two must disappear. The hexagon's sixth corner, vertex 5, is cut off in the expected
  // result.
  std::vector<Vi> faces{{1}, {1, 2, 3, 4, 5, 6, 7}, {9, 9, 9}, {9}, {9}, {9}};
  Δ收集面点ξLIB(o, faces);
  const std::vector<Vi> expected{{7, 6, 5, 4}, {0, 1, 2, 3, 4}, {3, 6}, {}};
  EXPECT_EQ(faces, expected);
}

TEST(MeshTriangulation, FanOfEveryFace) {
  HostFixture host;
  Object* o = host.meshObject("Mixed", mixedFaces());
  // A face of n corners gives n - 2 triangles, but at least one: 2 for the quad, 4 for the
  // hexagon, and 1 each for the last two, 8 in all. Each triangle starts at the face's first
  // corner, and corners that do not exist are filled with 0.
  const std::vector<Vi> expected{{7, 6, 5}, {7, 5, 4},                         // quad
                                 {0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5},  // hexagon
                                 {3, 6, 0},                                   // two corners, rest 0
                                 {0, 0, 0}};                                  // no corners
  EXPECT_EQ(iΔ收集三角面点ξLIB(o), 8) << "the face without corners still counts";
  EXPECT_EQ(VΔΔ得V三角面序Vi面点ξtempLIBGLIB(), expected);
  EXPECT_EQ(VΔΔ得V三角面序Vi面点ξtempLIBGLIB(), expected) << "the getter leaves the list as it is";
}

TEST(MeshTriangulation, RebuildReplacesTheListAndTheCentreListStaysEmpty) {
  HostFixture host;
  EXPECT_TRUE(VΔΔ得V三角面序v面位tempLIBGLIB().empty());
  Object* quad = host.meshObject("Quad", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{2, 3, 0, 1}}, {}});
  iΔ收集三角面点ξLIB(host.meshObject("Mixed", mixedFaces()));
  EXPECT_TRUE(VΔΔ得V三角面序v面位tempLIBGLIB().empty());
  // The fan starts at the face's first listed corner, vertex 2, not at the lowest index. The eight
  // triangles of the mixed mesh must be gone, not appended to.
  EXPECT_EQ(iΔ收集三角面点ξLIB(quad), 2);
  EXPECT_EQ(VΔΔ得V三角面序Vi面点ξtempLIBGLIB(), (std::vector<Vi>{{2, 3, 0}, {2, 0, 1}}));
  EXPECT_TRUE(VΔΔ得V三角面序v面位tempLIBGLIB().empty());
  emptyTriangleList();
  EXPECT_TRUE(VΔΔ得V三角面序Vi面点ξtempLIBGLIB().empty());
}

// ---- bulk centres and normals ----------------------------------------------------------

TEST(MeshCentresAndNormals, FaceModeUsesTheFirstFiveCornersAndPrintsOnEveryCall) {
  HostFixture host;
  const std::vector<Vec3> hexagon = regularPolygon(6);
  Object* o = host.meshObject("Hexagon", polygonLayout(hexagon));
  // Summed in float in corner order, then divided, so that the exact comparison below can hold.
  // The six x values add up to 0 and the omitted corner has x = 0.5, so the centre lies near x =
  // -0.1.
  float sum[3] = {0, 0, 0};
  for (int i = 0; i < 5; ++i)
    for (int c = 0; c < 3; ++c) sum[c] += hexagon[i][c];
  const Floats firstFive{sum[0] / 5.0f, sum[1] / 5.0f, sum[2] / 5.0f};
  for (int call = 0; call < 2; ++call) {
    ConsoleCapture console;
    const Bulk b = bulk(o, false, false, -1, 1);
    EXPECT_EQ(console.outUtf8(), "V面序Vi面点ξ.size()=0  \nV面序Vi面点ξ= 1\n");
    EXPECT_TRUE(same(b.centres, firstFive)) << show(b.centres);
    EXPECT_NE(b.centres[0], 0.0f) << "not the hexagon's own centre";
    EXPECT_EQ(b.normals[0], 0.0f);
    EXPECT_EQ(b.normals[1], 0.0f);
    EXPECT_FLOAT_EQ(b.normals[2], 1.0f);
  }
}

TEST(MeshCentresAndNormals, TriangleModeBuildsTheListOnlyWhenEmpty) {
  HostFixture host;
  Object* quad = host.meshObject("Quad", {{{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}}, {{0, 1, 2, 3}}, {}});
  // The list outlives a test, so it has to be emptied here for the first bulk call to find nothing
  // and build it.
  emptyTriangleList();
  {
    // The inner block ends this capture before the second one begins, so the later check sees only
    // its own output. Side 3 makes the centres whole: corners (0,0), (3,0), (3,3) give (6/3, 3/3)
    // = (2, 1), and the other triangle gives (1, 2).
    ConsoleCapture console;
    const Bulk b = bulk(quad, true, false, -1, 2);
    EXPECT_EQ(console.outUtf8(), "V面序Vi面点ξ.size()=0  \n");
    EXPECT_TRUE(same(b.centres, {2, 1, 0, 1, 2, 0})) << show(b.centres);
    EXPECT_TRUE(same(b.normals, {0, 0, 1, 0, 0, 1})) << show(b.normals);
  }
  ConsoleCapture console;
  ASSERT_EQ(iΔ收集三角面点ξLIB(quad), 2);
  bulk(quad, true, false, -1, 2);
  EXPECT_EQ(console.out(), "") << "the list was there";
}

TEST(MeshCentresAndNormals, WorldSpaceScalesAndShiftsCentresAndScalesNormals) {
  HostFixture host;
  Object* quad = host.meshObject("Quad", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, {}});
  // The translation sits in the last row. The centre (0.5, 0.5, 0) doubles to (1, 1, 0) and shifts
  // by (1, 2, 3) to (2, 3, 3); the normal takes no shift and keeps the scale, giving length 2.
  const float obmat[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}};
  std::memcpy(quad->obmat, obmat, sizeof obmat);
  ConsoleCapture console;
  const Bulk faces = bulk(quad, false, true, -1, 1);
  EXPECT_TRUE(same(faces.centres, {2, 3, 3})) << show(faces.centres);
  EXPECT_TRUE(same(faces.normals, {0, 0, 2})) << "3x3 part only, not renormalised";
  // Triangle mode would otherwise read whatever list an earlier test left behind.
  iΔ收集三角面点ξLIB(quad);
  const Bulk triangles = bulk(quad, true, true, -1, 2);
  // Written as the scale times the rounded third, the order in which the transform works, so that
  // the results can be compared without a tolerance.
  const float a = 2.0f * (2.0f / 3.0f), b = 2.0f * (1.0f / 3.0f);
  EXPECT_TRUE(same(triangles.centres, {a + 1, b + 2, 3, b + 1, a + 2, 3})) << show(triangles.centres);
  EXPECT_TRUE(same(triangles.normals, {0, 0, 2, 0, 0, 2}));
}

TEST(MeshCentresAndNormals, PositionsFromAShapeKey) {
  HostFixture host;
  Object* quad = host.meshObject("Quad", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, {}});
  host.addKeyBlock(quad, "Basis", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
  host.addKeyBlock(quad, "Wall", {0, 0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2});  // the quad turned into x = 0
  ConsoleCapture console;
  // Block 1 lies in x = 0 with side 2, so the centre is (0, 1, 1). Its diagonals (0, -2, -2) and
  // (0, 2, -2) cross to (8, 0, 0), hence the normal +x.
  EXPECT_TRUE(same(bulk(quad, false, false, 1, 1).centres, {0, 1, 1}));
  EXPECT_TRUE(same(bulk(quad, false, false, 1, 1).normals, {1, 0, 0}));
  EXPECT_TRUE(same(bulk(quad, false, false, 0, 1).centres, {0.5f, 0.5f, 0}));
  EXPECT_TRUE(same(bulk(quad, false, false, 7, 1).centres, {0.5f, 0.5f, 0})) << "no such block: the mesh";
  EXPECT_TRUE(same(bulk(quad, false, false, -1, 1).centres, {0.5f, 0.5f, 0}));
}

// Positions are bounded by the source: vertices past a short key block or past a mesh the
// cached triangle list was not built for get the neutral answer.
TEST(MeshCentresAndNormals, CornersOutsideThePositionSourceGetTheNeutralAnswer) {
  HostFixture host;
  Object* strip = host.meshObject("Strip", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                                            {{0, 1, 2, 3}, {1, 4, 5, 2}}, {}});
  host.addKeyBlock(strip, "Short", {0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1});  // four vertices only
  ConsoleCapture console;
  // Face 1 has corners 1, 4, 5 and 2. Two of them lie past the four keyed vertices, and that makes
  // the whole face neutral; there is no average over the remaining corners. Face 0 still reads the
  // block's z = 1.
  const Bulk keyed = bulk(strip, false, false, 0, 2);
  EXPECT_TRUE(same(keyed.centres, {0.5f, 0.5f, 1, 0, 0, 0})) << show(keyed.centres);
  EXPECT_TRUE(same(keyed.normals, {0, 0, 1, 0, 0, 1}));

  Object* single = host.meshObject("Single", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, {}});
  ASSERT_EQ(iΔ收集三角面点ξLIB(strip), 4);
  // The output follows the list's four triangles, not the single face of this mesh, so the buffers
  // need four entries. The first two triangles name vertices 0 to 3 and get real answers from this
  // mesh's positions.
  const Bulk stale = bulk(single, true, false, -1, 4);  // triangles (1,4,5) and (1,5,2) name vertices 4, 5
  const float third = 1.0f / 3.0f, twoThirds = 2.0f / 3.0f;
  EXPECT_TRUE(same(stale.centres, {twoThirds, third, 0, third, twoThirds, 0, 0, 0, 0, 0, 0, 0}))
      << show(stale.centres);
  EXPECT_TRUE(same(stale.normals, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
}

// ---- against the straightforward algorithm on random meshes ----------------------------

// The plain algorithm, one allocation per list: corner lists as Vi, point lists as Vv.
namespace reference {

// out must not overlap a or b, because it is written while they are still being read.
void crossOf(const float* a, const float* b, float* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

Floats pointNormal(const Vv& p) {
  if (p.size() < 3) return kUp;
  float a[3], b[3], n[3];
  // Three points use the edges p0 - p1 and p1 - p2; four or more use the diagonals p0 - p2 and p1
  // - p3. Keep this operand order: swapping terms can change rounding or the sign of a zero and
  // break the bitwise comparison.
  const size_t i = p.size() == 3 ? 1 : 2, j = 1, k = p.size() == 3 ? 2 : 3;
  const float* p0 = p[0].data();
  for (int c = 0; c < 3; ++c) a[c] = p0[c] - p[i].data()[c], b[c] = p[j].data()[c] - p[k].data()[c];
  crossOf(a, b, n);
  // One reciprocal multiplied in, since dividing each component by the length can round
  // differently.
  const float r = 1.0f / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  return {n[0] * r, n[1] * r, n[2] * r};
}

Floats guarded(const float* n) {
  const float s = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  // Written as a negated comparison so that a NaN sum also ends in the zero vector.
  if (!(s > 1.0e-35f)) return kZero;
  const float r = 1.0f / std::sqrt(s);
  return {n[0] * r, n[1] * r, n[2] * r};
}

// Reads corners without any range check, so the face must have a valid loop range and existing
// vertices. Three and four corners use one cross product and may return zero; larger faces use
// Newell's sum, where zero is turned into up.
Floats meshNormal(const Mesh* me, int f) {
  const MPoly& p = me->mpoly[f];
  std::vector<const float*> c;
  for (int i = 0; i < p.totloop; ++i) c.push_back(me->mvert[me->mloop[p.loopstart + i].v].co);
  float a[3], b[3], n[3] = {0, 0, 0};
  if (p.totloop == 3 || p.totloop == 4) {
    const int i = p.totloop == 3 ? 1 : 2, j = 1, k = p.totloop == 3 ? 2 : 3;
    for (int d = 0; d < 3; ++d) a[d] = c[0][d] - c[i][d], b[d] = c[j][d] - c[k][d];
    crossOf(a, b, n);
    return guarded(n);
  }
  if (p.totloop < 3) return kUp;
  // Starting from the last corner puts the closing edge into the sum. At least five corners are
  // left at this point, so back() is valid.
  const float* prev = c.back();
  for (const float* q : c) {
    n[0] += (prev[1] - q[1]) * (prev[2] + q[2]);
    n[1] += (prev[2] - q[2]) * (prev[0] + q[0]);
    n[2] += (prev[0] - q[0]) * (prev[1] + q[1]);
    prev = q;
  }
  const Floats g = guarded(n);
  return sameBits(g, kZero) ? kUp : g;
}

std::vector<Vi> faceLists(const Mesh* me) {
  std::vector<Vi> lists;
  for (int f = 0; f < me->totpoly; ++f) {
    Vi list;
    for (int i = 0; i < std::min(me->mpoly[f].totloop, 5); ++i)
      list.push_back(int(me->mloop[me->mpoly[f].loopstart + i].v));
    lists.push_back(list);
  }
  return lists;
}

std::vector<Vi> fan(const Mesh* me) {
  std::vector<Vi> lists;
  for (int f = 0; f < me->totpoly; ++f) {
    const MPoly& p = me->mpoly[f];
    auto w = [me, &p](int j) { return int(me->mloop[p.loopstart + j].v); };
    for (int j = 2; j < p.totloop; ++j) lists.push_back({w(0), w(j - 1), w(j)});
  }
  return lists;
}

// Positions come from keyData if it is given, otherwise from the mesh. Lists must not be empty,
// because the centre divides by the list length, and indices are not checked against either
// source.
Bulk centresAndNormals(const Object* o, const std::vector<Vi>& lists, bool world, const float* keyData) {
  const Mesh* me = static_cast<const Mesh*>(o->data);
  Bulk out;
  for (const Vi& list : lists) {
    Vv points;
    float sum[3] = {0, 0, 0};
    for (int index : list) {
      const float* p = keyData != nullptr ? keyData + 3 * index : me->mvert[index].co;
      points.emplace_back(p[0], p[1], p[2]);
      for (int c = 0; c < 3; ++c) sum[c] += p[c];
    }
    const float n = float(list.size());
    Floats centre{sum[0] / n, sum[1] / n, sum[2] / n};
    Floats normal = pointNormal(points);
    if (world) {
      const auto& m = o->obmat;
      Floats c(3), d(3);
      for (int j = 0; j < 3; ++j) {
        // The first matrix index picks the axis vector and row 3 is the translation, which the
        // normal on the next line leaves out. The terms are added in this order to match the
        // export bit for bit.
        c[j] = m[0][j] * centre[0] + m[1][j] * centre[1] + m[2][j] * centre[2] + m[3][j];
        d[j] = m[0][j] * normal[0] + m[1][j] * normal[1] + m[2][j] * normal[2];
      }
      centre = c, normal = d;
    }
    out.centres.insert(out.centres.end(), centre.begin(), centre.end());
    out.normals.insert(out.normals.end(), normal.begin(), normal.end());
  }
  return out;
}

}  // namespace reference

// A random mesh of faces of 3 to 8 corners on shared vertices, with a key block and a
// random object matrix.
Object* randomMesh(HostFixture& host, std::mt19937& random, const std::string& name) {
  std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
  // This range reaches each normal branch: one cross product for 3 and 4 corners, Newell's sum
  // from 5 up. Faces of 6 to 8 corners also exercise the cut to five.
  std::uniform_int_distribution<int> corners(3, 8);
  Layout layout;
  const int vertices = 60;
  for (int i = 0; i < vertices; ++i) layout.positions.push_back({coordinate(random), coordinate(random), coordinate(random)});
  std::uniform_int_distribution<uint32_t> vertex(0, vertices - 1);
  for (int f = 0; f < 200; ++f) {
    std::vector<uint32_t> face(static_cast<size_t>(corners(random)));
    // Vertices are drawn independently, so a face may name the same one twice.
    for (uint32_t& w : face) w = vertex(random);
    layout.polygons.push_back(face);
  }
  Object* o = host.meshObject(name, layout);
  for (auto& row : o->obmat)
    for (float& e : row) e = coordinate(random);
  // Three floats for every vertex, so no corner falls past the block and no entry turns into the
  // neutral answer.
  std::vector<float> key(3 * vertices);
  for (float& k : key) k = coordinate(random);
  host.addKeyBlock(o, "Basis", key);
  return o;
}

TEST(MeshFaceGeometry, MatchesTheStraightforwardAlgorithmOnRandomMeshes) {
  // The fixed seed is shared by all rounds: each round gets a different mesh, and adding or
  // removing a draw changes every mesh after it.
  std::mt19937 random(20240611);
  ConsoleCapture console;
  for (int round = 0; round < 5; ++round) {
    HostFixture host;
    Object* o = randomMesh(host, random, "Random" + std::to_string(round));
    const Mesh* me = meshOf(o);
    // randomMesh adds a single block, so the reference key is expected to hold the same data that
    // key index 0 selects below.
    const float* keyData = me->key->refkey->data;

    for (int f = 0; f < me->totpoly; ++f) {
      EXPECT_TRUE(sameBits(meshFaceNormal(o, f), reference::meshNormal(me, f))) << "face " << f;
      const MPoly& p = me->mpoly[f];
      // All corners go in here, not the first five; the centre export averages the full face,
      // unlike the bulk call in face mode.
      Vv all;
      float sum[3] = {0, 0, 0};
      for (int i = 0; i < p.totloop; ++i) {
        const float* c = me->mvert[me->mloop[p.loopstart + i].v].co;
        all.emplace_back(c[0], c[1], c[2]);
        for (int d = 0; d < 3; ++d) sum[d] += c[d];
      }
      const float n = float(p.totloop);
      EXPECT_TRUE(sameBits(meshFaceCentre(o, f), {sum[0] / n, sum[1] / n, sum[2] / n})) << "face " << f;
      EXPECT_TRUE(sameBits(xyz(vΔ求面法线LIB(all)), reference::pointNormal(all))) << "face " << f;
    }

    const std::vector<Vi> faces = reference::faceLists(me);
    std::vector<Vi> collected;
    Δ收集面点ξLIB(o, collected);
    EXPECT_EQ(collected, faces);
    const std::vector<Vi> triangles = reference::fan(me);
    // Must run before the getter and the triangle passes below, which read the list it leaves
    // behind.
    EXPECT_EQ(iΔ收集三角面点ξLIB(o), int32_t(triangles.size()));
    EXPECT_EQ(VΔΔ得V三角面序Vi面点ξtempLIBGLIB(), triangles);

    for (bool tri : {false, true})
      for (bool world : {false, true})
        for (int32_t key : {-1, 0}) {
          // The same lists drive the reference and size the buffers, so entry i on both sides is
          // the same face or triangle.
          const std::vector<Vi>& lists = tri ? triangles : faces;
          const Bulk expected = reference::centresAndNormals(o, lists, world, key == 0 ? keyData : nullptr);
          const Bulk got = bulk(o, tri, world, key, lists.size());
          EXPECT_TRUE(sameBits(got.centres, expected.centres)) << tri << world << key;
          EXPECT_TRUE(sameBits(got.normals, expected.normals)) << tri << world << key;
        }
  }
}

// Bits, except that any NaN matches any NaN: which NaN a commutative operation passes on
// (its sign and payload) depends on the operand order a compiler picks, in the reference
// as much as in the library.
bool sameBitsOrNaN(const Floats& a, const Floats& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(std::isnan(a[i]) && std::isnan(b[i])) && std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return false;
  return true;
}

// Runs of quads and of triangles (which go through the four-at-a-time path) mixed with
// faces of other sizes, over adversarial positions: repeated corners (zero normals, so NaN),
// -0, NaN, infinities, values whose squares overflow, subnormals. Face counts that are not
// multiples of four leave a remainder; a few faces name no vertex and get the neutral
// answer. Every other face has the bits of the straightforward algorithm, in every mode.
TEST(MeshFaceGeometry, FourAtATimeMatchesTheStraightforwardAlgorithm) {
  std::mt19937 random(20261224);
  const float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
  const float specials[] = {0.0f, -0.0f, kNaN, kInf, -kInf, 3e38f, -2e19f, 1e-40f, -1e-45f, 1.0f, 0.1f};
  for (int round = 0; round < 6; ++round) {
    HostFixture host;
    Layout layout;
    const int vertices = 40;
    std::uniform_real_distribution<float> coordinate(-4.0f, 4.0f);
    std::uniform_int_distribution<int> pick(0, 9), special(0, int(std::size(specials)) - 1);
    for (int i = 0; i < vertices; ++i) {
      Vec3 p{coordinate(random), coordinate(random), coordinate(random)};
      if (round > 0)
        for (float& c : p)
          if (pick(random) == 0) c = specials[special(random)];
      layout.positions.push_back(p);
    }
    std::uniform_int_distribution<uint32_t> vertex(0, vertices - 1);
    std::uniform_int_distribution<int> run(1, 9), size(3, 6);
    const int faceCount = 101 + round;
    while (int(layout.polygons.size()) < faceCount) {
      const int corners = pick(random) < 4 ? 4 : pick(random) < 6 ? 3 : size(random);
      for (int r = run(random); r > 0 && int(layout.polygons.size()) < faceCount; --r) {
        std::vector<uint32_t> face(static_cast<size_t>(corners));
        for (uint32_t& w : face) w = vertex(random);
        if (pick(random) == 0) face[1] = face[0];  // a repeated corner
        layout.polygons.push_back(face);
      }
    }
    Object* o = host.meshObject("Adversarial" + std::to_string(round), layout);
    for (auto& row : o->obmat)
      for (float& e : row) e = pick(random) == 0 ? specials[special(random)] : coordinate(random);
    std::vector<float> key(3 * vertices);
    for (float& k : key) k = pick(random) == 0 ? specials[special(random)] : coordinate(random);
    host.addKeyBlock(o, "Basis", key);
    Mesh* me = meshOf(o);
    std::vector<int> unreadable;
    for (int f : {7, 50, faceCount - 2}) {
      me->mloop[me->mpoly[f].loopstart + 1].v = vertices + 3;
      unreadable.push_back(f);
    }

    const std::vector<Vi> faces = reference::faceLists(me);
    const std::vector<Vi> triangles = reference::fan(me);
    ASSERT_EQ(iΔ收集三角面点ξLIB(o), int32_t(triangles.size()));
    for (bool tri : {false, true})
      for (bool world : {false, true})
        for (int32_t keyIndex : {-1, 0}) {
          const std::vector<Vi>& lists = tri ? triangles : faces;
          ConsoleCapture console;
          const Bulk got = bulk(o, tri, world, keyIndex, lists.size());
          console.stop();
          for (size_t k = 0; k < lists.size(); ++k) {
            const bool neutral = std::any_of(lists[k].begin(), lists[k].end(), [](int w) { return w >= 40; });
            Bulk expected;
            if (neutral) {
              const std::vector<Vi> origin{{0, 0, 0}};
              Object flat = *o;  // the neutral answer (0, 0, 0) / (0, 0, 1), carried by the matrix
              expected.centres = kZero, expected.normals = kUp;
              if (world) {
                Floats c(3), n(3);
                for (int j = 0; j < 3; ++j) {
                  const auto& m = flat.obmat;
                  c[j] = m[0][j] * 0.0f + m[1][j] * 0.0f + m[2][j] * 0.0f + m[3][j];
                  n[j] = m[0][j] * 0.0f + m[1][j] * 0.0f + m[2][j] * 1.0f;
                }
                expected.centres = c, expected.normals = n;
              }
            } else {
              expected = reference::centresAndNormals(o, {lists[k]}, world, keyIndex == 0 ? key.data() : nullptr);
            }
            const Floats c(got.centres.begin() + 3 * k, got.centres.begin() + 3 * k + 3);
            const Floats n(got.normals.begin() + 3 * k, got.normals.begin() + 3 * k + 3);
            EXPECT_TRUE(sameBitsOrNaN(c, expected.centres) && sameBitsOrNaN(n, expected.normals))
                << "round " << round << (tri ? " triangle " : " face ") << k << (world ? " world" : "")
                << (keyIndex == 0 ? " key" : "") << ": " << show(c) << "/ " << show(n) << "expected "
                << show(expected.centres) << "/ " << show(expected.normals);
          }
        }
  }
}

// ---- whole blocks of quads or triangles -------------------------------------------------

// A side x side grid of quads, or of triangles (each quad cut in two), laid out as the host
// lays out a mesh: faces in order, each face's loops right after the previous face's.
Layout gridLayout(int side, bool triangles) {
  Layout layout;
  const uint32_t row = uint32_t(side) + 1;
  for (uint32_t y = 0; y < row; ++y)
    for (uint32_t x = 0; x < row; ++x)
      layout.positions.push_back({float(x), float(y), 0.25f * std::sin(0.1f * float(x * y))});
  for (uint32_t y = 0; y + 1 < row; ++y)
    for (uint32_t x = 0; x + 1 < row; ++x) {
      const uint32_t a = y * row + x, b = a + 1, c = a + 1 + row, d = a + row;
      if (triangles)
        layout.polygons.push_back({a, b, c}), layout.polygons.push_back({a, c, d});
      else
        layout.polygons.push_back({a, b, c, d});
    }
  return layout;
}

// The corner lists the pass reads: each face's first five corners, empty for a face whose
// loop range is not inside the loop array.
std::vector<Vi> readableFaceLists(const Mesh* me) {
  std::vector<Vi> lists;
  for (int f = 0; f < me->totpoly; ++f) {
    const MPoly& p = me->mpoly[f];
    Vi list;
    if (p.loopstart >= 0 && p.totloop >= 0 && int64_t(p.loopstart) + p.totloop <= me->totloop)
      for (int i = 0; i < std::min(p.totloop, 5); ++i) list.push_back(int(me->mloop[p.loopstart + i].v));
    lists.push_back(list);
  }
  return lists;
}

// List by list: the straightforward algorithm over `rows` positions, or the neutral answer
// (carried by the matrix in world space) for an empty list or one naming a row outside.
Bulk expectedBulk(const Object* o, const std::vector<Vi>& lists, bool world, const float* keyData, int64_t rows) {
  Bulk out;
  for (const Vi& list : lists) {
    const bool neutral =
        list.empty() || std::any_of(list.begin(), list.end(), [rows](int w) { return int64_t(uint32_t(w)) >= rows; });
    Bulk one;
    if (neutral) {
      one.centres = kZero, one.normals = kUp;
      if (world) {
        const auto& m = o->obmat;
        Floats c(3), n(3);
        for (int j = 0; j < 3; ++j) {
          c[j] = m[0][j] * 0.0f + m[1][j] * 0.0f + m[2][j] * 0.0f + m[3][j];
          n[j] = m[0][j] * 0.0f + m[1][j] * 0.0f + m[2][j] * 1.0f;
        }
        one.centres = c, one.normals = n;
      }
    } else {
      one = reference::centresAndNormals(o, {list}, world, keyData);
    }
    out.centres.insert(out.centres.end(), one.centres.begin(), one.centres.end());
    out.normals.insert(out.normals.end(), one.normals.begin(), one.normals.end());
  }
  return out;
}

// The first list whose centre or normal differs (NaN matching any NaN), or -1.
int64_t firstDifference(const Bulk& got, const Bulk& expected) {
  if (got.centres.size() != expected.centres.size() || got.normals.size() != expected.normals.size()) return -2;
  const auto same = [](float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; };
  for (size_t i = 0; i < got.centres.size(); ++i)
    if (!same(got.centres[i], expected.centres[i]) || !same(got.normals[i], expected.normals[i])) return int64_t(i / 3);
  return -1;
}

// body(lanes) with each number of lists the bulk pass can compute at once on this machine
// (4; 8 where the processor has AVX2; 16 where it has AVX-512); the widest again afterwards.
template <class Body>
void forEachLaneCount(Body body) {
  const int widest = mesh::bulkLanes();
  for (int lanes : {4, 8, 16}) {
    mesh::setBulkLanes(lanes);
    if (mesh::bulkLanes() == lanes) body(lanes);
  }
  mesh::setBulkLanes(widest);
}

// Grids of quads and of triangles (whole blocks of 64 equal faces, the fast path), clean,
// with one damage in each of blocks 1 to 9 (a corner just past the positions or at
// 0xFFFFFFFF, a corner on the last row (packed key rows: no 16 bytes to read there), a face
// with a corner fewer or more, a face reading another face's loops, a negative loop start
// or a huge corner count at a block's start, a loop start near the int32 limit), or with
// one damage to the whole mesh (the loop array cut short or to a block's middle, the vertex
// count halved, the key block cut short, non-finite coordinates). Every list, in every mode
// and at every lane count, has the straightforward algorithm's bits or the neutral answer.
TEST(MeshCentresAndNormals, BlocksOfEqualFacesMatchTheStraightforwardAlgorithm) {
  using Damage = void (*)(Mesh*, KeyBlock*);
  const std::pair<const char*, Damage> damages[] = {
      {"none", [](Mesh*, KeyBlock*) {}},
      {"one damage per block",
       [](Mesh* me, KeyBlock*) {
         MPoly* p = me->mpoly;
         me->mloop[p[64 * 1 + 6].loopstart + 2].v = uint32_t(me->totvert);
         me->mloop[p[64 * 2 + 10].loopstart + 2].v = 0xFFFFFFFFu;
         me->mloop[p[64 * 3 + 5].loopstart + 1].v = uint32_t(me->totvert - 1);
         p[64 * 4 + 20].totloop -= 1;
         p[64 * 5 + 33].totloop += 1;
         p[64 * 6 + 40].loopstart = p[3].loopstart;
         p[64 * 7].loopstart = -4;
         p[64 * 8].totloop = std::numeric_limits<int32_t>::max();
         p[64 * 9 + 9].loopstart = std::numeric_limits<int32_t>::max() - 2;
       }},
      {"loop array cut short", [](Mesh* me, KeyBlock*) { me->totloop -= 2; }},
      {"loop array cut to a block's middle", [](Mesh* me, KeyBlock*) { me->totloop = me->mpoly[64 * 6 + 30].loopstart; }},
      {"vertex count halved", [](Mesh* me, KeyBlock*) { me->totvert /= 2; }},
      {"key block cut short", [](Mesh* me, KeyBlock* kb) { kb->totelem = me->totvert - 7; }},
      {"non-finite coordinates", [](Mesh* me, KeyBlock* kb) {
         const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), -0.0f, 3e38f, 1e-40f};
         for (int i = 0; i < me->totvert; i += 37) {
           me->mvert[i].co[i % 3] = values[i % 6];
           kb->data[3 * i + (i + 1) % 3] = values[(i + 1) % 6];
         }
       }}};
  const struct {
    bool triangles, world;
    int32_t keyIndex;
  } modes[] = {{false, false, -1}, {false, true, 0}, {true, false, 0}, {true, true, -1}};
  for (bool triangleGrid : {false, true})
    for (const auto& damage : damages) {
      const char* name = damage.first;
      HostFixture host;
      Object* o = host.meshObject("Grid", gridLayout(32, triangleGrid));
      o->obmat[0][1] = 0.5f, o->obmat[2][0] = -1.25f, o->obmat[3][2] = 7.0f;
      Mesh* me = meshOf(o);
      std::vector<float> key;
      for (int i = 0; i < me->totvert; ++i) key.insert(key.end(), {me->mvert[i].co[0], me->mvert[i].co[1] * 0.5f, 1.0f});
      KeyBlock* kb = host.addKeyBlock(o, "Basis", key);
      damage.second(me, kb);
      ASSERT_GE(iΔ收集三角面点ξLIB(o), 0);
      const std::vector<Vi> faces = readableFaceLists(me), triangles = VΔΔ得V三角面序Vi面点ξtempLIBGLIB();
      for (const auto& mode : modes) {
        const std::vector<Vi>& lists = mode.triangles ? triangles : faces;
        const int64_t rows = mode.keyIndex == 0 ? std::min(me->totvert, kb->totelem) : me->totvert;
        const Bulk expected = expectedBulk(o, lists, mode.world, mode.keyIndex == 0 ? kb->data : nullptr, rows);
        forEachLaneCount([&](int lanes) {
          ConsoleCapture console;
          const Bulk got = bulk(o, mode.triangles, mode.world, mode.keyIndex, lists.size());
          console.stop();
          EXPECT_EQ(firstDifference(got, expected), -1)
              << name << (triangleGrid ? ", triangle grid" : ", quad grid") << (mode.triangles ? ", triangles" : ", faces")
              << (mode.world ? ", world" : "") << (mode.keyIndex == 0 ? ", key" : "") << ", " << lanes << " lanes";
        });
      }
    }
}

// Passes large enough to write their results around the caches, into output arrays whose
// offsets from a 64-byte boundary are the same, the same modulo 16 bytes only, or
// different for centres and normals, at every lane count: exactly the lists' floats are written, with the
// straightforward algorithm's bits, and nothing before or after them.
TEST(MeshCentresAndNormals, LargePassesIntoOutputsAtAnyOffset) {
  HostFixture host;
  Object* o = host.meshObject("Large", gridLayout(600, false));
  o->obmat[1][0] = 0.75f, o->obmat[3][1] = -2.0f;
  Mesh* me = meshOf(o);
  me->mloop[me->mpoly[123457].loopstart + 3].v = uint32_t(me->totvert) + 5;
  me->mvert[777].co[1] = std::numeric_limits<float>::quiet_NaN();
  ASSERT_GE(iΔ收集三角面点ξLIB(o), 0);
  const std::vector<Vi> faces = readableFaceLists(me), triangles = VΔΔ得V三角面序Vi面点ξtempLIBGLIB();
  // The same 64-byte phase, the same 16-byte phase only, and different phases.
  const std::pair<int, int> offsets[] = {{0, 0}, {3, 3}, {0, 4}, {1, 2}};
  const float guard = -123.0f;
  const struct {
    bool triangles, world;
  } modes[] = {{false, false}, {false, true}, {true, true}};
  for (const auto& mode : modes) {
    const std::vector<Vi>& lists = mode.triangles ? triangles : faces;
    const size_t n = 3 * lists.size();
    const Bulk expected = expectedBulk(o, lists, mode.world, nullptr, me->totvert);
    forEachLaneCount([&](int lanes) {
      for (const auto& offset : offsets) {
        Floats c(n + 8, guard), d(n + 8, guard);
        {
          ConsoleCapture console;
          ΔΔΔ收集面位法(o, mode.triangles, mode.world, -1, c.data() + offset.first, d.data() + offset.second);
        }
        const Bulk got{Floats(c.begin() + offset.first, c.begin() + offset.first + long(n)),
                       Floats(d.begin() + offset.second, d.begin() + offset.second + long(n))};
        EXPECT_EQ(firstDifference(got, expected), -1)
            << mode.triangles << mode.world << " " << offset.first << offset.second << " " << lanes;
        for (const auto& [buffer, at] : {std::pair<const Floats&, int>{c, offset.first}, {d, offset.second}}) {
          EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + at, [guard](float x) { return x == guard; }));
          EXPECT_TRUE(std::all_of(buffer.begin() + at + long(n), buffer.end(), [guard](float x) { return x == guard; }));
        }
      }
    });
  }
}

// The many-faces centre routine against the one-face routine, face by face, over faces of 0
// to 7 corners in runs (quads and triangles next to n-gons), adversarial positions, corners
// naming missing vertices at every corner position, and loop ranges of any int32; from the
// mesh's vertices (20-byte rows), a key block (12-byte rows) and a view shorter than the
// mesh. Every range [first, last) writes exactly its 3 (last - first) floats and adds the
// box of its finite centres to the box it is given.
TEST(MeshFaceGeometry, ManyFaceCentresMatchTheOneFaceCentre) {
  std::mt19937 random(20261231);
  const float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
  const float specials[] = {0.0f, -0.0f, kNaN, kInf, -kInf, 3e38f, -3e38f, 1e-40f, -1e-45f, 0.1f};
  const int32_t ranges[] = {0, 1, 2, 3, -1, -4, 7, std::numeric_limits<int32_t>::max(),
                            std::numeric_limits<int32_t>::max() - 2, std::numeric_limits<int32_t>::min()};
  for (int round = 0; round < 4; ++round) {
    HostFixture host;
    Layout layout;
    const int vertices = 30;
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
    std::uniform_int_distribution<int> pick(0, 9), special(0, int(std::size(specials)) - 1);
    for (int i = 0; i < vertices; ++i) {
      Vec3 p{coordinate(random), coordinate(random), coordinate(random)};
      for (float& c : p)
        if (round > 0 && pick(random) == 0) c = specials[special(random)];
      layout.positions.push_back(p);
    }
    std::uniform_int_distribution<uint32_t> vertex(0, vertices - 1);
    std::uniform_int_distribution<int> run(1, 6), size(0, 7);
    while (layout.polygons.size() < 150) {
      const int corners = pick(random) < 4 ? 4 : pick(random) < 5 ? 3 : size(random);
      for (int r = run(random); r > 0; --r) {
        std::vector<uint32_t> face(static_cast<size_t>(corners));
        for (uint32_t& w : face) w = pick(random) == 0 ? uint32_t(vertices) + vertex(random) % 3 : vertex(random);
        if (!face.empty() && pick(random) == 0) face[vertex(random) % face.size()] = 0xFFFFFFFFu;
        layout.polygons.push_back(face);
      }
    }
    Object* o = host.meshObject("Centres" + std::to_string(round), layout);
    Mesh* me = meshOf(o);
    std::uniform_int_distribution<int> anyRange(0, int(std::size(ranges)) - 1);
    for (int32_t f = 0; f < me->totpoly; ++f) {
      if (pick(random) != 0) continue;
      int32_t& field = pick(random) < 5 ? me->mpoly[f].loopstart : me->mpoly[f].totloop;
      field = ranges[anyRange(random)];
    }
    std::vector<float> key(3 * vertices);
    for (float& k : key) k = pick(random) == 0 ? specials[special(random)] : coordinate(random);
    const kovra::host::PositionView sources[] = {kovra::host::vertexPositions(me),
                                                 kovra::host::keyPositions(host.addKeyBlock(o, "Basis", key)),
                                                 kovra::host::vertexPositions(me).prefix(vertices - 4)};
    const kovra::host::FaceView faces = kovra::host::facesOf(me);
    std::uniform_int_distribution<int32_t> bound(0, me->totpoly);
    for (const kovra::host::PositionView& positions : sources) {
      Floats expected;
      for (int32_t f = 0; f < faces.count; ++f) {
        float c[3];
        if (!mesh::readableFaceCentre(positions, faces.corners(f), c)) std::fill(c, c + 3, kNaN);
        expected.insert(expected.end(), c, c + 3);
      }
      for (int trial = 0; trial < 20; ++trial) {
        int32_t first = bound(random), last = bound(random);
        if (trial == 0) first = 0, last = faces.count;
        if (first > last) std::swap(first, last);
        const float guard = -123.0f;
        Floats got(3 * size_t(last - first) + 4, guard);
        // A box already holding a point: what the range adds comes on top of it.
        mesh::FiniteBox box, expectedBox;
        for (mesh::FiniteBox* b : {&box, &expectedBox}) {
          std::fill(b->lo, b->lo + 3, 1.0f), std::fill(b->hi, b->hi + 3, 1.0f);
          b->count = 1;
        }
        mesh::readableFaceCentres(positions, faces, first, last, got.data(), box);
        for (int32_t f = first; f < last; ++f) {
          const Floats g(got.begin() + 3 * (f - first), got.begin() + 3 * (f - first) + 3);
          const Floats e(expected.begin() + 3 * f, expected.begin() + 3 * f + 3);
          ASSERT_TRUE(sameBitsOrNaN(g, e)) << "round " << round << ", face " << f << " of [" << first << ", " << last
                                           << "): " << show(g) << " expected " << show(e);
          if (std::all_of(e.begin(), e.end(), [](float c) { return std::isfinite(c); })) {
            for (int c = 0; c < 3; ++c)
              expectedBox.lo[c] = std::min(expectedBox.lo[c], e[c]), expectedBox.hi[c] = std::max(expectedBox.hi[c], e[c]);
            ++expectedBox.count;
          }
        }
        EXPECT_TRUE(sameBits(Floats(got.end() - 4, got.end()), {guard, guard, guard, guard})) << first << " " << last;
        EXPECT_TRUE(sameBits(box.lo, expectedBox.lo) && sameBits(box.hi, expectedBox.hi)) << first << " " << last;
        EXPECT_EQ(box.count, expectedBox.count) << first << " " << last;
      }
    }
  }
}

// The fan is rebuilt into the list's kept storage when it fits, and grows it when not:
// meshes of growing and shrinking size all give the straightforward fan.
TEST(MeshTriangulation, RebuildsOfGrowingAndShrinkingMeshes) {
  std::mt19937 random(5);
  for (int faces : {3, 40, 7, 0, 120, 120, 1}) {
    HostFixture host;
    Layout layout;
    for (int i = 0; i < 10; ++i) layout.positions.push_back({float(i), 0, 0});
    std::uniform_int_distribution<int> corners(0, 7);
    std::uniform_int_distribution<uint32_t> vertex(0, 9);
    for (int f = 0; f < faces; ++f) {
      std::vector<uint32_t> face(static_cast<size_t>(corners(random)));
      for (uint32_t& w : face) w = vertex(random);
      layout.polygons.push_back(face);
    }
    Object* o = host.meshObject("Fan", layout);
    std::vector<Vi> expected;
    for (const auto& face : layout.polygons) {
      if (face.size() < 3) {
        Vi t{0, 0, 0};
        for (size_t j = 0; j < face.size(); ++j) t[j] = int(face[j]);
        expected.push_back(t);
      }
      for (size_t j = 2; j < face.size(); ++j) expected.push_back({int(face[0]), int(face[j - 1]), int(face[j])});
    }
    EXPECT_EQ(iΔ收集三角面点ξLIB(o), int32_t(expected.size())) << faces;
    EXPECT_EQ(VΔΔ得V三角面序Vi面点ξtempLIBGLIB(), expected) << faces;
  }
}

}  // namespace

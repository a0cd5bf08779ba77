// Side directions along a line on a mesh surface: the nearest face of each line point, the
// side vector search, the face x direction, and the oriented side of one point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kovra/mesh.h"
#include "support/compare.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::HostFixture;
using kovra::test::meshOf;
using kovra::test::show;
using kovra::test::Vec3;

namespace {

using Layout = HostFixture::MeshLayout;
using Floats = std::vector<float>;
using Faces = std::vector<int32_t>;

constexpr int32_t kUnwritten = -7;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

Floats xyz(const v& a) { return {a.x, a.y, a.z}; }

Floats flat(const std::vector<Vec3>& points) {
  Floats out;
  for (const Vec3& p : points) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A unit square around (cx, cy, 0), corners counter-clockwise (normal +z).
void addSquare(Layout& layout, float cx, float cy) {
  const uint32_t first = static_cast<uint32_t>(layout.positions.size());
  for (Vec3 corner : {Vec3{-0.5f, -0.5f, 0}, Vec3{0.5f, -0.5f, 0}, Vec3{0.5f, 0.5f, 0}, Vec3{-0.5f, 0.5f, 0}})
    layout.positions.push_back({cx + corner[0], cy + corner[1], 0});
  layout.polygons.push_back({first, first + 1, first + 2, first + 3});
}

Layout squares(std::initializer_list<std::array<float, 2>> centres) {
  Layout layout;
  for (const auto& c : centres) addSquare(layout, c[0], c[1]);
  return layout;
}

struct Search {
  bool failed;
  Faces faces;
};

Search shortestFaces(Object* o, const std::vector<Vec3>& points, float tolerance) {
  Floats p = flat(points);
  Search s{false, Faces(points.size(), kUnwritten)};
  s.failed = GetShortestFacesF(o, nullptr, nullptr, p.data(), static_cast<int32_t>(points.size()), tolerance,
                               s.faces.data());
  return s;
}

// The nearest-face search written out plainly: every face for every point, its centre from
// vΔ求面位LIB, faces without corners having no centre.
Search referenceShortestFaces(Object* o, const Floats& points, float tolerance) {
  Mesh* me = meshOf(o);
  const size_t count = points.size() / 3;
  Search s{false, Faces(count, kUnwritten)};
  int32_t last = 0;
  for (size_t i = 0; i < count; ++i) {
    if (s.failed) {
      s.faces[i] = last;
      continue;
    }
    const float x = points[3 * i], y = points[3 * i + 1], z = points[3 * i + 2];
    float best = 1000000.0f;
    bool found = false;
    for (int32_t f = 0; f < me->totpoly; ++f) {
      if (me->mpoly[f].totloop == 0) continue;
      const v m = vΔ求面位LIB(me, me->mvert, me->mloop, &me->mpoly[f]);
      if (std::fabs(m.x - x) > tolerance || std::fabs(m.y - y) > tolerance || std::fabs(m.z - z) > tolerance)
        continue;
      const float d = std::sqrt((m.y - y) * (m.y - y) + (m.x - x) * (m.x - x) + (m.z - z) * (m.z - z));
      if (best > d) {
        best = d;
        found = true;
        s.faces[i] = f;
        last = f;
      }
    }
    if (!found) s.failed = true;
  }
  return s;
}

// ---- nearest face of each point ---------------------------------------------------------

TEST(MeshLineFaces, NearestFaceOfEachPoint) {
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    float tolerance;
    bool failed;
    Faces faces;
  } cases[] = {
      {"each point on its own face", {{0.1f, 0, 0}, {1.9f, 0, 0}}, 0.5f, false, {0, 1}},
      // The first point finds nothing: no search for the second, which gets face 0.
      {"first point fails", {{5, 0, 0}, {0.1f, 0, 0}}, 0.5f, true, {kUnwritten, 0}},
      // Later points get the last face found before the failure.
      {"later failure", {{1.9f, 0, 0}, {5, 0, 0}, {0.1f, 0, 0}}, 0.5f, true, {1, kUnwritten, 1}},
      // The box is inclusive per axis: 0.5 away in y passes; 0.75 away in z does not,
      // although no other face is nearer.
      {"box bound inclusive", {{0, 0.5f, 0}}, 0.5f, false, {0}},
      {"outside the box in z", {{2, 0, 0.75f}}, 0.5f, true, {kUnwritten}},
      // Both centres at distance 1 from the point: the lower index wins.
      {"distance tie", {{1, 0, 0}}, 2.0f, false, {0}},
      {"negative tolerance", {{0, 0, 0}}, -1.0f, true, {kUnwritten}},
      // A NaN tolerance rejects nothing by the box; the nearest face still wins.
      {"NaN tolerance", {{1.9f, 0, 0}}, kNaN, false, {1}},
      {"NaN point", {{kNaN, 0, 0}}, 0.5f, true, {kUnwritten}},
      {"no points", {}, 0.5f, false, {}},
  };
  for (const Case& c : cases) {
    HostFixture host;
    Object* o = host.meshObject("Two", squares({{0, 0}, {2, 0}}));
    const Search s = shortestFaces(o, c.points, c.tolerance);
    EXPECT_EQ(s.failed, c.failed) << c.name;
    EXPECT_EQ(s.faces, c.faces) << c.name;
  }
}

TEST(MeshLineFaces, MeshWithoutFacesFailsEveryPoint) {
  HostFixture host;
  Object* o = host.meshObject("Empty", {});
  const Search s = shortestFaces(o, {{0, 0, 0}, {1, 1, 1}}, 100.0f);
  EXPECT_TRUE(s.failed);
  EXPECT_EQ(s.faces, (Faces{kUnwritten, 0}));
}

TEST(MeshLineFaces, FacesWithoutAPositionAreNeverTaken) {
  // Face 0 has no corners and face 1 names a vertex the mesh does not have: neither has a
  // centre, so the point at the origin takes face 2, farther away.
  HostFixture host;
  Layout layout = squares({{3, 0}});
  layout.polygons.insert(layout.polygons.begin(), std::vector<uint32_t>{0, 1, 2, 99});
  layout.polygons.insert(layout.polygons.begin(), std::vector<uint32_t>{});
  Object* o = host.meshObject("Broken", layout);
  const Search s = shortestFaces(o, {{0, 0, 0}}, 10.0f);
  EXPECT_FALSE(s.failed);
  EXPECT_EQ(s.faces, Faces{2});
}

// Random meshes with coinciding, far-off and cornerless faces, searched by lines long
// enough for the indexed search (the whole line, and each point as a line of 8 copies so
// that an early failure hides none); each must match the plain search exactly.
TEST(MeshLineFaces, LongLinesMatchThePlainSearch) {
  std::mt19937 random(20240611);
  std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
  std::uniform_real_distribution<float> jitter(-1.0f, 1.0f);
  const float tolerances[] = {0.0f, 0.25f, 1.0f, 3.0f, 50.0f, kInf, kNaN, -1.0f};
  for (int trial = 0; trial < 40; ++trial) {
    Layout layout;
    const int faceCount = trial % 2 == 0 ? 70 : 600;
    for (int f = 0; f < faceCount; ++f) {
      if (f % 37 == 5) {
        layout.polygons.push_back({});  // no corners
        continue;
      }
      const uint32_t first = static_cast<uint32_t>(layout.positions.size());
      const int corners = 3 + f % 3;
      // Some faces repeat an earlier face's position: equal centres tie.
      const bool repeat = f % 11 == 3 && !layout.positions.empty();
      const Vec3 base = repeat ? layout.positions[0] : Vec3{coordinate(random), coordinate(random), coordinate(random)};
      std::vector<uint32_t> polygon;
      for (int k = 0; k < corners; ++k) {
        layout.positions.push_back(repeat ? layout.positions[k % 3]
                                        : Vec3{base[0] + jitter(random), base[1] + jitter(random), base[2]});
        polygon.push_back(first + static_cast<uint32_t>(k));
      }
      layout.polygons.push_back(polygon);
    }
    HostFixture host;
    Object* o = host.meshObject("Random", layout);
    Mesh* me = meshOf(o);
    // Points on and near face centres, between pairs of centres (distance ties) and
    // exactly one tolerance away along an axis (the box bound).
    const float tolerance = tolerances[trial % 8];
    Floats points;
    for (int i = 0; i < 60; ++i) {
      const v a = vΔ求面位LIB(me, me->mvert, me->mloop, &me->mpoly[random() % me->totpoly]);
      const v b = vΔ求面位LIB(me, me->mvert, me->mloop, &me->mpoly[random() % me->totpoly]);
      switch (i % 4) {
        case 0: points.insert(points.end(), {a.x, a.y, a.z}); break;
        case 1: points.insert(points.end(), {a.x + 0.1f * jitter(random), a.y + 0.1f * jitter(random), a.z}); break;
        case 2: points.insert(points.end(), {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f}); break;
        default: points.insert(points.end(), {a.x + (std::isfinite(tolerance) ? tolerance : 1.0f), a.y, a.z}); break;
      }
    }
    if (trial % 5 == 4) points[3 * 40] = 1000.0f;  // a late failure
    auto compare = [o, tolerance, trial](const Floats& line, const std::string& what) {
      const Search expected = referenceShortestFaces(o, line, tolerance);
      Search s{false, Faces(line.size() / 3, kUnwritten)};
      s.failed = GetShortestFacesF(o, nullptr, nullptr, const_cast<float*>(line.data()),
                                   static_cast<int32_t>(line.size() / 3), tolerance, s.faces.data());
      EXPECT_EQ(s.failed, expected.failed) << "trial " << trial << ", " << what;
      EXPECT_EQ(s.faces, expected.faces) << "trial " << trial << ", " << what;
    };
    compare(points, "whole line");
    for (size_t i = 0; i < points.size() / 3; ++i) {
      Floats copies;
      for (int k = 0; k < 8; ++k) copies.insert(copies.end(), points.begin() + 3 * i, points.begin() + 3 * i + 3);
      compare(copies, "point " + std::to_string(i));
    }
  }
}

// ---- side vector and face x direction ---------------------------------------------------

TEST(MeshLineSides, SideVectorIsTheFirstSegmentNotAlongTheNormal) {
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    int32_t end, start;
    Floats expected;
  } cases[] = {
      {"first segment", {{0, 0, 0}, {1, 0, 0}}, 2, 0, {0, 1, 0}},
      {"not normalised", {{0, 0, 0}, {3, 0, 0}}, 2, 0, {0, 3, 0}},
      {"segment along the normal skipped", {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, 3, 0, {0, 1, 0}},
      {"repeated point skipped", {{0, 0, 0}, {0, 0, 0}, {0, -2, 0}}, 3, 0, {2, 0, 0}},
      {"from start", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 3, 1, {-1, 0, 0}},
      {"end bounds the segments", {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, 2, 0, {0, 0, 0}},
      {"start at end - 1", {{0, 0, 0}, {1, 0, 0}}, 2, 1, {0, 0, 0}},
      {"start past end", {{0, 0, 0}, {1, 0, 0}}, 2, 5, {0, 0, 0}},
      {"start below 0 searches from 0", {{0, 0, 0}, {1, 0, 0}}, 2, -3, {0, 1, 0}},
      {"end below 0", {{0, 0, 0}, {1, 0, 0}}, -1, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    HostFixture host;
    Object* o = host.meshObject("Square", squares({{0, 0}}));
    Mesh* me = meshOf(o);
    Floats points = flat(c.points);  // exactly sized: a read past it shows under the asan preset
    const Floats got = xyz(vΔ寻找不平行Г(me, me->mvert, me->mpoly, points.data(), nullptr, c.end, c.start));
    EXPECT_EQ(got, c.expected) << c.name << ": " << show(got);
  }
}

TEST(MeshLineSides, SideVectorOnDegenerateFaces) {
  HostFixture host;
  // Face 0: all corners at one point (guarded normal 0, so no side); face 1: two corners
  // (normal (0, 0, 1)). A NaN segment gives a NaN side, which counts as found.
  Layout layout{{{1, 1, 1}, {0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 2}}, {}};
  Object* o = host.meshObject("Degenerate", layout);
  Mesh* me = meshOf(o);
  Floats points = flat({{0, 0, 0}, {1, 0, 0}});
  EXPECT_EQ(xyz(vΔ寻找不平行Г(me, me->mvert, &me->mpoly[0], points.data(), nullptr, 2, 0)), (Floats{0, 0, 0}));
  EXPECT_EQ(xyz(vΔ寻找不平行Г(me, me->mvert, &me->mpoly[1], points.data(), nullptr, 2, 0)), (Floats{0, 1, 0}));
  Floats nan = flat({{0, 0, 0}, {kNaN, 0, 0}, {1, 0, 0}});
  EXPECT_TRUE(std::isnan(vΔ寻找不平行Г(me, me->mvert, &me->mpoly[1], nan.data(), nullptr, 3, 0).y));
}

TEST(MeshLineSides, FaceXDirectionIsCornerZeroMinusCornerOne) {
  HostFixture host;
  Layout layout{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {4, 5, 6}},
            {{3, 1, 2}, {0, 1, 2, 3}, {2}, {}, {0, 77, 2}},
            {}};
  Object* o = host.meshObject("X", layout);
  Mesh* me = meshOf(o);
  struct Case {
    int face;
    Floats expected;
  } cases[] = {
      {0, {3, 5, 6}},
      {1, {-1, 0, 0}},
      {2, {0, 0, 0}},  // one corner
      {3, {0, 0, 0}},  // no corners
      {4, {0, 0, 0}},  // corner 1 outside Mesh.totvert
  };
  for (const Case& c : cases)
    EXPECT_EQ(xyz(vΔΔ求面x方向(me, me->mvert, &me->mpoly[c.face])), c.expected) << "face " << c.face;
}

// ---- oriented side of one point ---------------------------------------------------------

struct Oriented {
  Floats side, previous;
};

// One call on a unit square at the origin (normal +z), every point on face 0.
struct Line {
  HostFixture host;
  Object* object = host.meshObject("Square", squares({{0, 0}}));
  Floats points;
  Faces faces;

  explicit Line(const std::vector<Vec3>& p) : points(flat(p)), faces(p.size(), 0) {}

  Oriented call(int32_t index, Floats side, Floats previous, bool smooth = false) {
    v s(side[0], side[1], side[2]);
    RepairFrontBackLinesCrossF(object, index, static_cast<int32_t>(faces.size()), points.data(), faces.data(),
                               smooth, previous.data(), &s);
    return {xyz(s), previous};
  }
};

TEST(MeshLineOrientedSide, ComputedSideIsNormalisedAndOriented) {
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    int32_t index;
    Floats previous;
    Floats side;
  } cases[] = {
      // Segment along -x gives (0, -3, 0): normalised to (0, -1, 0), pi from the previous
      // direction, so flipped.
      {"flipped at pi", {{3, 0, 0}, {0, 0, 0}, {-3, 0, 0}}, 1, {0, 1, 0}, {0, 1, 0}},
      {"kept at 0", {{3, 0, 0}, {0, 0, 0}, {-3, 0, 0}}, 1, {0, -1, 0}, {0, -1, 0}},
      // The last point has no segment ahead: the search restarts at the line's start.
      {"last point uses the first segment", {{0, 0, 0}, {2, 0, 0}, {2, 0, 5}}, 2, {0, 1, 0}, {0, 1, 0}},
      // Index 0 or a zero previous direction: normalised only.
      {"index 0 not oriented", {{3, 0, 0}, {0, 0, 0}}, 0, {0, 1, 0}, {0, -1, 0}},
      {"zero previous not oriented", {{3, 0, 0}, {0, 0, 0}, {-3, 0, 0}}, 1, {0, 0, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    Line line(c.points);
    const Oriented got = line.call(c.index, {0, 0, 0}, c.previous);
    EXPECT_EQ(got.side, c.side) << c.name << ": " << show(got.side);
    EXPECT_EQ(got.previous, c.side) << c.name << ": " << show(got.previous);
  }
}

TEST(MeshLineOrientedSide, IncomingSideIsOnlyNormalisedAndOriented) {
  // No search: the points and faces are never read.
  v side(3, 0, 4);
  float previous[3] = {0, 0, 0};
  HostFixture host;
  Object* o = host.meshObject("Square", squares({{0, 0}}));
  RepairFrontBackLinesCrossF(o, 4, 2, nullptr, nullptr, false, previous, &side);
  const float inverse = 1.0f / std::sqrt(25.0f);
  EXPECT_EQ(xyz(side), (Floats{3 * inverse, 0, 4 * inverse}));
  EXPECT_EQ((Floats{previous[0], previous[1], previous[2]}), xyz(side));
}

TEST(MeshLineOrientedSide, AngleToThePreviousDirectionDecidesTheFlip) {
  struct Case {
    double degrees;
    bool flipped;
  } cases[] = {{10, false}, {44, false}, {60, false}, {89, false}, {91, true}, {100, true}, {134, true},
               {136, true},  {179, true}};
  for (const Case& c : cases)
    for (bool smooth : {false, true}) {
      Line line({{0, 0, 0}});
      const float x = static_cast<float>(std::cos(c.degrees * M_PI / 180.0));
      const float y = static_cast<float>(std::sin(c.degrees * M_PI / 180.0));
      const Oriented got = line.call(1, {2 * x, 2 * y, 0}, {5, 0, 0}, smooth);
      const float sign = c.flipped ? -1.0f : 1.0f;
      EXPECT_NEAR(got.side[0], sign * x, 1e-6f) << c.degrees << " degrees, smooth " << smooth;
      EXPECT_NEAR(got.side[1], sign * y, 1e-6f) << c.degrees << " degrees, smooth " << smooth;
      EXPECT_EQ(got.previous, got.side);
    }
}

TEST(MeshLineOrientedSide, LastResortIsTheFaceXDirectionCarriedAsAPoint) {
  // Every segment runs along the face normal: the side is corner 0 - corner 1 = (-1, 0, 0)
  // carried by Object.obmat, a quarter turn about z and a translation (0, 0, 3).
  Line line({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}});
  const float obmat[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 3, 1}};
  std::memcpy(line.object->obmat, obmat, sizeof obmat);
  const Oriented got = line.call(0, {0, 0, 0}, {0, 0, 0});
  const float inverse = 1.0f / std::sqrt(10.0f);
  EXPECT_EQ(got.side, (Floats{0, -1 * inverse, 3 * inverse})) << show(got.side);
  EXPECT_EQ(got.previous, got.side);
}

TEST(MeshLineOrientedSide, NoDirectionGivesZeroAndKeepsThePrevious) {
  struct Case {
    const char* name;
    int32_t index;
    int32_t face;
    bool degenerate;
  } cases[] = {
      {"every fallback zero", 1, 0, true},
      {"index below 0", -1, 0, false},
      {"index at the count", 3, 0, false},
      {"face index at Mesh.totpoly", 1, 1, false},
      {"face index below 0", 1, -2, false},
  };
  for (const Case& c : cases) {
    HostFixture host;
    // A degenerate face: all corners at one point, so no normal and no x direction.
    Layout layout = c.degenerate ? Layout{{{1, 1, 0}}, {{0, 0, 0, 0}}, {}} : squares({{0, 0}});
    Object* o = host.meshObject("Face", layout);
    Floats points = flat({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    Faces faces(3, c.face);
    float previous[3] = {0, 0.6f, 0.8f};
    v side;
    RepairFrontBackLinesCrossF(o, c.index, 3, points.data(), faces.data(), true, previous, &side);
    EXPECT_EQ(xyz(side), (Floats{0, 0, 0})) << c.name;
    EXPECT_EQ((Floats{previous[0], previous[1], previous[2]}), (Floats{0, 0.6f, 0.8f})) << c.name;
  }
}

TEST(MeshLineOrientedSide, WalkingALineKeepsOneSide) {
  // A U-turn over the square's plane: the raw side turns by a quarter at each corner
  // and would reverse on the way back; each exact quarter turn is flipped, so the sides
  // come out (0,1), (0,1), (1,0), (0,1), (0,1), (0,1).
  Line line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}});
  const std::vector<Floats> expected{{0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
  Floats previous{0, 0, 0};
  for (int32_t k = 0; k < 6; ++k) {
    const Oriented got = line.call(k, {0, 0, 0}, previous);
    EXPECT_EQ(got.side, expected[static_cast<size_t>(k)]) << "point " << k << ": " << show(got.side);
    const float dot = got.side[0] * previous[0] + got.side[1] * previous[1] + got.side[2] * previous[2];
    EXPECT_GE(dot, 0.0f) << "point " << k;
    previous = got.previous;
  }
}

}  // namespace

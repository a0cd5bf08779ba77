// Point-in-polygon test: plane choice, box test, even-odd crossings and their boundary rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "kovra/mesh.h"

namespace {

using kovra::v;
using kovra::Vv;

const Vv kUnitSquare{v(0, 0, 0), v(1, 0, 0), v(1, 1, 0), v(0, 1, 0)};
const Vv kLShape{v(0, 0, 0), v(2, 0, 0), v(2, 1, 0), v(1, 1, 0), v(1, 2, 0), v(0, 2, 0)};

struct Case {
  const char* what;
  const Vv* polygon;
  float point[3];
  float flatness;
  bool fullTest;
  bool inside;
};

void check(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c)
    EXPECT_EQ(bΔΔ是在多边形内LIB(c->point, *c->polygon, c->flatness, c->fullTest), c->inside) << c->what;
}

TEST(MeshPointInPolygon, PlaneAndBox) {
  const Vv inPlaneX3{v(3, 0, 0), v(3, 1, 0), v(3, 1, 1), v(3, 0, 1)};
  const Vv inPlaneY3{v(0, 3, 0), v(1, 3, 0), v(1, 3, 1), v(0, 3, 1)};
  const Case cases[] = {
      {"(x, y) plane: z is not examined", &kUnitSquare, {0.5f, 0.5f, 7}, 0.001f, true, true},
      {"outside by the box", &kUnitSquare, {1.5f, 0.5f, 0}, 0.001f, true, false},
      {"box only", &kUnitSquare, {0.99f, 0.01f, 0}, 0.001f, false, true},
      {"flatness equal to the extent is not flat", &kUnitSquare, {0.5f, 0.5f, 7}, 1.0f, true, true},
      {"flatness above the x extent picks (y, z), where z = 7 is off the box", &kUnitSquare, {0.5f, 0.5f, 7}, 1.5f,
       false, false},
      {"L shape: inside its box", &kLShape, {1.5f, 1.5f, 0}, 0.001f, false, true},
      {"L shape: outside the polygon", &kLShape, {1.5f, 1.5f, 0}, 0.001f, true, false},
      {"L shape: on the box's corner passes the box", &kLShape, {2, 2, 0}, 0.001f, false, true},
      {"plane x = 3: (y, z), x is not examined", &inPlaneX3, {9, 0.5f, 0.5f}, 0.001f, true, true},
      {"plane y = 3: (x, z), inside", &inPlaneY3, {0.5f, 3, 0.5f}, 0.001f, true, true},
      {"plane y = 3: (x, z), outside", &inPlaneY3, {1.5f, 3, 0.5f}, 0.001f, true, false},
      {"plane y = 3: y is not examined", &inPlaneY3, {0.5f, -8, 0.5f}, 0.001f, true, true},
      {"a NaN coordinate is never inside", &kUnitSquare, {std::nanf(""), 0.5f, 0}, 0.001f, false, false},
  };
  check(std::begin(cases), std::end(cases));
}

// Pinned boundary rules of the crossing test (ray toward +x in the (x, y) plane, edges
// half-open in y): the square owns its left and bottom edges and the corner (0, 0) only.
TEST(MeshPointInPolygon, BoundaryRules) {
  const Case cases[] = {
      {"left edge", &kUnitSquare, {0, 0.5f, 0}, 0.001f, true, true},
      {"bottom edge", &kUnitSquare, {0.5f, 0, 0}, 0.001f, true, true},
      {"right edge", &kUnitSquare, {1, 0.5f, 0}, 0.001f, true, false},
      {"top edge", &kUnitSquare, {0.5f, 1, 0}, 0.001f, true, false},
      {"corner (0, 0)", &kUnitSquare, {0, 0, 0}, 0.001f, true, true},
      {"corner (1, 0)", &kUnitSquare, {1, 0, 0}, 0.001f, true, false},
      {"corner (0, 1)", &kUnitSquare, {0, 1, 0}, 0.001f, true, false},
      {"corner (1, 1)", &kUnitSquare, {1, 1, 0}, 0.001f, true, false},
      // The ray from (0.5, 1) runs along the horizontal edge (2,1)-(1,1): that edge does not
      // count, the vertical edge (1,1)-(1,2) above the corner does.
      {"L shape: ray along a horizontal edge", &kLShape, {0.5f, 1, 0}, 0.001f, true, true},
      {"L shape: on a horizontal top edge", &kLShape, {1.5f, 1, 0}, 0.001f, true, false},
      {"L shape: on the inner corner", &kLShape, {1, 1, 0}, 0.001f, true, false},
      {"L shape: on an inner vertical edge", &kLShape, {1, 1.5f, 0}, 0.001f, true, false},
  };
  check(std::begin(cases), std::end(cases));
}

TEST(MeshPointInPolygon, DegeneratePolygons) {
  const Vv empty;
  const Vv single{v(1, 2, 3)};
  const Vv segment{v(0, 0, 0), v(1, 1, 0)};
  const Vv collinear{v(0, 0, 0), v(1, 1, 0), v(2, 2, 0), v(1, 1, 0)};
  const Case cases[] = {
      {"empty, box only", &empty, {0, 0, 0}, 0.001f, false, false},
      {"empty, full test", &empty, {0, 0, 0}, 0.001f, true, false},
      {"one corner: its box in the (y, z) plane", &single, {9, 2, 3}, 0.001f, false, true},
      {"one corner, full test", &single, {9, 2, 3}, 0.001f, true, false},
      {"two corners, box only", &segment, {0.5f, 0.5f, 0}, 0.001f, false, true},
      {"two corners, full test", &segment, {0.5f, 0.5f, 0}, 0.001f, true, false},
      {"zero area, off its line", &collinear, {0.5f, 0.4f, 0}, 0.001f, true, false},
      {"zero area, off its line on the other side", &collinear, {1.5f, 1.6f, 0}, 0.001f, true, false},
      {"zero area, box only", &collinear, {1.5f, 1.6f, 0}, 0.001f, false, true},
  };
  check(std::begin(cases), std::end(cases));
}

// The box spans the corners themselves, also beyond 10000 units from the origin: there a
// box starting at +-10000 would stretch to 10000, take the plane x = 20000 for not flat
// across x, and count points between 10000 and the polygon as in its box.
TEST(MeshPointInPolygon, FarPolygons) {
  const Vv inPlaneX{v(20000, 0, 0), v(20000, 1, 0), v(20000, 1, 1), v(20000, 0, 1)};
  const Vv farSquare{v(20000, 20000, 0), v(20001, 20000, 0), v(20001, 20001, 0), v(20000, 20001, 0)};
  const Vv farNegative{v(-20001, -20001, 0), v(-20000, -20001, 0), v(-20000, -20000, 0), v(-20001, -20000, 0)};
  const Case cases[] = {
      {"plane x = 20000 is flat across x", &inPlaneX, {20000, 0.5f, 0.5f}, 0.001f, true, true},
      {"plane x = 20000, outside", &inPlaneX, {20000, 1.5f, 0.5f}, 0.001f, true, false},
      {"far square, inside", &farSquare, {20000.5f, 20000.5f, 0}, 0.001f, true, true},
      {"far square, between 10000 and the square", &farSquare, {15000, 20000.5f, 0}, 0.001f, false, false},
      {"far negative square, inside", &farNegative, {-20000.5f, -20000.5f, 0}, 0.001f, true, true},
      {"far negative square, between the square and -10000", &farNegative, {-20000.5f, -15000, 0}, 0.001f, false,
       false},
  };
  check(std::begin(cases), std::end(cases));
}

// The test as first written: one box over all three axes, the plane's axes chosen at run
// time and the crossing loop indexing both corners of each edge.
bool straightforwardInside(const float* p, const Vv& polygon, float flatness, bool fullTest) {
  float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (const v& corner : polygon)
    for (int axis = 0; axis < 3; ++axis) {
      if (corner.data()[axis] < lo[axis]) lo[axis] = corner.data()[axis];
      if (corner.data()[axis] > hi[axis]) hi[axis] = corner.data()[axis];
    }
  int a = 1, b = 0;
  if (flatness > std::fabs(hi[0] - lo[0]))
    a = 1, b = 2;
  else if (flatness > std::fabs(hi[1] - lo[1]))
    a = 0, b = 2;
  for (int axis : {a, b})
    if (!(lo[axis] <= p[axis] && p[axis] <= hi[axis])) return false;
  if (!fullTest) return true;
  bool inside = false;
  const size_t n = polygon.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const float ai = polygon[i].data()[a], aj = polygon[j].data()[a];
    if ((ai > p[a]) != (aj > p[a])) {
      const float s = (p[a] - ai) / (aj - ai) * (polygon[j].data()[b] - polygon[i].data()[b]) + polygon[i].data()[b];
      if (s > p[b]) inside = !inside;
    }
  }
  return inside;
}

// Random polygons on a coarse lattice (so that points fall on corners and edges, corners
// repeat and edges run along the ray) in all three planes, with NaN corners and points, and
// flatness values at and around the extents: the same answers as the straightforward form.
TEST(MeshPointInPolygon, SameAnswersAsTheStraightforwardForm) {
  std::mt19937 random(44);
  std::uniform_int_distribution<int> lattice(-3, 3), corners(0, 9), odd(0, 19);
  for (int round = 0; round < 400; ++round) {
    const int flatAxis = round % 4;  // 0..2: that axis is constant; 3: none
    Vv polygon;
    for (int i = corners(random); i > 0; --i) {
      float c[3] = {float(lattice(random)) * 0.5f, float(lattice(random)) * 0.5f, float(lattice(random)) * 0.5f};
      if (flatAxis < 3) c[flatAxis] = 1.5f;
      if (odd(random) == 0) c[odd(random) % 3] = std::nanf("");
      polygon.emplace_back(c[0], c[1], c[2]);
    }
    for (int q = 0; q < 20; ++q) {
      float point[3] = {float(lattice(random)) * 0.25f, float(lattice(random)) * 0.25f, float(lattice(random)) * 0.25f};
      if (odd(random) == 0) point[odd(random) % 3] = std::nanf("");
      for (float flatness : {0.001f, 1.0f, 2.5f, 3.5f})
        for (bool full : {false, true})
          EXPECT_EQ(bΔΔ是在多边形内LIB(point, polygon, flatness, full),
                    straightforwardInside(point, polygon, flatness, full))
              << "round " << round << " point " << point[0] << " " << point[1] << " " << point[2] << " flatness "
              << flatness << (full ? " full" : " box");
    }
  }
}

}  // namespace

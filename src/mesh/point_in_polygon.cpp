// Point-in-polygon test: box test in the polygon's plane, then an even-odd crossing count.
#include "mesh/point_in_polygon.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace kovra::mesh {
namespace {

// Even-odd rule in the plane of axes (A, B), along a ray from the point toward increasing
// b. An edge counts when its ends lie on different sides of the line a = p.a, with "above"
// meaning a > p.a: edges are half-open in a, so a corner on the line counts for one of its
// two edges only, and an edge with equal a at both ends (parallel to the ray) never counts
// and is never divided by. A crossing counts when it lies strictly beyond the point
// (s > p.b): a point exactly on an edge is inside when that edge faces decreasing b and
// outside when it faces increasing b. The axes are template arguments so that the loop
// reads its two coordinates directly; edge (i, j) runs from the previous corner j.
template <int A, int B>
bool crossesOddly(const float* point, const Vv& polygon) {
  const float pa = point[A], pb = point[B];
  const v& last = polygon.back();
  float aj = last.data()[A], bj = last.data()[B];
  bool inside = false;
  for (const v& corner : polygon) {
    const float ai = corner.data()[A], bi = corner.data()[B];
    if ((ai > pa) != (aj > pa)) {
      const float s = (pa - ai) / (aj - ai) * (bj - bi) + bi;
      if (s > pb) inside = !inside;
    }
    aj = ai, bj = bi;
  }
  return inside;
}

}  // namespace

bool pointInPolygon(const float* point, const Vv& polygon, float flatness, bool fullTest) {
  // The box starts empty (+inf / -inf) and takes each corner's coordinates (a NaN
  // coordinate takes no part: `c < lo ? c : lo` keeps lo). Starting it at +10000 / -10000
  // instead would stretch it to those values for a polygon beyond them, so that a polygon
  // in the plane x = 20000 would not count as flat across x.
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  float lo[3] = {kInfinity, kInfinity, kInfinity};
  float hi[3] = {-kInfinity, -kInfinity, -kInfinity};
  for (const v& corner : polygon) {
    lo[0] = corner.x < lo[0] ? corner.x : lo[0], hi[0] = corner.x > hi[0] ? corner.x : hi[0];
    lo[1] = corner.y < lo[1] ? corner.y : lo[1], hi[1] = corner.y > hi[1] ? corner.y : hi[1];
    lo[2] = corner.z < lo[2] ? corner.z : lo[2], hi[2] = corner.z > hi[2] ? corner.z : hi[2];
  }

  // The plane's axes (a, b): crossings are counted along a and compared along b.
  int a = 1, b = 0;  // (x, y) plane, whatever the extent in z
  if (flatness > std::fabs(hi[0] - lo[0])) {
    a = 1, b = 2;  // flat across x: (y, z) plane
  } else if (flatness > std::fabs(hi[1] - lo[1])) {
    a = 0, b = 2;  // flat across y: (x, z) plane
  }

  // Box test on the two in-plane coordinates, both bounds inclusive, so a point on the
  // box's edge passes. A NaN coordinate fails; an empty polygon's box holds no point.
  for (const int axis : {a, b})
    if (!(lo[axis] <= point[axis] && point[axis] <= hi[axis])) return false;
  if (!fullTest) return true;
  if (b == 0) return crossesOddly<1, 0>(point, polygon);
  return a == 1 ? crossesOddly<1, 2>(point, polygon) : crossesOddly<0, 2>(point, polygon);
}

}  // namespace kovra::mesh

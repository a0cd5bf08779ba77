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
// reads its coordinates directly; edge (i, j) runs from the previous corner j.
template <int A, int B>
bool crossesOddly(const float* point, const Vv& polygon) {
  const float pa = point[A], pb = point[B];
  const std::size_t n = polygon.size();
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const float ai = polygon[i].data()[A], aj = polygon[j].data()[A];
    if ((ai > pa) != (aj > pa)) {
      const float bi = polygon[i].data()[B], bj = polygon[j].data()[B];
      const float s = (pa - ai) / (aj - ai) * (bj - bi) + bi;
      if (s > pb) inside = !inside;
    }
  }
  return inside;
}

// The least and greatest of one coordinate over the corners. It starts empty (+inf /
// -inf) and takes each corner's coordinate; a NaN coordinate takes no part (`c < lo ? c :
// lo` keeps lo). Starting it at +10000 / -10000 instead would stretch it to those values
// for a polygon beyond them, so that a polygon in the plane x = 20000 would not count as
// flat across x.
struct Extent {
  float lo = std::numeric_limits<float>::infinity();
  float hi = -std::numeric_limits<float>::infinity();

  void take(float c) {
    lo = c < lo ? c : lo;
    hi = c > hi ? c : hi;
  }
  bool holds(float p) const { return lo <= p && p <= hi; }
};

}  // namespace

bool pointInPolygon(const float* point, const Vv& polygon, float flatness, bool fullTest) {
  Extent x, y;
  for (const v& corner : polygon) x.take(corner.x), y.take(corner.y);

  // The plane: (y, z) when flat across x, else (x, z) when flat across y, else (x, y)
  // whatever the extent in z. The z extent is needed by the first two only.
  const bool flatX = flatness > std::fabs(x.hi - x.lo);
  const bool flatY = !flatX && flatness > std::fabs(y.hi - y.lo);
  Extent z;
  if (flatX || flatY)
    for (const v& corner : polygon) z.take(corner.z);

  // Box test on the two in-plane coordinates, both bounds inclusive, so a point on the
  // box's edge passes. A NaN coordinate fails; an empty polygon's box holds no point, so
  // the crossing test below always has a corner.
  if (flatX) {
    if (!z.holds(point[2]) || !y.holds(point[1])) return false;
    return !fullTest || crossesOddly<1, 2>(point, polygon);
  }
  if (flatY) {
    if (!z.holds(point[2]) || !x.holds(point[0])) return false;
    return !fullTest || crossesOddly<0, 2>(point, polygon);
  }
  if (!x.holds(point[0]) || !y.holds(point[1])) return false;
  return !fullTest || crossesOddly<1, 0>(point, polygon);
}

}  // namespace kovra::mesh

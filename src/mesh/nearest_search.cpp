// Nearest-candidate searches and inverse-distance weights.
//
// The N-nearest search keeps the slot behaviour of the plain two-pass scan exactly (slots
// fill in list order, a nearer candidate replaces the farthest slot, the bounds E and B move
// as described below), and differs from that scan only in how fast it gets there:
// - candidates are carried to world space once per call, not once per query point;
// - the farthest slot comes from a max-heap of slot numbers instead of a scan of all slots;
// - a candidate whose squared distance cannot beat the bound is dropped without a square root;
// - the second pass knows the first pass's finds as "inside the box" (it only runs when the
//   box held fewer than N, all of which were placed), so it needs no search of that list;
// - with many query points a uniform grid hands the first pass only the candidates near the
//   box, in list order, instead of the whole list.
#include "mesh/nearest_search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>

namespace kovra::mesh {
namespace {

constexpr float kCoincidentDistance = 0.00001f;  // stands in for a distance of exactly 0
constexpr float kSearchBound = 1000000.0f;       // start of the bounds E and B
constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Point {
  float x, y, z;
};

Point pointOf(const v& element) { return {element.x, element.y, element.z}; }

bool inToleranceBox(const Point& k, const Point& p, float t) {
  return std::fabs(k.x - p.x) <= t && std::fabs(k.y - p.y) <= t && std::fabs(k.z - p.z) <= t;
}

// (dx*dx + dy*dy) + dz*dz; the order of the first two terms does not change the sum.
float squaredDistance(const Point& k, const Point& p) {
  const float dx = k.x - p.x;
  const float dy = k.y - p.y;
  const float dz = k.z - p.z;
  return dx * dx + dy * dy + dz * dz;
}

float distanceFromSquared(float s) { return s == 0.0f ? kCoincidentDistance : std::sqrt(s); }

// p' = x*m[0] + y*m[1] + z*m[2] + m[3] (rows of the 4x4), summed left to right.
Point toWorld(const float* m, const Point& p) {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// A squared distance at or above the result has a distance >= bound (the square root is
// monotone), so it cannot pass `bound > d`. Zero stays below it: the coincident distance is
// decided exactly.
float skipFrom(float bound) {
  float s = bound * bound;
  for (int step = 0; step < 8; ++step) {
    if (!(std::sqrt(s) < bound)) return s;
    s = std::nextafter(s, kInfinity);
  }
  return kInfinity;
}

// The N slots of one query point (distance and candidate index, -1.0 / -1 while empty) and
// one pass over them. A pass owns some of the slots (its members, in order): it fills them
// with the first candidates it is offered, then keeps a bound (starting at 1 000 000) and,
// for a candidate with bound > d, sets bound = d and, when the farthest member is farther
// than d, puts the candidate there and sets the bound to that member's old distance.
//
// The farthest member is the one a scan from slot to slot with a running maximum starting
// at -10 finds when it takes every slot whose distance is >= the maximum: the largest
// distance, the last slot of equal ones, and a NaN slot never (the scan then finds none
// when all are NaN, and a maximum of -10 beats no distance). The heap orders members that
// way: NaN below everything, then by distance, then by slot number.
class Slots {
 public:
  std::vector<float> distance;
  std::vector<int32_t> index;

  void reset(int32_t count) {
    distance.assign(static_cast<std::size_t>(count), -1.0f);
    index.assign(static_cast<std::size_t>(count), -1);
  }

  void beginPass(const std::vector<int32_t>& members) {
    members_ = &members;
    filled_ = 0;
    full_ = false;
    bound_ = kSearchBound;
    skipFrom_ = skipFrom(bound_);
  }

  // Offers candidate j at squared distance s to the pass.
  void offer(int32_t j, float s) {
    if (!full_) {
      if (filled_ < members_->size()) {
        const int32_t slot = (*members_)[filled_++];
        distance[slot] = distanceFromSquared(s);
        index[slot] = j;
        return;
      }
      full_ = true;
      heap_.assign(members_->begin(), members_->end());
      std::make_heap(heap_.begin(), heap_.end(), Nearer{distance.data()});
    }
    if (!(s < skipFrom_)) return;
    const float d = distanceFromSquared(s);
    if (!(bound_ > d)) return;
    bound_ = d;
    const int32_t worst = heap_.front();
    const float farthest = distance[worst];
    if (farthest > d) {
      std::pop_heap(heap_.begin(), heap_.end(), Nearer{distance.data()});
      distance[worst] = d;
      index[worst] = j;
      std::push_heap(heap_.begin(), heap_.end(), Nearer{distance.data()});
      bound_ = farthest;
    }
    skipFrom_ = skipFrom(bound_);
  }

 private:
  // Heap order: a below b when a is nearer, or equally far at a lower slot number.
  struct Nearer {
    const float* distance;
    static float key(float d) { return std::isnan(d) ? -kInfinity : d; }
    bool operator()(int32_t a, int32_t b) const {
      const float ka = key(distance[a]), kb = key(distance[b]);
      return ka < kb || (ka == kb && a < b);
    }
  };

  const std::vector<int32_t>* members_ = nullptr;
  std::size_t filled_ = 0;
  bool full_ = false;
  float bound_ = kSearchBound;
  float skipFrom_ = kInfinity;
  std::vector<int32_t> heap_;
};

// Uniform grid over the finite candidates, with cells at least as wide as the tolerance and
// each cell's candidates in ascending index order. For a query point it lists every
// candidate that passes the tolerance box, in ascending index order: the cells of the box
// widened by one cell on each side (more than covers the rounding of the box test) are
// searched and the box test itself decides.
class Grid {
 public:
  bool build(const std::vector<Point>& points, float tolerance) {
    double lo[3] = {kInfinity, kInfinity, kInfinity}, hi[3] = {-kInfinity, -kInfinity, -kInfinity};
    double largest = 0.0;
    for (const Point& p : points) {
      if (!finite(p)) continue;
      const double c[3] = {p.x, p.y, p.z};
      for (int axis = 0; axis < 3; ++axis) {
        lo[axis] = std::min(lo[axis], c[axis]);
        hi[axis] = std::max(hi[axis], c[axis]);
        largest = std::max(largest, std::fabs(c[axis]));
      }
    }
    if (!(lo[0] <= hi[0])) return false;  // no finite candidate
    cell_ = std::max({static_cast<double>(tolerance), largest * 1.0e-5, 1.0e-30});
    const double cellLimit = 2.0 * static_cast<double>(points.size()) + 8.0;
    for (;;) {
      double cells = 1.0;
      for (int axis = 0; axis < 3; ++axis) cells *= std::floor((hi[axis] - lo[axis]) / cell_) + 1.0;
      if (cells <= cellLimit) break;
      cell_ *= 2.0;
    }
    for (int axis = 0; axis < 3; ++axis) {
      origin_[axis] = lo[axis];
      dims_[axis] = static_cast<int64_t>(std::floor((hi[axis] - lo[axis]) / cell_)) + 1;
    }
    std::vector<int64_t> cellOfPoint(points.size(), -1);
    start_.assign(static_cast<std::size_t>(dims_[0] * dims_[1] * dims_[2]) + 1, 0);
    for (std::size_t j = 0; j < points.size(); ++j) {
      if (!finite(points[j])) continue;
      const Point& p = points[j];
      const int64_t c = cellIndex(cellAt(p.x, 0), cellAt(p.y, 1), cellAt(p.z, 2));
      cellOfPoint[j] = c;
      ++start_[static_cast<std::size_t>(c) + 1];
    }
    for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    items_.assign(static_cast<std::size_t>(start_.back()), 0);
    std::vector<int64_t> next(start_.begin(), start_.end() - 1);
    for (std::size_t j = 0; j < points.size(); ++j)
      if (cellOfPoint[j] >= 0) items_[static_cast<std::size_t>(next[cellOfPoint[j]]++)] = static_cast<int32_t>(j);
    return true;
  }

  // Fills `found` with the candidates in the box around p, ascending. False when the grid
  // does not serve this point (not finite, or the box spans too many cells): scan the list.
  bool collect(const Point& p, float t, const std::vector<Point>& points, std::vector<int32_t>& found) const {
    found.clear();
    if (!finite(p)) return false;
    const double c[3] = {p.x, p.y, p.z};
    int64_t first[3], last[3];
    double cellsInBox = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
      const double top = static_cast<double>(dims_[axis] - 1);
      first[axis] = static_cast<int64_t>(std::clamp(std::floor((c[axis] - t - origin_[axis]) / cell_) - 1.0, 0.0, top + 1.0));
      last[axis] = static_cast<int64_t>(std::clamp(std::floor((c[axis] + t - origin_[axis]) / cell_) + 1.0, -1.0, top));
      if (first[axis] > last[axis]) return true;  // the box misses the grid
      cellsInBox *= static_cast<double>(last[axis] - first[axis] + 1);
    }
    if (cellsInBox > static_cast<double>(items_.size()) / 8.0 + 27.0) return false;
    for (int64_t ix = first[0]; ix <= last[0]; ++ix)
      for (int64_t iy = first[1]; iy <= last[1]; ++iy)
        for (int64_t iz = first[2]; iz <= last[2]; ++iz) {
          const int64_t cell = cellIndex(ix, iy, iz);
          for (int64_t k = start_[cell]; k < start_[cell + 1]; ++k) {
            const int32_t j = items_[static_cast<std::size_t>(k)];
            if (inToleranceBox(points[j], p, t)) found.push_back(j);
          }
        }
    std::sort(found.begin(), found.end());
    return true;
  }

 private:
  static bool finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

  int64_t cellAt(float value, int axis) const {
    const double c = std::floor((static_cast<double>(value) - origin_[axis]) / cell_);
    return std::clamp(static_cast<int64_t>(c), int64_t{0}, dims_[axis] - 1);
  }

  int64_t cellIndex(int64_t ix, int64_t iy, int64_t iz) const { return (ix * dims_[1] + iy) * dims_[2] + iz; }

  double origin_[3] = {0, 0, 0};
  double cell_ = 1.0;
  int64_t dims_[3] = {1, 1, 1};
  std::vector<int64_t> start_;
  std::vector<int32_t> items_;
};

// The grid pays for its build when many query points share it.
constexpr std::size_t kGridMinQueries = 8;
constexpr std::size_t kGridMinCandidates = 512;

}  // namespace

int32_t nearestIndex(const float* point, const Vv& candidates, float tolerance) {
  const Point p{point[0], point[1], point[2]};
  float best = kSearchBound;
  int32_t result = -1;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Point k = pointOf(candidates[i]);
    if (!inToleranceBox(k, p, tolerance)) continue;
    const float d = distanceFromSquared(squaredDistance(k, p));
    if (best > d) {
      best = d;
      result = static_cast<int32_t>(i);
    }
  }
  return result;
}

int32_t nearestSeveral(int32_t count, float tolerance, bool world, const float* toWorldA, const float* toWorldB,
                       const Vv& queries, const Vv& candidates, std::vector<Vi>& result) {
  int32_t done = 0;
  try {
    result.resize(queries.size());
    if (count <= 0) {
      for (Vi& entry : result) entry.clear();
      return static_cast<int32_t>(queries.size());
    }
    std::vector<Point> points(candidates.size());
    for (std::size_t j = 0; j < candidates.size(); ++j)
      points[j] = world ? toWorld(toWorldB, pointOf(candidates[j])) : pointOf(candidates[j]);

    // Nothing passes a negative or NaN tolerance: the first pass then finds nothing.
    const bool boxCanPass = tolerance >= 0.0f;
    Grid grid;
    const bool useGrid = boxCanPass && std::isfinite(tolerance) && queries.size() >= kGridMinQueries &&
                         points.size() >= kGridMinCandidates && grid.build(points, tolerance);

    Slots slots;
    std::vector<int32_t> allSlots(static_cast<std::size_t>(count));
    for (int32_t s = 0; s < count; ++s) allSlots[s] = s;
    std::vector<int32_t> emptySlots, inBox;
    emptySlots.reserve(allSlots.size());

    for (std::size_t q = 0; q < queries.size(); ++q) {
      const Point p = world ? toWorld(toWorldA, pointOf(queries[q])) : pointOf(queries[q]);
      slots.reset(count);

      // First pass: the candidates in the tolerance box, in list order.
      slots.beginPass(allSlots);
      if (useGrid && grid.collect(p, tolerance, points, inBox)) {
        for (const int32_t j : inBox) slots.offer(j, squaredDistance(points[j], p));
      } else if (boxCanPass) {
        for (std::size_t j = 0; j < points.size(); ++j)
          if (inToleranceBox(points[j], p, tolerance)) slots.offer(static_cast<int32_t>(j), squaredDistance(points[j], p));
      }

      // Second pass over the candidates the first did not place, for the slots still empty.
      // Empty slots mean the box held fewer than N candidates and all of them were placed,
      // so "placed" is "inside the box".
      emptySlots.clear();
      for (int32_t s = 0; s < count; ++s)
        if (slots.index[s] == -1) emptySlots.push_back(s);
      if (!emptySlots.empty()) {
        slots.beginPass(emptySlots);
        for (std::size_t i = 0; i < points.size(); ++i)
          if (!inToleranceBox(points[i], p, tolerance)) slots.offer(static_cast<int32_t>(i), squaredDistance(points[i], p));
      }

      result[q].assign(slots.index.begin(), slots.index.end());
      ++done;
    }
    return done;
  } catch (const std::bad_alloc&) {
    return done;
  }
}

void inverseDistanceWeights(const Vf& distances, const Vi& indices, std::map<int32_t, float>& weights) {
  // Pairs beyond the shorter list have no distance or no index: they are left out.
  const std::size_t n = std::min(distances.size(), indices.size());
  try {
    std::size_t coincident = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (distances[i] == 0.0f) ++coincident;
    if (coincident > 0) {
      // 1 / (0 / S) has no value: a candidate at distance 0 is the point itself, and the
      // limit of the weights as its distance goes to 0 gives it everything.
      const float share = 1.0f / static_cast<float>(coincident);
      for (std::size_t i = 0; i < n; ++i) weights[indices[i]] = distances[i] == 0.0f ? share : 0.0f;
      return;
    }
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) sum += distances[i];
    float total = 0.0f;
    for (std::size_t i = 0; i < n; ++i) total += 1.0f / (distances[i] / sum);
    for (std::size_t i = 0; i < n; ++i) weights[indices[i]] = 1.0f / (distances[i] / sum) / total;
  } catch (const std::bad_alloc&) {
    // The map keeps the entries written so far.
  }
}

}  // namespace kovra::mesh

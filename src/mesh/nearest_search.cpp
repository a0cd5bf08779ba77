// Nearest-candidate searches, the nearest face of each line point, and inverse-distance
// weights.
//
// The N-nearest search keeps the slot behaviour of the plain two-pass scan exactly: slots
// fill in list order, a nearer candidate replaces the farthest slot, and the bounds E and B
// move as that scan moves them. What differs is which candidates are looked at: a candidate
// can only enter the slots while it is nearer than the farthest slot, so each pass runs over
// its candidates in list order, but in runs of growing length, each with its own grid (all
// filled by one counting sort per call), and in each run reads only the cells within the
// tolerance box and the farthest slot's distance at the run's start, however many
// candidates the box holds (see offerStream). Only the few found there are replayed. When
// many query points share the call, a box of a few candidates is read from one more grid,
// of every candidate, in one search (see offerSmallBox).
//
// The nearest face of a line point is an order-free minimum (smallest distance, then lowest
// face index), so a grid of the face centres, searched ring by ring outward from the point,
// gives the scan's answer once no unvisited centre can come as near as the best one found.
#include "mesh/nearest_search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KOVRA_NEAREST_SSE2 1
#endif

#include "host/accessors.h"
#include "math/vector_ops.h"
#include "mesh/face_geometry.h"

namespace kovra::mesh {
namespace {

constexpr float kCoincidentDistance = 0.00001f;  // stands in for a distance of exactly 0
constexpr float kSearchBound = 1000000.0f;       // start of the bounds E and B
constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Point {
  float x, y, z;
};

Point pointOf(const v& element) { return {element.x, element.y, element.z}; }

bool finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The three tests joined by & rather than &&: the same value, and no branch per axis in
// the loops that keep a candidate by its result without branching.
bool inToleranceBox(const Point& k, const Point& p, float t) {
  return (std::fabs(k.x - p.x) <= t) & (std::fabs(k.y - p.y) <= t) & (std::fabs(k.z - p.z) <= t);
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

// std::nextafter(s, infinity) for s in [0, infinity): the next bit pattern, without the
// library call (skipFrom steps only such values: sqrt(s) < bound excludes NaN and infinity).
float nextUp(float s) {
  uint32_t bits;
  std::memcpy(&bits, &s, sizeof bits);
  ++bits;
  std::memcpy(&s, &bits, sizeof s);
  return s;
}

// A squared distance at or above the result has a distance >= bound (the square root is
// monotone), so it cannot pass `bound > d`. Zero stays below it: the coincident distance is
// decided exactly.
float skipFrom(float bound) {
  float s = bound * bound;
  for (int step = 0; step < 8; ++step) {
    if (!(std::sqrt(s) < bound)) return s;
    s = nextUp(s);
  }
  return kInfinity;
}

// Squared distances at or above this have a distance at or above the coincident one.
const float kCoincidentSquared = skipFrom(kCoincidentDistance);

// A buffer that grows as asked; throws std::bad_alloc.
template <class T>
class Room {
 public:
  T* room(std::size_t size) {
    if (buffer_.size() < size) buffer_.resize(std::max(2 * buffer_.size(), size));
    return buffer_.data();
  }

 private:
  std::vector<T> buffer_;
};

// Candidates found near one query point: squared distance and list position.
struct Near {
  float s;
  int32_t index;
};

// ---- Slots of one query point -----------------------------------------------------------

// The N slots of one query point (distance and candidate index, -1.0 / -1 while empty) and
// one pass over them. A pass owns some of the slots (its members, in order): it fills them
// with the first candidates it is offered, then keeps a bound (starting at 1 000 000) and,
// for a candidate with bound > d, sets bound = d and, when the farthest member is farther
// than d, puts the candidate there and sets the bound to that member's old distance.
//
// The farthest member is the one a scan from slot to slot with a running maximum starting
// at -10 finds when it takes every slot whose distance is >= the maximum: the largest
// distance, the last slot of equal ones, and a NaN slot never (the scan then finds none
// when all are NaN, and a maximum of -10 beats no distance). The pass finds it as the
// largest of one key per member (see keyOf), kept in a tournament tree over the members: a
// replacement updates one leaf and the maxima above it.
//
// Once the bound is at or above the farthest member's distance W (or no member is the
// farthest), it stays there: a replacement sets it to the old W, at or above the new one,
// and a candidate that replaces nothing sets it to its own d >= W. From then on the bound
// decides nothing (a candidate with d < W passes it), so the pass tracks only W: a
// candidate is taken exactly when d < W. Before that (members farther than the starting
// bound) the bound is kept as the scan keeps it.
class Slots {
 public:
  std::vector<float> distance;
  std::vector<int32_t> index;

  void reset(int32_t count) {
    distance.assign(static_cast<std::size_t>(count), -1.0f);
    index.assign(static_cast<std::size_t>(count), -1);
  }

  // Members: at least one slot.
  void beginPass(const std::vector<int32_t>& members) {
    members_ = &members;
    filled_ = 0;
    full_ = false;
    boundFree_ = false;
    bound_ = kSearchBound;
    want_ = kInfinity;
    leaves_ = 1;
    while (leaves_ < members.size()) leaves_ *= 2;
    tree_.assign(2 * leaves_, uint64_t{0});
    squared_.resize(members.size());
  }

  // Distance of the farthest member: infinity while members are empty, NaN when every
  // member is NaN (then nothing more is taken). It never grows during a pass.
  float farthest() const { return full_ ? farthest_ : kInfinity; }
  bool filled() const { return full_; }
  // Once filled, a squared distance at or above this is never taken (skipFrom of the
  // farthest member's distance); no candidate at the farthest distance or beyond is either.
  float nearerThan() const { return !full_ ? kInfinity : boundFree_ ? want_ : skipFrom(farthest_); }

  // Offers candidate j at squared distance s to the pass. The test that turns most offers
  // away stands apart, small enough to be inlined into the loops.
  void offer(int32_t j, float s) {
    if (wants(s)) take(j, s);
  }
  // False for a squared distance that offer would turn away at once.
  bool wants(float s) const { return !full_ || s < want_; }

  // Offers finds[0 .. count - 1] in that order: the same as offering each. Once only the
  // farthest member's distance W decides, the distances of the rest are taken four at a
  // time and the loop stops only at those below W (`room`: count + 3 floats).
  void offerAll(const Near* finds, std::ptrdiff_t count, float* room) {
    std::ptrdiff_t i = 0;
    for (; i < count && !boundFree_; ++i) offer(finds[i].index, finds[i].s);
    if (i == count) return;
    distancesOf(finds, i, count, room);
    for (i = nextBelow(room, i, count, farthest_); i < count; i = nextBelow(room, i + 1, count, farthest_))
      replaceFarthest(finds[i].index, finds[i].s, room[i]);
  }

 private:
  void take(int32_t j, float s) {
    if (!full_) {
      fill(j, s);
      return;
    }
    const float d = distanceFromSquared(s);
    if (boundFree_) {
      if (farthest_ > d) replaceFarthest(j, s, d);
      return;
    }
    if (!(bound_ > d)) return;
    bound_ = d;
    if (farthest_ > d) {
      const float old = farthest_;
      replaceFarthest(j, s, d);
      bound_ = old;
    }
    settle();
  }

  void fill(int32_t j, float s) {
    const std::size_t at = filled_++;
    const int32_t slot = (*members_)[at];
    distance[slot] = distanceFromSquared(s);
    index[slot] = j;
    squared_[at] = s;
    tree_[leaves_ + at] = keyOf(distance[slot], at);
    if (filled_ < members_->size()) return;
    full_ = true;
    for (std::size_t node = leaves_; node-- > 1;) tree_[node] = std::max(tree_[2 * node], tree_[2 * node + 1]);
    root_ = tree_[1];
    farthest_ = farthestDistance();
    settle();
  }

  // The farthest member takes candidate j at squared distance s, distance d (< its own).
  void replaceFarthest(int32_t j, float s, float d) {
    const std::size_t at = root_ & 0xffffffffu;
    const int32_t worst = (*members_)[at];
    distance[worst] = d;
    index[worst] = j;
    squared_[at] = s;
    // The maxima on the path up, each of the new key so far and the sibling's, kept in a
    // register on the way (the siblings are not on the path).
    std::size_t node = leaves_ + at;
    uint64_t key = keyOf(d, at);
    tree_[node] = key;
    for (; node > 1; node /= 2) {
      key = std::max(key, tree_[node ^ 1]);
      tree_[node / 2] = key;
    }
    root_ = key;
    farthest_ = farthestDistance();
    if (boundFree_) want_ = farthestSquared();
  }

  // distanceFromSquared of finds[first .. last - 1] into d[first ..], and +infinity in the
  // three places past them.
  static void distancesOf(const Near* finds, std::ptrdiff_t first, std::ptrdiff_t last, float* d) {
    std::ptrdiff_t i = first;
#ifdef KOVRA_NEAREST_SSE2
    const __m128 zero = _mm_setzero_ps(), coincident = _mm_set1_ps(kCoincidentDistance);
    for (; i + 4 <= last; i += 4) {
      const __m128 a = _mm_loadu_ps(&finds[i].s), b = _mm_loadu_ps(&finds[i + 2].s);  // (s, index) pairs
      const __m128 s = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
      const __m128 atZero = _mm_cmpeq_ps(s, zero);
      _mm_storeu_ps(d + i, _mm_or_ps(_mm_and_ps(atZero, coincident), _mm_andnot_ps(atZero, _mm_sqrt_ps(s))));
    }
#endif
    for (; i < last; ++i) d[i] = distanceFromSquared(finds[i].s);
    std::fill(d + last, d + last + 3, kInfinity);
  }

  // The first k >= i below `w` among d[i .. last - 1], or last (d[last .. last + 2] are
  // +infinity, not below any w).
  static std::ptrdiff_t nextBelow(const float* d, std::ptrdiff_t i, std::ptrdiff_t last, float w) {
#ifdef KOVRA_NEAREST_SSE2
    const __m128 bound = _mm_set1_ps(w);
    for (; i < last; i += 4) {
      const int below = _mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(d + i), bound));
      if (below != 0) return std::min(last, i + lowestBit(below));
    }
    return last;
#else
    while (i < last && !(d[i] < w)) ++i;
    return i;
#endif
  }

  static std::ptrdiff_t lowestBit(int mask) {
    std::ptrdiff_t bit = 0;
    while ((mask & 1) == 0) mask >>= 1, ++bit;
    return bit;
  }

  // Drops the bound once it can decide nothing more; the squared distances wanted next.
  void settle() {
    boundFree_ = !(bound_ < farthest_);
    want_ = boundFree_ ? farthestSquared() : skipFrom(bound_);
  }

  // Without the bound, the squared distances wanted: those below the farthest member's own
  // (a square root at or above its distance is not below it). A member at the coincident
  // distance (from 0) is beaten only by a square root below that; NaN when no member is
  // the farthest (nothing is taken).
  float farthestSquared() const {
    if (root_ >> 32 == 0) return std::nanf("");
    const float s = squared_[static_cast<std::size_t>(root_ & 0xffffffffu)];
    return s == 0.0f ? kCoincidentSquared : s;
  }

  // A key per member: the bits of its distance (0 for NaN) above its position among the
  // members. No distance is 0 or below (the coincident distance stands in for 0), so the
  // bits of the others are above 0 and order as the distances do: the largest key is the
  // largest distance, and of equal ones the last member, which is the plain scan's farthest.
  static uint64_t keyOf(float d, std::size_t at) {
    uint32_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return uint64_t{d == d ? bits : 0u} << 32 | at;
  }

  // The farthest member's distance, from the bits of its key at the root; NaN when every
  // member is NaN (the leaves past the members are 0, below every other key).
  float farthestDistance() const {
    const uint32_t bits = static_cast<uint32_t>(root_ >> 32);
    float d;
    std::memcpy(&d, &bits, sizeof d);
    return bits != 0 ? d : std::nanf("");
  }

  const std::vector<int32_t>* members_ = nullptr;
  std::size_t filled_ = 0;
  bool full_ = false;
  bool boundFree_ = false;  // the bound can no longer decide anything
  float bound_ = kSearchBound;
  float farthest_ = kInfinity;  // distance of the farthest member, NaN when none is
  float want_ = kInfinity;      // squared distances below this are taken or tried
  std::size_t leaves_ = 1;      // members, rounded up to a power of two
  std::vector<uint64_t> tree_;  // node n: the largest key below it; leaves from leaves_
  uint64_t root_ = 0;           // tree_[1], once the members are filled
  std::vector<float> squared_;  // each member's squared distance
};

// A growing list of finds that also hands out room past its end, so that a loop can write
// every entry it looks at and keep only those it wants: no branch on the test, which the
// positions of the points make unpredictable.
class Finds {
 public:
  void clear() { size_ = 0; }
  // Room for `more` entries past the kept ones; throws std::bad_alloc.
  Near* room(std::size_t more) {
    if (buffer_.size() < size_ + more) buffer_.resize(std::max(2 * buffer_.size(), size_ + more));
    return buffer_.data() + size_;
  }
  // Keeps the first n entries of the room.
  void keep(std::size_t n) { size_ += n; }
  void push(const Near& n) { *room(1) = n, keep(1); }
  std::size_t size() const { return size_; }
  Near* begin() { return buffer_.data(); }
  Near* end() { return buffer_.data() + size_; }

 private:
  std::vector<Near> buffer_;
  std::size_t size_ = 0;
};

constexpr double kEntriesPerCell = 2.0;  // candidates per cell of the N-nearest grids
constexpr double kCentresPerCell = 8.0;  // face centres per cell (few points search them)

// ---- Uniform grids of points ------------------------------------------------------------

// Cells per axis, inclusive ranges.
struct CellBox {
  int64_t lo[3], hi[3];
};

// Bounding box of the finite points of a list (the face-centre pass fills the same box).
struct Bounds : FiniteBox {
  void add(const Point& p) {
    if (!finite(p)) return;
    lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
    lo[1] = std::min(lo[1], p.y), hi[1] = std::max(hi[1], p.y);
    lo[2] = std::min(lo[2], p.z), hi[2] = std::max(hi[2], p.z);
    ++count;
  }
  std::size_t finiteCount() const { return static_cast<std::size_t>(count); }

  // Largest coordinate magnitude.
  double largest() const {
    double most = 0.0;
    for (int axis = 0; axis < 3; ++axis) most = std::max({most, std::fabs(double{lo[axis]}), std::fabs(double{hi[axis]})});
    return most;
  }
};

// The cells of a uniform grid over the bounding box of some finite points. The cell size
// aims at a number of cells and stays far above the rounding of the cell arithmetic (done
// in double), so that a point lies in the cell its coordinates name up to a small fraction
// of a cell.
class CellLayout {
 public:
  // As small a cell as keeps the cell count at `targetCells` or below, and at least 1e-6
  // of the largest coordinate (and 1e-15) so that rounding stays a small part of a cell.
  void choose(const Bounds& bounds, double targetCells) {
    const double lo[3] = {bounds.lo[0], bounds.lo[1], bounds.lo[2]}, hi[3] = {bounds.hi[0], bounds.hi[1], bounds.hi[2]};
    auto cellsFor = [&lo, &hi](double size) {
      double cells = 1.0;
      for (int axis = 0; axis < 3; ++axis) cells *= std::floor((hi[axis] - lo[axis]) / size) + 1.0;
      return cells;
    };
    const double smallest = std::max(bounds.largest() * 1.0e-6, 1.0e-15);
    double size = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], smallest});
    while (size * 0.5 >= smallest && cellsFor(size * 0.5) <= targetCells) size *= 0.5;
    while (size * 0.9 >= smallest && cellsFor(size * 0.9) <= targetCells) size *= 0.9;
    cell_ = size;
    inverseCell_ = 1.0 / size;
    for (int axis = 0; axis < 3; ++axis) {
      origin_[axis] = lo[axis];
      dims_[axis] = static_cast<int64_t>(std::floor((hi[axis] - lo[axis]) / cell_)) + 1;
      top_[axis] = static_cast<double>(dims_[axis] - 1);
    }
  }

  std::size_t cells() const { return static_cast<std::size_t>(dims_[0] * dims_[1] * dims_[2]); }
  double cell() const { return cell_; }
  CellBox all() const { return {{0, 0, 0}, {dims_[0] - 1, dims_[1] - 1, dims_[2] - 1}}; }
  int64_t index(int64_t ix, int64_t iy, int64_t iz) const { return (ix * dims_[1] + iy) * dims_[2] + iz; }

  // The cell of point p, not clamped to the grid; false for a point too far off to count
  // cells to (or not finite).
  bool cellOf(const Point& p, int64_t out[3]) const {
    const double c[3] = {p.x, p.y, p.z};
    for (int axis = 0; axis < 3; ++axis) {
      const double k = std::floor((c[axis] - origin_[axis]) / cell_);
      if (!(std::fabs(k) < kFarCells)) return false;
      out[axis] = static_cast<int64_t>(k);
    }
    return true;
  }

  // The cells that hold every point within t of p on each axis (by the single-precision box
  // test: widened for its rounding); false when that box misses the grid.
  bool boxCells(const Point& p, float t, CellBox& out) const {
    const double c[3] = {p.x, p.y, p.z};
    for (int axis = 0; axis < 3; ++axis) {
      const double slack = (std::fabs(c[axis]) + t + std::fabs(origin_[axis])) * 1.0e-6 + cell_ * 1.0e-3;
      // Cell coordinates not yet rounded down: floor(x) >= 0 is x >= 0, floor(x) <= top is
      // x < top + 1, and between 0 and top the conversion rounds down (no floor needed).
      const double first = (c[axis] - t - slack - origin_[axis]) * inverseCell_;
      const double last = (c[axis] + t + slack - origin_[axis]) * inverseCell_;
      if (!(last >= 0.0 && first < top_[axis] + 1.0)) return false;
      out.lo[axis] = static_cast<int64_t>(std::max(first, 0.0));
      out.hi[axis] = static_cast<int64_t>(std::min(last, top_[axis]));
    }
    return true;
  }

  // The cell of a finite point of the grid's own list, clamped to the grid (rounding can
  // put a point a hair outside its bounds); `none` for a point not finite.
  uint32_t cellOrNone(const Point& p, uint32_t none) const {
#ifdef KOVRA_NEAREST_SSE2
    // The scalar steps on the lanes (x, y) and (z, 0), in double: the same subtraction and
    // product, maxpd(k, 0) and minpd(k, top) choosing what std::max(k, 0.0) and
    // std::min(k, top) choose (but the sign of a zero, which converts to 0 alike), and the
    // conversion rounding toward zero. A cell coordinate is below the cell count, at most
    // 2^30 (fewer than 2^31 points, at least two per cell), so the 32-bit conversion holds it.
    double xyBits;
    std::memcpy(&xyBits, &p.x, sizeof xyBits);
    const __m128 xyz = _mm_movelh_ps(_mm_castpd_ps(_mm_set_sd(xyBits)), _mm_load_ss(&p.z));
    // x - x is 0 for a finite x, NaN for an infinity or a NaN.
    if ((_mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(xyz, xyz), _mm_setzero_ps())) & 7) != 7) return none;
    const __m128d inverse = _mm_set1_pd(inverseCell_), zero = _mm_setzero_pd();
    const __m128d xy = _mm_cvtps_pd(xyz), z = _mm_cvtps_pd(_mm_movehl_ps(xyz, xyz));
    const __m128d kxy = _mm_mul_pd(_mm_sub_pd(xy, _mm_loadu_pd(origin_)), inverse);
    const __m128d kz = _mm_mul_pd(_mm_sub_pd(z, _mm_set_sd(origin_[2])), inverse);
    const __m128i ixy = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(kxy, zero), _mm_loadu_pd(top_)));
    const __m128i iz = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(kz, zero), _mm_set_sd(top_[2])));
    const int64_t ix = _mm_cvtsi128_si32(ixy), iy = _mm_cvtsi128_si32(_mm_shuffle_epi32(ixy, 1));
    return static_cast<uint32_t>(index(ix, iy, _mm_cvtsi128_si32(iz)));
#else
    if (!finite(p)) return none;
    const double c[3] = {p.x, p.y, p.z};
    int64_t at[3];
    // Clamped before the conversion (rounding toward zero): the same cell as converting
    // max(k, 0) and clamping the integer, without a branch.
    for (int axis = 0; axis < 3; ++axis) {
      const double k = (c[axis] - origin_[axis]) * inverseCell_;
      at[axis] = static_cast<int64_t>(std::min(std::max(k, 0.0), top_[axis]));
    }
    return static_cast<uint32_t>(index(at[0], at[1], at[2]));
#endif
  }

 private:
  static constexpr double kFarCells = 1.0e12;

  double origin_[3] = {0, 0, 0};
  double cell_ = 1.0;
  double inverseCell_ = 1.0;
  int64_t dims_[3] = {1, 1, 1};
  double top_[3] = {0, 0, 0};  // dims_ - 1
};

// A counting sort of `count` items by cellOf[j] (`cells` for an item left out): start gets
// cells + 1 entries, cell c holding places start[c] .. start[c + 1] - 1, its items in
// ascending order, and put(place, j) is called for each item kept. Filled from the back,
// each cell then starts where its count began. Throws std::bad_alloc.
template <class Put>
void sortIntoCells(const uint32_t* cellOf, std::size_t count, std::size_t cells, std::size_t kept,
                   std::vector<uint32_t>& start, Put put) {
  start.assign(cells + 1, 0);
  for (std::size_t j = 0; j < count; ++j) ++start[cellOf[j]];
  for (std::size_t c = 1; c < cells; ++c) start[c] += start[c - 1];
  start[cells] = static_cast<uint32_t>(kept);
  for (std::size_t j = count; j-- > 0;) {
    const uint32_t cell = cellOf[j];
    if (cell != cells) put(--start[cell], j);
  }
}

// A uniform grid over the finite points of a list, aiming at `perCell` points per cell,
// built by a counting sort: each cell's entries lie together, in ascending list order, as
// list positions (the coordinates are read back from the list, which must outlive the grid).
class PointGrid {
 public:
  // False when no point is finite. Throws std::bad_alloc.
  bool build(const Point* points, std::size_t count, double perCell) {
    Bounds bounds;
    for (std::size_t j = 0; j < count; ++j) bounds.add(points[j]);
    return build(points, count, perCell, bounds);
  }

  bool build(const Point* points, std::size_t count, double perCell, const Bounds& bounds) {
    if (bounds.finiteCount() == 0) return false;
    points_ = points;
    layout_.choose(bounds, std::max(1.0, static_cast<double>(bounds.finiteCount()) / perCell));
    const std::size_t cells = layout_.cells();
    std::unique_ptr<uint32_t[]> cellOfPoint(new uint32_t[count]);
    for (std::size_t j = 0; j < count; ++j) cellOfPoint[j] = layout_.cellOrNone(points[j], static_cast<uint32_t>(cells));
    size_ = bounds.finiteCount();
    indices_.reset(new int32_t[size_]);
    sortIntoCells(cellOfPoint.get(), count, cells, size_, start_,
                  [this](uint32_t at, std::size_t j) { indices_[at] = static_cast<int32_t>(j); });
    return true;
  }

  const CellLayout& layout() const { return layout_; }

  template <class Visit>
  void forAll(Visit visit) const {
    forEntries(0, size_, visit);
  }

  // Calls visit(entry) for every entry of the cells of `clip` whose Chebyshev distance (in
  // cells) from cell q is exactly k. Once rings 0 .. k are visited, every point not visited
  // lies at least k cells (less rounding: ringRadius) from p on some axis.
  template <class Visit>
  void forRing(const int64_t q[3], int64_t k, const CellBox& clip, Visit visit) const {
    const int64_t x0 = std::max(clip.lo[0], q[0] - k), x1 = std::min(clip.hi[0], q[0] + k);
    const int64_t y0 = std::max(clip.lo[1], q[1] - k), y1 = std::min(clip.hi[1], q[1] + k);
    const int64_t z0 = std::max(clip.lo[2], q[2] - k), z1 = std::min(clip.hi[2], q[2] + k);
    for (int64_t ix = x0; ix <= x1; ++ix)
      for (int64_t iy = y0; iy <= y1; ++iy) {
        if (ix == q[0] - k || ix == q[0] + k || iy == q[1] - k || iy == q[1] + k) {
          forRun(ix, iy, z0, z1, visit);
          continue;
        }
        if (q[2] - k >= z0) forRun(ix, iy, q[2] - k, q[2] - k, visit);
        if (k > 0 && q[2] + k <= z1) forRun(ix, iy, q[2] + k, q[2] + k, visit);
      }
  }

  // The first ring around cell q that touches `clip`.
  static int64_t firstRing(const int64_t q[3], const CellBox& clip) {
    int64_t k = 0;
    for (int axis = 0; axis < 3; ++axis)
      k = std::max({k, clip.lo[axis] - q[axis], q[axis] - clip.hi[axis]});
    return k;
  }

  // Whether rings 0 .. k around cell q cover all of `clip`.
  static bool ringsCover(const int64_t q[3], int64_t k, const CellBox& clip) {
    for (int axis = 0; axis < 3; ++axis)
      if (q[axis] - k > clip.lo[axis] || q[axis] + k < clip.hi[axis]) return false;
    return true;
  }

  // Every point outside rings 0 .. k lies farther than this from the query point, in the
  // single-precision distance too: k cells less half a cell for the rounding of the cell
  // arithmetic, less 1e-5 of it for the rounding of the distance.
  double ringRadius(int64_t k) const { return (static_cast<double>(k) - 0.5) * layout_.cell() * (1.0 - 1.0e-5); }

 private:
  template <class Visit>
  void forRun(int64_t ix, int64_t iy, int64_t z0, int64_t z1, Visit visit) const {
    forEntries(start_[layout_.index(ix, iy, z0)], start_[layout_.index(ix, iy, z1) + 1], visit);
  }

  // Calls visit(position, index) for entries first .. last - 1.
  template <class Visit>
  void forEntries(std::size_t first, std::size_t last, Visit visit) const {
    for (std::size_t k = first; k < last; ++k) visit(points_[indices_[k]], indices_[k]);
  }

  CellLayout layout_;
  std::vector<uint32_t> start_;  // entries of cell c: start_[c] .. start_[c + 1] - 1
  std::unique_ptr<int32_t[]> indices_;
  std::size_t size_ = 0;
  const Point* points_ = nullptr;
};

// ---- N nearest --------------------------------------------------------------------------

// A candidate with its list position (as the bits of a float lane: the cell scans load
// four entries as four vectors and transpose them).
struct Entry {
  float x, y, z;
  int32_t index;
};

constexpr int32_t kFirstRun = 64;   // runs this short are one cell: read in list order

// Each later run is g times the list before it. A run costs a search (about as much as
// kRunSearchFinds finds) plus about N * g finds, and the runs number log(n) / log(g + 1): few
// slots favour long runs, many slots short ones.
constexpr int32_t kRunSearchFinds = 24;
int32_t runGrowthFor(int32_t slots) { return std::clamp(kRunSearchFinds / std::max(slots, 1), 1, 3); }
constexpr std::size_t kEntryPadding = 3;  // read past the last cell by the four-wide scans

// The candidates in list order, read where they lie in the caller's list; under the world
// flag from one copy transformed up front (every pass would otherwise transform again).
class CandidateList {
 public:
  // Throws std::bad_alloc.
  CandidateList(const Vv& list, const float* toWorldMatrix) : source_(list.data()), count_(list.size()) {
    if (toWorldMatrix == nullptr) return;
    world_.reset(new Point[count_]);
    for (std::size_t j = 0; j < count_; ++j) world_[j] = toWorld(toWorldMatrix, pointOf(source_[j]));
  }

  std::size_t size() const { return count_; }
  Point operator[](std::size_t j) const { return world_ ? world_[j] : pointOf(source_[j]); }

 private:
  const v* source_;
  std::size_t count_;
  std::unique_ptr<Point[]> world_;
};

// The candidates cut by list position into runs that grow geometrically (64, then each g
// times the list before it: 64, 64, 128, 256, ... for g = 1, 64, 192, 768, ... for g = 3),
// each run with its own uniform grid, all the grids filled by one counting sort into one
// array: so a pass can visit the runs in list order and, in each run, only the cells near
// enough to matter. A run's grid aims at two entries per cell; a run of 64 or fewer is a
// single cell, its entries in list order.
class CandidateIndex {
 public:
  struct Run {
    int32_t begin, end;
    CellLayout layout;
    const uint32_t* start;  // the run's cells in the shared table
    bool hasGrid;           // false: no finite candidate in the run
  };
  explicit CandidateIndex(CandidateList list) : points(std::move(list)) {}

  CandidateList points;   // list order, world space under the world flag
  bool indexed = false;       // false: every pass scans the list
  std::vector<Run> runs;
  std::vector<int32_t> outsideGrid;  // candidates with a non-finite coordinate, ascending

  // With `whole`, also one grid of every candidate. Throws std::bad_alloc.
  void build(bool whole, int32_t slots) {
    const int32_t growth = runGrowthFor(slots);
    const int32_t count = static_cast<int32_t>(points.size());
    std::vector<std::size_t> base;
    std::size_t cells = 0, kept = 0;
    Bounds all;
    for (int32_t begin = 0; begin < count;) {
      const int64_t length = begin == 0 ? kFirstRun : int64_t{growth} * begin;
      Run& run = runs.emplace_back();
      run.begin = begin;
      run.end = static_cast<int32_t>(std::min<int64_t>(count, begin + length));
      begin = run.end;
      Bounds bounds;
      for (int32_t j = run.begin; j < run.end; ++j) bounds.add(points[static_cast<std::size_t>(j)]);
      run.hasGrid = bounds.finiteCount() > 0;
      const double wanted = run.end - run.begin <= kFirstRun ? 1.0 : static_cast<double>(bounds.finiteCount()) / kEntriesPerCell;
      if (run.hasGrid) run.layout.choose(bounds, std::max(1.0, wanted));
      base.push_back(cells);
      cells += run.layout.cells();
      kept += bounds.finiteCount();
      for (int axis = 0; axis < 3; ++axis)
        all.lo[axis] = std::min(all.lo[axis], bounds.lo[axis]), all.hi[axis] = std::max(all.hi[axis], bounds.hi[axis]);
      all.count += bounds.count;
    }
    std::unique_ptr<uint32_t[]> cellOfPoint(new uint32_t[points.size()]);
    const uint32_t none = static_cast<uint32_t>(cells);
    for (std::size_t r = 0; r < runs.size(); ++r)
      for (int32_t j = runs[r].begin; j < runs[r].end; ++j) {
        const uint32_t cell = runs[r].layout.cellOrNone(points[static_cast<std::size_t>(j)], none);
        cellOfPoint[static_cast<std::size_t>(j)] = cell == none ? none : static_cast<uint32_t>(base[r] + cell);
        if (cell == none) outsideGrid.push_back(j);
      }
    place(cellOfPoint.get(), cells, kept, start_, entries_);
    for (std::size_t r = 0; r < runs.size(); ++r) runs[r].start = start_.data() + base[r];
    if (whole && kept > 0) {
      whole_.begin = 0, whole_.end = count, whole_.hasGrid = true;
      whole_.layout.choose(all, std::max(1.0, static_cast<double>(kept) / kEntriesPerCell));
      const uint32_t wholeNone = static_cast<uint32_t>(whole_.layout.cells());
      for (std::size_t j = 0; j < points.size(); ++j) cellOfPoint[j] = whole_.layout.cellOrNone(points[j], wholeNone);
      place(cellOfPoint.get(), whole_.layout.cells(), kept, wholeStart_, wholeEntries_);
      whole_.start = wholeStart_.data();
    }
    indexed = true;
  }

  const Entry* entries() const { return entries_.get(); }
  // The grid of every candidate and its entries; null when not built.
  const Run* whole() const { return wholeEntries_ ? &whole_ : nullptr; }
  const Entry* wholeEntries() const { return wholeEntries_.get(); }

 private:
  // The entries in cell order by one counting sort of cellOfPoint (`cells` for a candidate
  // left out), with the padding the scans read past the last.
  void place(const uint32_t* cellOfPoint, std::size_t cells, std::size_t kept, std::vector<uint32_t>& start,
             std::unique_ptr<Entry[]>& entries) const {
    entries.reset(new Entry[kept + kEntryPadding]);
    std::fill(entries.get() + kept, entries.get() + kept + kEntryPadding, Entry{});  // read by the scans, never kept
    Entry* out = entries.get();
    sortIntoCells(cellOfPoint, points.size(), cells, kept, start, [this, out](uint32_t at, std::size_t j) {
      out[at] = {points[j].x, points[j].y, points[j].z, static_cast<int32_t>(j)};
    });
  }

  std::vector<uint32_t> start_;
  std::unique_ptr<Entry[]> entries_;
  Run whole_{};
  std::vector<uint32_t> wholeStart_;
  std::unique_ptr<Entry[]> wholeEntries_;
};

// The candidates of one pass: those in the tolerance box of p (the first pass) or outside it.
struct Stream {
  Point p;
  float t;
  bool outside;

  bool has(const Point& k) const { return inToleranceBox(k, p, t) != outside; }
};

// Puts into `finds` every entry of the cells of `box` of the run that belongs to the stream
// and, unless `filling`, lies below the squared distance `nearerThan`, in cell order; false
// when that is not list order. Four entries at a
// time where SSE2 is there: the same squared distances (the same single-precision
// operations, (dx*dx + dy*dy) + dz*dz, lane by lane), the same box test (|d| by clearing the
// sign, compared <= t: false for NaN), the same finds in the same order. Reads up to three
// entries past a cell's end (the padding keeps them inside the array) and leaves those
// lanes out.
bool collectNear(const Entry* entries, const CandidateIndex::Run& run, const CellBox& box, const Stream& stream,
                 bool filling, float nearerThan, Finds& finds) {
  const Point& p = stream.p;
  const std::size_t before = finds.size();
  // The cells of the box lie between its first and its last: room for all of them at once.
  Near* out = finds.room(run.start[run.layout.index(box.hi[0], box.hi[1], box.hi[2]) + 1] -
                         run.start[run.layout.index(box.lo[0], box.lo[1], box.lo[2])] + kEntryPadding);
  std::size_t kept = 0;
#ifdef KOVRA_NEAREST_SSE2
  const __m128 px = _mm_set1_ps(p.x), py = _mm_set1_ps(p.y), pz = _mm_set1_ps(p.z);
  const __m128 below = _mm_set1_ps(nearerThan), t = _mm_set1_ps(stream.t), sign = _mm_set1_ps(-0.0f);
  const __m128 every = _mm_castsi128_ps(_mm_set1_epi32(filling ? -1 : 0));
  const __m128 flip = _mm_castsi128_ps(_mm_set1_epi32(stream.outside ? -1 : 0));
#endif
  for (int64_t ix = box.lo[0]; ix <= box.hi[0]; ++ix)
    for (int64_t iy = box.lo[1]; iy <= box.hi[1]; ++iy) {
      const std::size_t first = run.start[run.layout.index(ix, iy, box.lo[2])];
      const std::size_t last = run.start[run.layout.index(ix, iy, box.hi[2]) + 1];
#ifdef KOVRA_NEAREST_SSE2
      for (std::size_t k = first; k < last; k += 4) {
        const float* e = &entries[k].x;
        __m128 x = _mm_loadu_ps(e), y = _mm_loadu_ps(e + 4), z = _mm_loadu_ps(e + 8), index = _mm_loadu_ps(e + 12);
        _MM_TRANSPOSE4_PS(x, y, z, index);
        const __m128 dx = _mm_sub_ps(x, px), dy = _mm_sub_ps(y, py), dz = _mm_sub_ps(z, pz);
        const __m128 s = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
        const __m128 inBox = _mm_and_ps(_mm_and_ps(_mm_cmple_ps(_mm_andnot_ps(sign, dx), t), _mm_cmple_ps(_mm_andnot_ps(sign, dy), t)),
                                        _mm_cmple_ps(_mm_andnot_ps(sign, dz), t));
        const __m128 take = _mm_and_ps(_mm_xor_ps(inBox, flip), _mm_or_ps(_mm_cmplt_ps(s, below), every));
        const std::size_t left = last - k;
        const int lanes = left >= 4 ? 0xf : (1 << left) - 1;
        const int mask = _mm_movemask_ps(take) & lanes;
        const __m128 low = _mm_unpacklo_ps(s, index), high = _mm_unpackhi_ps(s, index);
        _mm_storel_pi(reinterpret_cast<__m64*>(out + kept), low);
        kept += mask & 1;
        _mm_storeh_pi(reinterpret_cast<__m64*>(out + kept), low);
        kept += (mask >> 1) & 1;
        _mm_storel_pi(reinterpret_cast<__m64*>(out + kept), high);
        kept += (mask >> 2) & 1;
        _mm_storeh_pi(reinterpret_cast<__m64*>(out + kept), high);
        kept += (mask >> 3) & 1;
      }
#else
      for (std::size_t k = first; k < last; ++k) {
        const Point e{entries[k].x, entries[k].y, entries[k].z};
        const float s = squaredDistance(e, p);
        out[kept] = {s, entries[k].index};
        kept += stream.has(e) & (filling | (s < nearerThan)) ? 1 : 0;
      }
#endif
    }
  finds.keep(kept);
  return std::is_sorted(finds.begin() + before, finds.end(), [](const Near& a, const Near& b) { return a.index < b.index; });
}

constexpr std::ptrdiff_t kRankedFinds = 64;   // finds up to this many are ordered by rank
constexpr std::ptrdiff_t kSortedBucket = 16;  // buckets fuller than this are sorted by std::sort

// Work space reused from query point to query point.
struct Scratch {
  Finds order;
  Room<float> distances;
  Room<Near> sorted;
  Room<uint32_t> buckets;
  std::vector<int32_t> allSlots, emptySlots;
};

bool byPosition(const Near& a, const Near& b) { return a.index < b.index; }

// finds[0 .. count - 1] (distinct positions) sorted by list position into scratch.sorted:
// a counting sort by the high bits of the position, as many buckets as finds at most, then
// each bucket by insertion, or by std::sort when it is full. The positions of finds spread
// over their run's range, so a bucket holds one or two.
const Near* sortByPosition(const Near* finds, std::ptrdiff_t count, Scratch& scratch) {
  int32_t lo = finds[0].index, hi = lo;
  for (std::ptrdiff_t i = 1; i < count; ++i) lo = std::min(lo, finds[i].index), hi = std::max(hi, finds[i].index);
  const uint32_t range = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo);
  int shift = 0;
  while ((range >> shift) >= static_cast<uint32_t>(count)) ++shift;
  const std::size_t buckets = (range >> shift) + 1;
  uint32_t* end = scratch.buckets.room(buckets + 1);
  std::fill(end, end + buckets + 1, 0u);
  auto bucketOf = [lo, shift](const Near& n) {
    return static_cast<std::size_t>((static_cast<uint32_t>(n.index) - static_cast<uint32_t>(lo)) >> shift);
  };
  for (std::ptrdiff_t i = 0; i < count; ++i) ++end[bucketOf(finds[i]) + 1];
  for (std::size_t b = 1; b <= buckets; ++b) end[b] += end[b - 1];
  Near* out = scratch.sorted.room(static_cast<std::size_t>(count));
  for (std::ptrdiff_t i = 0; i < count; ++i) out[end[bucketOf(finds[i])]++] = finds[i];
  // Bucket b now ends at end[b] and begins where b - 1 ends.
  for (std::size_t b = 0, begin = 0; b < buckets; begin = end[b++]) {
    Near* first = out + begin;
    Near* last = out + end[b];
    if (last - first > kSortedBucket) {
      std::sort(first, last, byPosition);
      continue;
    }
    for (Near* i = first + 1; i < last; ++i)
      for (Near* k = i; k > first && byPosition(k[0], k[-1]); --k) std::swap(k[0], k[-1]);
  }
  return out;
}

// The number of keys[0 .. count - 1] below `key`; keys[count .. count + 2] hold INT32_MAX.
std::ptrdiff_t rankOf(const int32_t* keys, std::ptrdiff_t count, int32_t key) {
#ifdef KOVRA_NEAREST_SSE2
  const __m128i k = _mm_set1_epi32(key);
  __m128i below = _mm_setzero_si128();
  for (std::ptrdiff_t i = 0; i < count; i += 4)
    below = _mm_sub_epi32(below, _mm_cmpgt_epi32(k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + i))));
  below = _mm_add_epi32(below, _mm_shuffle_epi32(below, _MM_SHUFFLE(1, 0, 3, 2)));
  below = _mm_add_epi32(below, _mm_shuffle_epi32(below, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(below);
#else
  std::ptrdiff_t rank = 0;
  for (std::ptrdiff_t i = 0; i < count; ++i) rank += keys[i] < key ? 1 : 0;
  return rank;
#endif
}

// Offers the finds (each list position at most once) to `slots` in list order; `inOrder`
// when they already are.
void offerInListOrder(Finds& order, bool inOrder, Slots& slots, Scratch& scratch) {
  const std::ptrdiff_t count = order.end() - order.begin();
  if (!inOrder && count <= kRankedFinds) {
    // Each find goes straight to its rank, the number of finds before it in the list
    // (distinct, as the positions are): no branch on the comparisons.
    int32_t keys[kRankedFinds + 3];
    const Near* finds = order.begin();
    for (std::ptrdiff_t i = 0; i < count; ++i) keys[i] = finds[i].index;
    std::fill(keys + count, keys + count + 3, std::numeric_limits<int32_t>::max());
    Near ranked[kRankedFinds];
    for (std::ptrdiff_t i = 0; i < count; ++i) ranked[rankOf(keys, count, keys[i])] = finds[i];
    slots.offerAll(ranked, count, scratch.distances.room(count + 3));
    return;
  }
  const Near* sorted = inOrder ? order.begin() : sortByPosition(order.begin(), count, scratch);
  slots.offerAll(sorted, count, scratch.distances.room(count + 3));
}

// The grid pays for its build when more than one query point shares it.
constexpr std::size_t kIndexMinQueries = 2;
constexpr std::size_t kIndexMinCandidates = 256;
constexpr double kQueriesPerCell = 8.0;
// The grid of every candidate pays for its build when each query point saves a search per
// run in at most this many candidates' build work.
constexpr std::size_t kWholeGridCandidatesPerQuery = 8;

// Offers the candidates first .. last - 1 of the stream to `slots`, in list order. The box
// test comes after the quick one on the distance, which turns most away: the same offers.
void offerListed(const CandidateList& points, int32_t first, int32_t last, const Stream& stream, Slots& slots) {
  for (int32_t j = first; j < last; ++j) {
    const Point k = points[static_cast<std::size_t>(j)];
    const float s = squaredDistance(k, stream.p);
    if (slots.wants(s) && stream.has(k)) slots.offer(j, s);
  }
}

// Offers one pass's stream (all within `reach` of the query point on each axis) to `slots`
// in list order, leaving out only candidates the pass cannot take.
//
// Why leaving them out gives the same slots: once the slots are filled, the pass takes a
// candidate only when it is nearer than the farthest filled slot, and the farthest slot never
// grows. So a candidate at or beyond the farthest slot's distance, measured when its run
// begins, is never taken, and changes at most the bound E or B, which then decides nothing
// it would not decide without it (see Slots). Each run is therefore searched only within
// that distance (and within the tolerance box), its finds are offered sorted by list
// position, and the runs follow each other in list order. A large tolerance box is thus
// searched, like the rest, only as far as the farthest slot.
void offerStream(const CandidateIndex& candidates, const Stream& stream, float reach, Slots& slots, Scratch& scratch) {
  const Point& p = stream.p;
  const CandidateList& points = candidates.points;
  if (!candidates.indexed || !finite(p)) {
    offerListed(points, 0, static_cast<int32_t>(points.size()), stream, slots);
    return;
  }
  Finds& order = scratch.order;
  for (const CandidateIndex::Run& run : candidates.runs) {
    const float farthest = slots.farthest();
    if (std::isnan(farthest)) return;  // every slot NaN: nothing more is taken
    const float limit = std::min(reach, farthest);
    // While slots are empty every member is taken; then only squared distances below this.
    const bool filling = !slots.filled();
    const float nearerThan = slots.nearerThan();
    order.clear();
    bool inOrder = true;
    CellBox cells = run.layout.all();
    if (run.hasGrid && (limit == kInfinity || run.layout.boxCells(p, limit, cells)))
      inOrder = collectNear(candidates.entries(), run, cells, stream, filling, nearerThan, order);
    const auto first = std::lower_bound(candidates.outsideGrid.begin(), candidates.outsideGrid.end(), run.begin);
    for (auto it = first; it != candidates.outsideGrid.end() && *it < run.end; ++it) {
      const Point& k = points[static_cast<std::size_t>(*it)];
      const float s = squaredDistance(k, p);
      if (stream.has(k) && (filling || s < nearerThan)) order.push({s, *it}), inOrder = false;
    }
    offerInListOrder(order, inOrder, slots, scratch);
  }
}

constexpr int64_t kDirectBoxColumns = 25;       // (x, y) columns of cells a small box spans at most
constexpr std::size_t kDirectBoxEntries = 160; // and the entries in them

// The first pass over a box of a few candidates: all of them, read from the grid of every
// candidate in one search, in list order, rather than one search per run. False (nothing
// offered) when there is no such grid or the box's cells hold more.
bool offerSmallBox(const CandidateIndex& candidates, const Point& p, float t, Slots& slots, Scratch& scratch) {
  const CandidateIndex::Run* whole = candidates.whole();
  if (whole == nullptr || !finite(p)) return false;
  CellBox box;
  if (!whole->layout.boxCells(p, t, box)) return false;
  if ((box.hi[0] - box.lo[0] + 1) * (box.hi[1] - box.lo[1] + 1) > kDirectBoxColumns) return false;
  std::size_t inCells = 0;
  for (int64_t ix = box.lo[0]; ix <= box.hi[0]; ++ix)
    for (int64_t iy = box.lo[1]; iy <= box.hi[1]; ++iy)
      inCells += whole->start[whole->layout.index(ix, iy, box.hi[2]) + 1] - whole->start[whole->layout.index(ix, iy, box.lo[2])];
  if (inCells > kDirectBoxEntries) return false;
  Finds& order = scratch.order;
  order.clear();
  const Stream stream{p, t, false};
  bool inOrder = collectNear(candidates.wholeEntries(), *whole, box, stream, true, kInfinity, order);
  for (const int32_t j : candidates.outsideGrid) {
    const Point& k = candidates.points[static_cast<std::size_t>(j)];
    if (stream.has(k)) order.push({squaredDistance(k, p), j}), inOrder = false;
  }
  offerInListOrder(order, inOrder, slots, scratch);
  return true;
}

void nearestOf(const CandidateIndex& candidates, const Point& p, float t, Slots& slots, Scratch& scratch) {
  // First pass: the candidates in the tolerance box, in list order. Nothing passes a
  // negative or NaN tolerance.
  slots.beginPass(scratch.allSlots);
  if (t >= 0.0f && !offerSmallBox(candidates, p, t, slots, scratch))
    offerStream(candidates, Stream{p, t, false}, t, slots, scratch);

  // Second pass over the candidates the first did not place, for the slots still empty.
  // Empty slots mean the box held fewer than N candidates and all of them were placed,
  // so "placed" is "inside the box".
  std::vector<int32_t>& emptySlots = scratch.emptySlots;
  emptySlots.clear();
  for (std::size_t s = 0; s < slots.index.size(); ++s)
    if (slots.index[s] == -1) emptySlots.push_back(static_cast<int32_t>(s));
  if (emptySlots.empty()) return;
  slots.beginPass(emptySlots);
  offerStream(candidates, Stream{p, t, true}, kInfinity, slots, scratch);
}

// ---- Nearest face -----------------------------------------------------------------------

// The nearest face so far: a strictly smaller distance wins, and on a tie the lower face
// index, which is what a scan in index order keeping only strict improvements gives.
struct NearestFace {
  float distance = kNoFaceDistance;
  int32_t face = -1;

  void offer(const float* centre, const float* point, int32_t f) {
    const float d = math::distance3(centre, point);
    if (d < distance || (face >= 0 && d == distance && f < face)) {
      distance = d;
      face = f;
    }
  }
};

// A face centre is kept out of a point's search when any coordinate differs by more than
// the tolerance (a NaN difference keeps it in, and its NaN distance never wins).
bool outsideFaceBox(const float* centre, const float* point, float tolerance) {
  return std::fabs(centre[0] - point[0]) > tolerance || std::fabs(centre[1] - point[1]) > tolerance ||
         std::fabs(centre[2] - point[2]) > tolerance;
}

// The faces of a mesh through the bounded host views: a face whose loop range leaves the
// loop array, or that names a vertex outside the mesh, has no readable centre.
struct MeshFaces {
  host::PositionView positions;
  host::FaceView faces;
  int32_t count = 0;

  explicit MeshFaces(const Mesh* m) : positions(host::vertexPositions(m)), faces(host::facesOf(m)), count(faces.count) {}

  // Centre of face f (as vΔ求面位LIB) into out; false for a face without a readable centre.
  bool centre(int32_t f, float* out) const { return readableFaceCentre(positions, faces.corners(f), out); }
};

// Every face in index order, centres computed on the way; -1 when no face qualifies.
int32_t nearestFaceByScan(const MeshFaces& faces, const float* point, float tolerance) {
  NearestFace nearest;
  float centre[3];
  for (int32_t f = 0; f < faces.count; ++f) {
    if (!faces.centre(f, centre) || outsideFaceBox(centre, point, tolerance)) continue;
    nearest.offer(centre, point, f);
  }
  return nearest.face;
}

// Face centres computed once for a whole line, in a grid. A face whose centre is not finite
// never wins (its distance is infinite or NaN), so the grid holds the finite ones only.
class FaceCentreIndex {
 public:
  explicit FaceCentreIndex(const MeshFaces& faces) : centres_(new Point[static_cast<std::size_t>(faces.count)]) {
    static_assert(sizeof(Point) == 3 * sizeof(float), "centres are packed (x, y, z) triples");
    Bounds bounds;
    readableFaceCentres(faces.positions, faces.faces, 0, faces.count, &centres_[0].x, bounds);
    empty_ = !grid_.build(centres_.get(), static_cast<std::size_t>(faces.count), kCentresPerCell, bounds);
  }

  // A point not finite has no finite distance to any centre; a negative tolerance (below
  // -0) keeps every finite centre out of the box.
  int32_t nearest(const float* point, float tolerance) const {
    const Point p{point[0], point[1], point[2]};
    if (empty_ || !finite(p) || tolerance < 0.0f) return -1;
    CellBox clip = grid_.layout().all();
    if (std::isfinite(tolerance) && !grid_.layout().boxCells(p, tolerance, clip)) return -1;
    NearestFace best;
    auto offer = [&best, point, tolerance](const Point& k, int32_t f) {
      const float centre[3] = {k.x, k.y, k.z};
      if (!outsideFaceBox(centre, point, tolerance)) best.offer(centre, point, f);
    };
    int64_t q[3];
    if (!grid_.layout().cellOf(p, q)) {
      grid_.forAll(offer);  // too far off the grid to count rings
      return best.face;
    }
    // Rings outward from the point; the best face stands once every centre not visited is
    // farther than it (so it can neither be beaten nor tied).
    for (int64_t k = PointGrid::firstRing(q, clip);; ++k) {
      grid_.forRing(q, k, clip, offer);
      if (PointGrid::ringsCover(q, k, clip) || grid_.ringRadius(k) > static_cast<double>(best.distance))
        return best.face;
    }
  }

 private:
  std::unique_ptr<Point[]> centres_;  // face order; NaN for a face without a readable centre
  PointGrid grid_;
  bool empty_ = false;
};

// Lines at least this long over meshes of at least this many faces search the grid of the
// face centres instead of every face per point.
constexpr int32_t kIndexFromPoints = 8;
constexpr int32_t kIndexFromFaces = 64;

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
    if (queries.empty()) return 0;
    CandidateIndex index(CandidateList(candidates, world ? toWorldB : nullptr));
    if (queries.size() >= kIndexMinQueries && candidates.size() >= kIndexMinCandidates) {
      try {
        index.build(queries.size() * kWholeGridCandidatesPerQuery >= candidates.size(), count);
      } catch (const std::bad_alloc&) {
        index.indexed = false;  // out of memory for the index: every query scans the list
      }
    }

    Slots slots;
    Scratch scratch;
    scratch.allSlots.resize(static_cast<std::size_t>(count));
    for (int32_t s = 0; s < count; ++s) scratch.allSlots[s] = s;
    scratch.emptySlots.reserve(scratch.allSlots.size());

    std::vector<Point> where(queries.size());
    for (std::size_t q = 0; q < queries.size(); ++q)
      where[q] = world ? toWorld(toWorldA, pointOf(queries[q])) : pointOf(queries[q]);
    auto search = [&index, &where, tolerance, count, &slots, &scratch](std::size_t q) {
      slots.reset(count);
      nearestOf(index, where[q], tolerance, slots, scratch);
    };

    // With the index, query points are searched in the order of a grid over them, so that
    // neighbours follow each other and find the same cells in the cache; each point's slots
    // are its own, so the order changes no entry. The entries wait in one table and go to
    // `result` in query order.
    std::vector<int32_t> table;
    PointGrid byPlace;
    bool ordered = false;
    if (index.indexed) {
      try {
        table.resize(queries.size() * static_cast<std::size_t>(count));
        ordered = byPlace.build(where.data(), where.size(), kQueriesPerCell);
      } catch (const std::bad_alloc&) {
        ordered = false;  // no room for the table: search in query order
      }
    }
    if (ordered) {
      auto keep = [&table, &slots, count](std::size_t q) {
        std::copy(slots.index.begin(), slots.index.end(), table.begin() + static_cast<std::ptrdiff_t>(q * count));
      };
      byPlace.forAll([&search, &keep](const Point&, int32_t q) {
        search(static_cast<std::size_t>(q));
        keep(static_cast<std::size_t>(q));
      });
      for (std::size_t q = 0; q < queries.size(); ++q)
        if (!finite(where[q])) search(q), keep(q);
      for (std::size_t q = 0; q < queries.size(); ++q) {
        const auto first = table.begin() + static_cast<std::ptrdiff_t>(q * count);
        result[q].assign(first, first + count);
        ++done;
      }
      return done;
    }
    for (std::size_t q = 0; q < queries.size(); ++q) {
      search(q);
      result[q].assign(slots.index.begin(), slots.index.end());
      ++done;
    }
    return done;
  } catch (const std::bad_alloc&) {
    return done;
  }
}

bool nearestFaces(const Object* object, const float* points, int32_t count, float tolerance, int32_t* faces) {
  const MeshFaces meshFaces(host::meshOf(object));
  std::optional<FaceCentreIndex> index;
  if (count >= kIndexFromPoints && meshFaces.count >= kIndexFromFaces) {
    try {
      index.emplace(meshFaces);
    } catch (const std::bad_alloc&) {
      index.reset();  // out of memory: scan instead
    }
  }
  bool failed = false;
  int32_t last = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (failed) {
      faces[i] = last;
      continue;
    }
    const float* point = points + 3 * static_cast<int64_t>(i);
    const int32_t face = index ? index->nearest(point, tolerance) : nearestFaceByScan(meshFaces, point, tolerance);
    if (face < 0) {
      failed = true;
      continue;
    }
    faces[i] = face;
    last = face;
  }
  return failed;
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

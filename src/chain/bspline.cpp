// Uniform cubic B-spline through a list of points: the control points come from a linear
// system solved by Gauss-Jordan elimination (on its few non-zero coefficients, or in full),
// then each segment is sampled at j / n, j = 0 .. n - 1.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "chain/chain_curve.h"
#include "text/console.h"

namespace kovra::chain {
namespace {

// Single-precision constants of the system and the basis.
constexpr float kTwoThirds = 2.0f / 3.0f;
constexpr float kOneSixth = 1.0f / 6.0f;
constexpr float kTwoNinths = 2.0f / 9.0f;
constexpr float kOneThird = 1.0f / 3.0f;
constexpr float kThreeHalves = 1.5f;
constexpr double kOneNinth = 1.0 / 9.0;  // the end row's right-hand side is formed in double
constexpr float kFarY = 100000.0f;       // keys beyond this y are reported

// The augmented matrix [A | x y z] of the m control points, row by row. Each right-hand
// side column is eliminated with the same row operations and never feeds back into A, so
// solving x, y and z together gives the same bits as one system per coordinate.
class AugmentedSystem {
 public:
  static constexpr size_t kRightSides = 3;

  explicit AugmentedSystem(size_t m) : m_(m), width_(m + kRightSides), cells_(m * (m + kRightSides), 0.0f) {}

  size_t size() const { return m_; }
  float& at(size_t row, size_t col) { return cells_[row * width_ + col]; }
  void set(size_t row, size_t col, float value) { at(row, col) = value; }
  void setRight(size_t row, const float* value) {
    for (size_t c = 0; c < kRightSides; ++c) at(row, m_ + c) = value[c];
  }
  float right(size_t row, size_t c) const { return cells_[row * width_ + m_ + c]; }

  // Gauss-Jordan on every column in order. The pivot is the last row at or below i whose
  // entry is larger in magnitude than the diagonal entry (compared with the diagonal, not
  // with the best so far); there is no test for a zero pivot.
  void solve() {
    for (size_t i = 0; i < m_; ++i) {
      size_t pivot = i;
      const float diagonal = std::fabs(at(i, i));
      for (size_t j = i; j < m_; ++j)
        if (std::fabs(at(j, i)) > diagonal) pivot = j;
      if (pivot != i)
        std::swap_ranges(cells_.begin() + static_cast<std::ptrdiff_t>(i * width_),
                         cells_.begin() + static_cast<std::ptrdiff_t>((i + 1) * width_),
                         cells_.begin() + static_cast<std::ptrdiff_t>(pivot * width_));
      const float p = at(i, i);
      for (size_t col = i; col < width_; ++col) at(i, col) = at(i, col) / p;
      for (size_t k = 0; k < m_; ++k) {
        if (k == i) continue;
        const float f = -at(k, i);
        for (size_t col = 0; col < width_; ++col) at(k, col) = f * at(i, col) + at(k, col);
      }
    }
  }

 private:
  size_t m_;
  size_t width_;
  std::vector<float> cells_;
};

// The same elimination on the coefficients that can be non-zero. The system is banded
// (three per row); Gauss-Jordan fills one more per row above the pivot, and that fill
// shrinks by a factor of about four a step until it underflows to zero, so each column has
// a bounded number of rows with a non-zero coefficient (the active rows), and each row
// keeps a few coefficients. Its others are zeros, +0 or -0 as the full elimination leaves
// them (a division by a negative pivot makes a row's zeros -0; f·0 + 0 keeps a -0 only when
// both terms are -0), and the row's zero sign stands for them.
//
// Each step updates the active rows as the full elimination does. Every other row has the
// factor -0 (or +0 where its zeros are -0), and with finite right-hand sides r := ±0·p + r
// changes r only when r is -0 and the product +0: then r becomes +0. Rows whose zeros are
// -0, or that keep a zero (an underflow), are updated at every step; for the others the right-hand sides are settled when the
// row is next used (and at the end): a -0 becomes +0 when a pivot row since its last
// update had a right-hand side with the sign bit set in that column. So the right-hand
// sides come out bit for bit as in the full elimination, zero signs included.
//
// The coefficients do not depend on the points, only on their count. solve() gives up,
// false, where the elimination would leave this structure (a row swap, a zero or
// non-finite pivot or factor, a row needing more coefficients than it keeps) or a pivot
// row's right-hand side is not finite (±0 times it is NaN in every row); the caller then
// solves the full system instead.
class SparseSystem {
 public:
  static constexpr size_t kRightSides = AugmentedSystem::kRightSides;

  explicit SparseSystem(size_t m) : rows_(m), inColumn_(m) {
    for (std::vector<uint32_t>& counts : signedPivots_) counts.resize(m + 1);
  }

  size_t size() const { return rows_.size(); }
  void set(size_t row, size_t col, float value) {
    Row& r = rows_[row];
    r.entries[r.count++] = Entry{static_cast<uint32_t>(col), value};
    inColumn_[col].push_back(static_cast<uint32_t>(row));
  }
  void setRight(size_t row, const float* value) {
    for (size_t c = 0; c < kRightSides; ++c) rows_[row].right[c] = value[c];
  }
  float right(size_t row, size_t c) const { return rows_[row].right[c]; }

  bool solve() {
    const size_t m = rows_.size();
    std::vector<uint32_t> visit;      // the rows a step updates
    std::vector<uint32_t> irregular;  // rows whose zeros are -0 or that keep a zero
    std::vector<size_t> visitedAt(m, m);  // the step that last listed the row in `visit`
    for (size_t i = 0; i < m; ++i) {
      // The rows with a coefficient in column i, and the irregular ones.
      visit.clear();
      const auto add = [&](uint32_t k) {
        if (k != i && visitedAt[k] != i) {
          visitedAt[k] = i;
          visit.push_back(k);
        }
      };
      for (const uint32_t k : inColumn_[i]) add(k);
      for (const uint32_t k : irregular) add(k);
      std::vector<uint32_t>().swap(inColumn_[i]);

      // The pivot rule of the full elimination: a row below with a larger coefficient in
      // column i (a kept one: zeros are never larger) would be swapped in.
      Row& pivot = rows_[i];
      const float diagonal = std::fabs(valueAt(pivot, i));
      for (const uint32_t k : visit)
        if (k > i && std::fabs(valueAt(rows_[k], i)) > diagonal) return false;
      const float p = valueAt(pivot, i);
      if (p == 0.0f || !std::isfinite(p)) return false;
      settle(pivot, i);
      for (uint8_t e = 0; e < pivot.count; ++e)
        if (pivot.entries[e].col >= i) pivot.entries[e].value = pivot.entries[e].value / p;
      if (std::signbit(p)) pivot.negativeZeros = !pivot.negativeZeros;
      for (size_t c = 0; c < kRightSides; ++c) {
        pivot.right[c] = pivot.right[c] / p;
        if (!std::isfinite(pivot.right[c])) return false;
        signedPivots_[c][i + 1] = signedPivots_[c][i] + (std::signbit(pivot.right[c]) ? 1 : 0);
      }
      pivot.settled = i + 1;
      dropUpTo(pivot, i);  // column i of the pivot row is 1 and is read no more

      for (const uint32_t k : visit) {
        Row& row = rows_[k];
        settle(row, i);
        const float f = -valueAt(row, i);
        if (!std::isfinite(f)) return false;
        for (size_t c = 0; c < kRightSides; ++c) row.right[c] = f * pivot.right[c] + row.right[c];
        row.settled = i + 1;
        if (!eliminate(row, k, pivot, f, i)) return false;
      }
      irregular.clear();
      for (const uint32_t k : visit)
        if (isIrregular(rows_[k])) irregular.push_back(k);
      if (isIrregular(pivot)) irregular.push_back(static_cast<uint32_t>(i));
    }
    for (Row& row : rows_) settle(row, m);
    return true;
  }

 private:
  static constexpr uint8_t kKept = 4;  // coefficients a row keeps: three of the band, one of fill
  struct Entry {
    uint32_t col;
    float value;
  };
  struct Row {
    Entry entries[kKept];
    uint8_t count = 0;
    bool negativeZeros = false;  // the coefficients not kept are -0 (else +0)
    uint32_t settled = 0;        // the steps before this one have been applied
    float right[kRightSides] = {};
  };

  static float zeroOf(const Row& row) { return row.negativeZeros ? -0.0f : 0.0f; }

  // A row whose zeros are -0, or that keeps a zero of the other sign (an underflow): the
  // steps it takes no part in may still change it, so it is updated at every step.
  static bool isIrregular(const Row& row) {
    if (row.negativeZeros) return true;
    for (uint8_t e = 0; e < row.count; ++e)
      if (row.entries[e].value == 0.0f) return true;
    return false;
  }

  static float valueAt(const Row& row, size_t col) {
    for (uint8_t e = 0; e < row.count; ++e)
      if (row.entries[e].col == col) return row.entries[e].value;
    return zeroOf(row);
  }

  // Applies the steps since the row's last update up to `step` to its right-hand sides:
  // the row took no part in them (its zeros are +0, the factor was -0).
  void settle(Row& row, size_t step) {
    for (size_t c = 0; c < kRightSides; ++c) {
      float& r = row.right[c];
      if (r == 0.0f && std::signbit(r) && signedPivots_[c][step] != signedPivots_[c][row.settled]) r = 0.0f;
    }
    row.settled = static_cast<uint32_t>(step);
  }

  // Drops the coefficients of columns up to `col` and those equal, sign included, to the
  // zeros the row stands for.
  static void dropUpTo(Row& row, size_t col) {
    uint8_t kept = 0;
    for (uint8_t e = 0; e < row.count; ++e) {
      const Entry& entry = row.entries[e];
      const bool standsFor = entry.value == 0.0f && std::signbit(entry.value) == row.negativeZeros;
      if (entry.col > col && !standsFor) row.entries[kept++] = entry;
    }
    row.count = kept;
  }

  // Row k := f·pivot + row on the columns after i: the pivot's kept coefficients, the
  // row's kept ones, and the zeros of both; a coefficient it gains goes into its column's
  // list. False when the row would keep too many.
  bool eliminate(Row& row, uint32_t k, const Row& pivot, float f, size_t i) {
    Entry next[2 * kKept];
    bool gained[2 * kKept] = {};
    uint8_t count = 0;
    const float pivotZero = zeroOf(pivot);
    for (uint8_t e = 0; e < row.count; ++e) {
      const Entry& entry = row.entries[e];
      if (entry.col <= i) continue;
      bool inPivot = false;
      for (uint8_t q = 0; q < pivot.count; ++q) inPivot |= pivot.entries[q].col == entry.col;
      if (!inPivot) next[count++] = Entry{entry.col, f * pivotZero + entry.value};
    }
    for (uint8_t q = 0; q < pivot.count; ++q) {
      const Entry& entry = pivot.entries[q];
      bool kept = false;
      for (uint8_t e = 0; e < row.count; ++e) kept |= row.entries[e].col == entry.col;
      gained[count] = !kept;
      next[count++] = Entry{entry.col, f * entry.value + valueAt(row, entry.col)};
    }
    // f·0 + 0 is -0 only when both terms are.
    row.negativeZeros = row.negativeZeros && std::signbit(f) != pivot.negativeZeros;
    row.count = 0;
    for (uint8_t e = 0; e < count; ++e) {
      const Entry& entry = next[e];
      if (entry.value == 0.0f && std::signbit(entry.value) == row.negativeZeros) continue;
      if (row.count == kKept) return false;
      row.entries[row.count++] = entry;
      if (gained[e]) inColumn_[entry.col].push_back(k);
    }
    return true;
  }

  std::vector<Row> rows_;
  std::vector<std::vector<uint32_t>> inColumn_;  // by column: rows that gained a coefficient there
  // By right-hand side: the number of pivot rows before each step whose value there had the
  // sign bit set.
  std::vector<uint32_t> signedPivots_[kRightSides] = {};
};

// The system for the n + 3 control points c0 .. c(n+2) of points p[0 .. n-1]: the curve
// starts each segment at its point and ends at the last one; c0 only balances row 0.
template <class System>
void buildSystem(const v* p, size_t n, System& system) {
  const float* first = p[0].data();
  const float* last = p[n - 1].data();
  system.set(0, 0, -0.5f);
  system.set(0, 2, kThreeHalves);
  system.setRight(0, first);

  system.set(1, 1, kTwoThirds);
  system.set(1, 2, kTwoThirds);
  const float startRow[3] = {kOneThird * first[0] + first[0], kOneThird * first[1] + first[1],
                             kOneThird * first[2] + first[2]};
  system.setRight(1, startRow);

  for (size_t i = 2; i <= n; ++i) {
    system.set(i, i - 1, kOneSixth);
    system.set(i, i, kTwoThirds);
    system.set(i, i + 1, kOneSixth);
    system.setRight(i, p[i - 2].data());
  }

  system.set(n + 1, n, kTwoNinths);
  system.set(n + 1, n + 1, kTwoThirds);
  float endRow[3];
  for (int c = 0; c < 3; ++c) {
    const double e = last[c];
    endRow[c] = static_cast<float>(e - e * kOneNinth);
  }
  system.setRight(n + 1, endRow);

  system.set(n + 2, n, -0.5f);
  system.set(n + 2, n + 2, kThreeHalves);
  system.setRight(n + 2, last);
}

// Basis weights at t, with t2 = t·t, t3 = t2·t and 3t² read as 3·t2.
struct Basis {
  float b0, b1, b2, b3;
};

Basis basisAt(float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return {(((1.0f - 3.0f * t) + 3.0f * t2) - t3) * kOneSixth, ((4.0f - 6.0f * t2) + 3.0f * t3) * kOneSixth,
          (((3.0f * t + 1.0f) + 3.0f * t2) - 3.0f * t3) * kOneSixth, t3 * kOneSixth};
}

// The control points of the system for p[0 .. n-1] (three coordinates each), or none when
// the sparse elimination gives up. Throws std::bad_alloc.
template <class System>
std::vector<float> controlsOf(System& system) {
  std::vector<float> controls(3 * system.size());
  for (size_t j = 0; j < system.size(); ++j)
    for (size_t c = 0; c < 3; ++c) controls[3 * j + c] = system.right(j, c);
  return controls;
}

std::vector<float> solveSparse(const v* p, size_t n) {
  SparseSystem system(n + 3);
  buildSystem(p, n, system);
  return system.solve() ? controlsOf(system) : std::vector<float>{};
}

std::vector<float> solveFull(const v* p, size_t n) {
  AugmentedSystem system(n + 3);
  buildSystem(p, n, system);
  system.solve();
  return controlsOf(system);
}

int32_t toInt32(size_t value) {
  return static_cast<int32_t>(std::min<size_t>(value, static_cast<size_t>(std::numeric_limits<int32_t>::max())));
}

}  // namespace

std::vector<float> splineControls(const v* points, size_t pointCount, bool full) {
  return full ? solveFull(points, pointCount) : solveSparse(points, pointCount);
}

void sampleBSpline(int32_t pointCount, int32_t sampleLimit, const Vv* points, const Vi* segmentSamples, Vv* out) {
  // Points past the list's end are missing: the fit uses what the list holds.
  const int32_t n = std::min(pointCount, points != nullptr ? toInt32(points->size()) : 0);
  const int64_t withEnd = static_cast<int64_t>(n) + 1;
  if (withEnd > sampleLimit) {
    text::console::print("!!! i网点数 > i最大点数sum   %d   %d   \n", static_cast<int32_t>(withEnd), sampleLimit);
    return;
  }
  if (withEnd < 3) {
    text::console::print(" !!!i网点数 < 3   %d  \n", static_cast<int32_t>(withEnd));
    return;
  }
  const size_t count = static_cast<size_t>(n);
  const v* p = points->data();
  for (size_t i = 0; i < count; ++i)
    if (p[i].y > kFarY) text::console::print("大于y=  %f    \n", static_cast<double>(p[i].y));

  // Keys with a non-finite coordinate are solved in full: NaN and infinity spread there
  // through the zero coefficients too.
  bool finite = true;
  for (size_t i = 0; i < count; ++i)
    for (size_t c = 0; c < 3; ++c) finite = finite && std::isfinite(p[i].data()[c]);
  std::vector<float> controls;  // control point j, coordinate c at 3j + c
  try {
    controls = finite ? solveSparse(p, count) : std::vector<float>{};
    if (controls.empty()) controls = solveFull(p, count);
  } catch (...) {  // no memory for the working matrix: nothing is sampled
    return;
  }
  const auto control = [&controls](size_t j, size_t c) { return controls[3 * j + c]; };

  // Samples go by position, up to the limit and the output's end; a segment without an
  // entry in the sample list gets none.
  const size_t limit = out != nullptr ? std::min(static_cast<size_t>(sampleLimit), out->size()) : 0;
  const size_t listed = segmentSamples != nullptr ? segmentSamples->size() : 0;
  size_t k = 0;
  for (size_t s = 0; s + 1 < count; ++s) {
    const int32_t samples = s < listed ? (*segmentSamples)[s] : 0;
    for (int32_t j = 0; j < samples && k < limit; ++j, ++k) {
      const Basis w = basisAt(static_cast<float>(j) / static_cast<float>(samples));
      float* target = (*out)[k].data();
      for (size_t c = 0; c < 3; ++c)
        target[c] = w.b1 * control(s + 2, c) + w.b0 * control(s + 1, c) + w.b2 * control(s + 3, c) +
                    w.b3 * control(s + 4, c);
    }
  }
}

}  // namespace kovra::chain

// Uniform cubic B-spline through a list of points: the control points come from a dense
// linear system solved by Gauss-Jordan elimination, then each segment is sampled at
// j / n, j = 0 .. n - 1.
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

// The system for the n + 3 control points c0 .. c(n+2) of points p[0 .. n-1]: the curve
// starts each segment at its point and ends at the last one; c0 only balances row 0.
void buildSystem(const v* p, size_t n, AugmentedSystem& system) {
  const float* first = p[0].data();
  const float* last = p[n - 1].data();
  system.at(0, 0) = -0.5f;
  system.at(0, 2) = kThreeHalves;
  system.setRight(0, first);

  system.at(1, 1) = kTwoThirds;
  system.at(1, 2) = kTwoThirds;
  const float startRow[3] = {kOneThird * first[0] + first[0], kOneThird * first[1] + first[1],
                             kOneThird * first[2] + first[2]};
  system.setRight(1, startRow);

  for (size_t i = 2; i <= n; ++i) {
    system.at(i, i - 1) = kOneSixth;
    system.at(i, i) = kTwoThirds;
    system.at(i, i + 1) = kOneSixth;
    system.setRight(i, p[i - 2].data());
  }

  system.at(n + 1, n) = kTwoNinths;
  system.at(n + 1, n + 1) = kTwoThirds;
  float endRow[3];
  for (int c = 0; c < 3; ++c) {
    const double e = last[c];
    endRow[c] = static_cast<float>(e - e * kOneNinth);
  }
  system.setRight(n + 1, endRow);

  system.at(n + 2, n) = -0.5f;
  system.at(n + 2, n + 2) = kThreeHalves;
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

int32_t toInt32(size_t value) {
  return static_cast<int32_t>(std::min<size_t>(value, static_cast<size_t>(std::numeric_limits<int32_t>::max())));
}

}  // namespace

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

  std::unique_ptr<AugmentedSystem> made;
  try {
    made = std::make_unique<AugmentedSystem>(count + 3);
  } catch (...) {  // no memory for the working matrix: nothing is sampled
    return;
  }
  AugmentedSystem& system = *made;
  buildSystem(p, count, system);
  system.solve();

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
        target[c] = w.b1 * system.right(s + 2, c) + w.b0 * system.right(s + 1, c) + w.b2 * system.right(s + 3, c) +
                    w.b3 * system.right(s + 4, c);
    }
  }
}

}  // namespace kovra::chain

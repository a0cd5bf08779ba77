// The chain curve: the B-spline fit and its sampling, the curve of a counted chain in the
// curve tables, the caller's arrays and the cache node, and the position between nodes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "chain/chain_tables.h"
#include "chain/curve_tables.h"
#include "kovra/chain.h"
#include "properties/properties.h"
#include "support/console_capture.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::ConsoleCapture;
using kovra::test::HostFixture;
using kovra::test::Vec3;

namespace {

// ---- the fit as written out ----------------------------------------------------------------
// Two augmented matrices [A | x y] and [A | x z] solved apart, x taken from the first, then
// the basis sums term by term; the library solves one matrix with three right-hand sides.
Vv referenceSpline(const Vv& p, const Vi& segmentSamples, size_t limit) {
  const size_t n = p.size();
  const size_t m = n + 3;
  const float third = 1.0f / 3.0f, twoThirds = 2.0f / 3.0f, sixth = 1.0f / 6.0f, twoNinths = 2.0f / 9.0f;
  auto solve = [&](float v::*second) {
    std::vector<std::vector<float>> a(m, std::vector<float>(m + 2, 0.0f));
    auto rhs = [&](size_t row, float x, float other) {
      a[row][m] = x;
      a[row][m + 1] = other;
    };
    const v& f = p[0];
    const v& e = p[n - 1];
    a[0][0] = -0.5f;
    a[0][2] = 1.5f;
    rhs(0, f.x, f.*second);
    a[1][1] = twoThirds;
    a[1][2] = twoThirds;
    rhs(1, third * f.x + f.x, third * (f.*second) + f.*second);
    for (size_t i = 2; i <= n; ++i) {
      a[i][i - 1] = sixth;
      a[i][i] = twoThirds;
      a[i][i + 1] = sixth;
      rhs(i, p[i - 2].x, p[i - 2].*second);
    }
    a[n + 1][n] = twoNinths;
    a[n + 1][n + 1] = twoThirds;
    auto ninthLess = [](float c) { return static_cast<float>(double(c) - double(c) * (1.0 / 9.0)); };
    rhs(n + 1, ninthLess(e.x), ninthLess(e.*second));
    a[n + 2][n] = -0.5f;
    a[n + 2][n + 2] = 1.5f;
    rhs(n + 2, e.x, e.*second);
    for (size_t i = 0; i < m; ++i) {
      size_t pivot = i;
      for (size_t j = i; j < m; ++j)
        if (std::fabs(a[j][i]) > std::fabs(a[i][i])) pivot = j;
      std::swap(a[i], a[pivot]);
      const float d = a[i][i];
      for (size_t c = i; c < m + 2; ++c) a[i][c] = a[i][c] / d;
      for (size_t k = 0; k < m; ++k) {
        if (k == i) continue;
        const float factor = -a[k][i];
        for (size_t c = 0; c < m + 2; ++c) a[k][c] = factor * a[i][c] + a[k][c];
      }
    }
    std::vector<std::array<float, 2>> control(m);
    for (size_t j = 0; j < m; ++j) control[j] = {a[j][m], a[j][m + 1]};
    return control;
  };
  const auto xy = solve(&v::y);
  const auto xz = solve(&v::z);
  Vv out;
  for (size_t s = 0; s + 1 < n; ++s) {
    const int32_t count = s < segmentSamples.size() ? segmentSamples[s] : 0;
    for (int32_t j = 0; j < count && out.size() < limit; ++j) {
      const float t = static_cast<float>(j) / static_cast<float>(count);
      const float t2 = t * t, t3 = t2 * t;
      const float b0 = (((1.0f - 3.0f * t) + 3.0f * t2) - t3) * sixth;
      const float b1 = ((4.0f - 6.0f * t2) + 3.0f * t3) * sixth;
      const float b2 = (((3.0f * t + 1.0f) + 3.0f * t2) - 3.0f * t3) * sixth;
      const float b3 = t3 * sixth;
      auto at = [&](const std::vector<std::array<float, 2>>& c, int column) {
        return b1 * c[s + 2][column] + b0 * c[s + 1][column] + b2 * c[s + 3][column] + b3 * c[s + 4][column];
      };
      out.emplace_back(at(xy, 0), at(xy, 1), at(xz, 1));
    }
  }
  return out;
}

const v kSentinel(-7.0f, -7.0f, -7.0f);

std::string sampleLine(const v& s) {
  return std::to_string(s.x) + " " + std::to_string(s.y) + " " + std::to_string(s.z);
}

Vv randomPoints(std::mt19937& rng, size_t count) {
  std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
  Vv points;
  for (size_t i = 0; i < count; ++i) points.emplace_back(coordinate(rng), coordinate(rng), coordinate(rng));
  return points;
}

// ΔΔB3Line into a list of `size` sentinels, the console captured.
struct Fit {
  Vv out;
  std::string console;
};
Fit fit(int32_t n, int32_t limit, Vv points, Vi samples, size_t size) {
  Fit result{Vv(size, kSentinel), ""};
  ConsoleCapture capture;
  ΔΔB3Line(n, limit, &points, &samples, &result.out);
  result.console = capture.outUtf8();
  return result;
}

// ---- ΔΔB3Line ------------------------------------------------------------------------------

TEST(ChainBSpline, SamplesMatchTheWrittenOutFitBitForBit) {
  std::mt19937 rng(20240611);
  const std::vector<Vi> sampleLists = {{7}, {3, 5}, {4, 0, 6}, {1, 2, 3, 4, 5, 6}, {10, 10, 10, 10}};
  for (const Vi& samples : sampleLists) {
    const Vv points = randomPoints(rng, samples.size() + 1);
    int32_t total = 0;
    for (int32_t s : samples) total += s;
    SCOPED_TRACE(std::to_string(points.size()) + " points, " + std::to_string(total) + " samples");
    const Fit got = fit(static_cast<int32_t>(points.size()), 1000, points, samples, total + 3);
    const Vv expected = referenceSpline(points, samples, 1000);
    ASSERT_EQ(expected.size(), static_cast<size_t>(total)) << "one sample per frame of each segment";
    for (size_t k = 0; k < expected.size(); ++k) {
      EXPECT_EQ(std::memcmp(got.out[k].data(), expected[k].data(), 3 * sizeof(float)), 0)
          << k << ": " << sampleLine(got.out[k]) << " vs " << sampleLine(expected[k]);
    }
    for (size_t k = expected.size(); k < got.out.size(); ++k) EXPECT_EQ(got.out[k], kSentinel) << "written by position";
    EXPECT_EQ(got.console, "");
  }
}

TEST(ChainBSpline, EachSegmentStartsAtItsKey) {
  std::mt19937 rng(7);
  const Vi samples = {5, 8, 3, 12, 6};
  const Vv points = randomPoints(rng, samples.size() + 1);
  const Fit got = fit(static_cast<int32_t>(points.size()), 100, points, samples, 40);
  size_t first = 0;
  for (size_t s = 0; s < samples.size(); ++s) {
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(got.out[first].data()[c], points[s].data()[c], 1e-3f) << "segment " << s << " axis " << c;
    first += static_cast<size_t>(samples[s]);
  }
}

TEST(ChainBSpline, CollinearEvenKeysEaseInAndOut) {
  const Fit got = fit(3, 100, {v(0, 0, 0), v(10, 0, 0), v(20, 0, 0)}, {10, 10}, 20);
  const float expected[20] = {0,  0.43f, 1.04f, 1.81f, 2.72f, 3.75f, 4.88f, 6.09f, 7.36f, 8.67f,
                              10, 11.33f, 12.64f, 13.91f, 15.12f, 16.25f, 17.28f, 18.19f, 18.96f, 19.57f};
  for (size_t k = 0; k < 20; ++k) {
    EXPECT_NEAR(got.out[k].x, expected[k], 0.006f) << k;
    EXPECT_EQ(got.out[k].y, 0.0f);
    EXPECT_EQ(got.out[k].z, 0.0f);
  }
}

TEST(ChainBSpline, TooFewPointsOrSamplesWriteNothing) {
  struct Case {
    int32_t n, limit;
    size_t points;
    const char* message;
  };
  const Case cases[] = {
      {1, 0, 1, "!!! i网点数 > i最大点数sum   2   0   \n"},  // one key: no room for a sample
      {2, 2, 2, "!!! i网点数 > i最大点数sum   3   2   \n"},  // checked before the point count
      {1, 5, 1, " !!!i网点数 < 3   2  \n"},
      {0, 5, 0, " !!!i网点数 < 3   1  \n"},
      {-4, 5, 3, " !!!i网点数 < 3   -3  \n"},
      {5, 10, 1, " !!!i网点数 < 3   2  \n"},  // the list holds one point: only that one counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Vv points;
    for (size_t i = 0; i < c.points; ++i) points.emplace_back(float(i), 1.0f, 2.0f);
    const Fit got = fit(c.n, c.limit, points, {4, 4, 4}, 12);
    EXPECT_EQ(got.console, c.message);
    for (const v& s : got.out) EXPECT_EQ(s, kSentinel);
  }
}

TEST(ChainBSpline, SamplesStopAtTheLimitTheOutputEndAndTheSampleList) {
  std::mt19937 rng(99);
  const Vv points = randomPoints(rng, 4);
  const Vv all = referenceSpline(points, {6, 6, 6}, 1000);
  struct Case {
    int32_t n, limit;
    Vi samples;
    size_t size, written;
  };
  const Case cases[] = {
      {4, 10, {6, 6, 6}, 30, 10},   // the limit cuts the second segment
      {4, 100, {6, 6, 6}, 8, 8},    // the output's end
      {4, 100, {6, 6}, 30, 12},     // the last segment has no entry: no samples
      {4, 100, {6, -2, 6}, 30, 12}, // a negative count: no samples, the next segment follows
      {9, 100, {6, 6, 6}, 30, 18},  // a count past the list's end fits the points it holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.limit) + " " + std::to_string(c.size) + " " + std::to_string(c.samples.size()));
    const Fit got = fit(c.n, c.limit, points, c.samples, c.size);
    const Vv expected = referenceSpline(points, c.samples, c.limit);
    ASSERT_GE(expected.size(), c.written);
    for (size_t k = 0; k < c.size; ++k) {
      if (k < c.written)
        EXPECT_EQ(got.out[k], expected[k]) << k;
      else
        EXPECT_EQ(got.out[k], kSentinel) << k;
    }
  }
  EXPECT_EQ(all.size(), 18u);
}

TEST(ChainBSpline, NullListsCountAsEmpty) {
  Vv points = {v(0, 0, 0), v(1, 0, 0), v(2, 0, 0)};
  Vi samples = {2, 2};
  Vv out(4, kSentinel);
  ConsoleCapture capture;
  ΔΔB3Line(3, 10, nullptr, &samples, &out);
  ΔΔB3Line(3, 10, &points, nullptr, &out);
  ΔΔB3Line(3, 10, &points, &samples, nullptr);
  EXPECT_EQ(capture.outUtf8(), " !!!i网点数 < 3   1  \n");
  for (const v& s : out) EXPECT_EQ(s, kSentinel);
}

TEST(ChainBSpline, FarKeyIsReportedAndStillFitted) {
  const Vv points = {v(0, 0, 0), v(1, 150000, 0), v(2, 0, 0)};
  const Fit got = fit(3, 10, points, {2, 2}, 4);
  EXPECT_EQ(got.console, "大于y=  150000.000000    \n");
  const Vv expected = referenceSpline(points, {2, 2}, 10);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(got.out[k], expected[k]) << k;
}

// ---- ΔΔ计算前后节点位置 ------------------------------------------------------------------------

TEST(ChainBetweenNodes, MidpointsAtTheEndsAndALineBetween) {
  const float a[2] = {1, 2}, b[2] = {3, 6}, c[2] = {-1, 0.5f}, d[2] = {5, 2.25f};
  const float m1[2] = {(1.0f + 3.0f) * 0.5f, (2.0f + 6.0f) * 0.5f};
  const float m2[2] = {(-1.0f + 5.0f) * 0.5f, (0.5f + 2.25f) * 0.5f};
  struct Case {
    float t;
    float expected[2];
  };
  const Case cases[] = {
      {0.0f, {m1[0], m1[1]}},
      {1.0f, {m2[0], m2[1]}},
      {0.5f, {(m2[0] - m1[0]) * 0.5f + m1[0], (m2[1] - m1[1]) * 0.5f + m1[1]}},
      {0.3f, {(m2[0] - m1[0]) * 0.3f + m1[0], (m2[1] - m1[1]) * 0.3f + m1[1]}},
      {-2.0f, {(m2[0] - m1[0]) * -2.0f + m1[0], (m2[1] - m1[1]) * -2.0f + m1[1]}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.t);
    float out[2] = {99, 99};
    ΔΔ计算前后节点位置(a, b, c, d, k.t, out);
    EXPECT_EQ(out[0], k.expected[0]);
    EXPECT_EQ(out[1], k.expected[1]);
  }
  EXPECT_EQ(cases[2].expected[0], 2.0f) << "t = 0.5: the midpoint of the two midpoints";
  float inPlace[2] = {1, 2};
  ΔΔ计算前后节点位置(inPlace, b, c, d, 1.0f, inPlace);
  EXPECT_EQ(inPlace[0], m2[0]);
  EXPECT_EQ(inPlace[1], m2[1]);
}

}  // namespace

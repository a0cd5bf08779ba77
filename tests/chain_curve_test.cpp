// The chain curve: the B-spline fit and its sampling, the curve of a counted chain in the
// curve tables, the caller's arrays and the cache node, and the position between nodes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "chain/chain_tables.h"
#include "chain/curve_tables.h"
#include "kovra/chain.h"
#include "properties/properties.h"
#include "support/console_capture.h"
#include "support/debug_log.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::ConsoleCapture;
using kovra::test::HostFixture;
using kovra::test::Vec3;

namespace kovra {
// Failure messages show a v as its components.
void PrintTo(const v& value, std::ostream* os) { *os << "(" << value.x << ", " << value.y << ", " << value.z << ")"; }
}  // namespace kovra

namespace {

// ---- the fit as written out -------------------------------------------------------------
// Two augmented matrices [A | x y] and [A | x z] solved apart, x taken from the first, then
// the basis sums term by term; the library solves one matrix with three right-hand sides.
Vv referenceSpline(const Vv& p, const Vi& segmentSamples, size_t limit) {
  // The points must not be empty, because the end rows read p[0] and p[n - 1].
  const size_t n = p.size();
  // There is one unknown control point per row: two rows for the first end, n - 1 for the keys
  // p[0] to p[n - 2], and two for the last end, so two keys give a 5 by 5 system.
  const size_t m = n + 3;
  // These stay floats, and the products below keep their order, because the results are compared
  // with the library's bit for bit; an algebraically equal rewrite can round differently.
  const float third = 1.0f / 3.0f, twoThirds = 2.0f / 3.0f, sixth = 1.0f / 6.0f, twoNinths = 2.0f / 9.0f;
  // The member pointer picks the second right-hand side, y or z. The matrix is filled afresh for
  // each call, since the elimination destroys it.
  auto solve = [&p, n, m, third, twoThirds, sixth, twoNinths](float v::*second) {
    std::vector<std::vector<float>> a(m, std::vector<float>(m + 2, 0.0f));
    auto rhs = [&a, m](size_t row, float x, float other) {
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
    // At t = 0 the basis weights are 1/6, 2/3, 1/6 and 0, so row i makes the first sample of
    // segment i - 2 land on key p[i - 2]. For i = 2 it ties control points 1, 2 and 3 to p[0].
    for (size_t i = 2; i <= n; ++i) {
      a[i][i - 1] = sixth;
      a[i][i] = twoThirds;
      a[i][i + 1] = sixth;
      rhs(i, p[i - 2].x, p[i - 2].*second);
    }
    a[n + 1][n] = twoNinths;
    a[n + 1][n + 1] = twoThirds;
    // The subtraction runs in double and is narrowed once at the end; doing it in float could
    // change the last bit. An input of 9 gives 8.
    auto ninthLess = [](float c) { return static_cast<float>(double(c) - double(c) * (1.0 / 9.0)); };
    rhs(n + 1, ninthLess(e.x), ninthLess(e.*second));
    a[n + 2][n] = -0.5f;
    a[n + 2][n + 2] = 1.5f;
    rhs(n + 2, e.x, e.*second);
    for (size_t i = 0; i < m; ++i) {
      // The choice of row affects rounding, so a different pivot rule can break the bitwise
      // comparison even where the exact solution is the same.
      size_t pivot = i;
      for (size_t j = i; j < m; ++j)
        if (std::fabs(a[j][i]) > std::fabs(a[i][i])) pivot = j;
      std::swap(a[i], a[pivot]);
      // The diagonal is copied first, because the loop's first step overwrites a[i][i] with 1 and
      // the rest of the row still needs the old value. Starting at column i is enough: the columns
      // to its left were cleared by earlier passes.
      const float d = a[i][i];
      for (size_t c = i; c < m + 2; ++c) a[i][c] = a[i][c] / d;
      // Clearing the column above the diagonal as well as below it leaves the identity on the
      // left, so the solution can be read straight from the last two columns without back
      // substitution.
      for (size_t k = 0; k < m; ++k) {
        if (k == i) continue;
        // The factor is taken before the row changes, since the inner loop sets a[k][i] to zero on
        // its way.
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
  // n keys make n - 1 segments. A segment without an entry in the sample list counts as 0 samples,
  // and a negative count also skips the inner loop.
  for (size_t s = 0; s + 1 < n; ++s) {
    const int32_t count = s < segmentSamples.size() ? segmentSamples[s] : 0;
    // The limit counts samples over all segments together. j stops before count, so t never
    // reaches 1: the next segment supplies that point as its own first sample, and the last key is
    // never sampled. Counts {4, 0, 6} give 10 samples.
    for (int32_t j = 0; j < count && out.size() < limit; ++j) {
      const float t = static_cast<float>(j) / static_cast<float>(count);
      const float t2 = t * t, t3 = t2 * t;
      const float b0 = (((1.0f - 3.0f * t) + 3.0f * t2) - t3) * sixth;
      const float b1 = ((4.0f - 6.0f * t2) + 3.0f * t3) * sixth;
      const float b2 = (((3.0f * t + 1.0f) + 3.0f * t2) - 3.0f * t3) * sixth;
      const float b3 = t3 * sixth;
      // Segment s uses control points s + 1 to s + 4; for the last segment, s = n - 2, that ends
      // at n + 2, the final row. The b1 term comes first on purpose of matching bits, as float
      // sums depend on their order.
      auto at = [b0, b1, b2, b3, s](const std::vector<std::array<float, 2>>& c, int column) {
        return b1 * c[s + 2][column] + b0 * c[s + 1][column] + b2 * c[s + 3][column] + b3 * c[s + 4][column];
      };
      // Column 0 holds x in both solutions; only the first one's is used.
      out.emplace_back(at(xy, 0), at(xy, 1), at(xz, 1));
    }
  }
  return out;
}

// Outputs are filled with this before a call, so an entry the call did not write can be told from
// one it did.
const v kSentinel(-7.0f, -7.0f, -7.0f);

// std::to_string prints six decimals, so two samples that differ only in their last bits can look
// the same in a failure message.
std::string sampleLine(const v& s) {
  return std::to_string(s.x) + " " + std::to_string(s.y) + " " + std::to_string(s.z);
}

// C++ does not fix the order in which the three arguments are drawn, so the axes may swap values
// between compilers. The tests hold for any such points, as their expectations are computed from
// the same list.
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
// The lists are taken by value, so the call works on copies and the test can still hand its own
// lists to the reference. `size` is the length of the output list, which caps the samples
// independently of `limit`.
Fit fit(int32_t n, int32_t limit, Vv points, Vi samples, size_t size) {
  Fit result{Vv(size, kSentinel), ""};
  ConsoleCapture capture;
  ΔΔB3Line(n, limit, &points, &samples, &result.out);
  result.console = capture.outUtf8();
  return result;
}

// ---- ΔΔB3Line ---------------------------------------------------------------------------

TEST(ChainBSpline, SamplesMatchTheWrittenOutFitBitForBit) {
  std::mt19937 rng(20240611);
  // Each list has one entry per segment, so it is fitted through one more point than it has
  // entries. {7} is the smallest fit, two points, and {4, 0, 6} has an empty segment in the
  // middle.
  const std::vector<Vi> sampleLists = {{7}, {3, 5}, {4, 0, 6}, {1, 2, 3, 4, 5, 6}, {10, 10, 10, 10}};
  for (const Vi& samples : sampleLists) {
    const Vv points = randomPoints(rng, samples.size() + 1);
    int32_t total = 0;
    for (int32_t s : samples) total += s;
    SCOPED_TRACE(std::to_string(points.size()) + " points, " + std::to_string(total) + " samples");
    // Three entries more than the samples need are provided, to show that the tail keeps its
    // sentinels and the list is not resized.
    const Fit got = fit(static_cast<int32_t>(points.size()), 1000, points, samples, total + 3);
    const Vv expected = referenceSpline(points, samples, 1000);
    ASSERT_EQ(expected.size(), static_cast<size_t>(total)) << "one sample per frame of each segment";
    for (size_t k = 0; k < expected.size(); ++k) {
      // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 would differ here.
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
  // `first` adds up the counts, so the segments start at samples 0, 5, 13, 16 and 28. The
  // tolerance covers the rounding of the solved control points; the last key has no segment of its
  // own and is not checked.
  for (size_t s = 0; s < samples.size(); ++s) {
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(got.out[first].data()[c], points[s].data()[c], 1e-3f) << "segment " << s << " axis " << c;
    first += static_cast<size_t>(samples[s]);
  }
}

TEST(ChainBSpline, CollinearEvenKeysEaseInAndOut) {
  const Fit got = fit(3, 100, {v(0, 0, 0), v(10, 0, 0), v(20, 0, 0)}, {10, 10}, 20);
  // The values mirror around the middle key: entries k and 20 - k add up to 20, as in 0.43 +
  // 19.57. The step grows from 0.43 at the start to 1.33 next to the middle, then shrinks again.
  const float expected[20] = {0,  0.43f, 1.04f, 1.81f, 2.72f, 3.75f, 4.88f, 6.09f, 7.36f, 8.67f,
                              10, 11.33f, 12.64f, 13.91f, 15.12f, 16.25f, 17.28f, 18.19f, 18.96f, 19.57f};
  for (size_t k = 0; k < 20; ++k) {
    // The table is rounded to two decimals, an error of up to 0.005, which the tolerance just
    // covers.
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
  // The messages print the point count plus one: n = 2 with limit 2 is refused as 3 > 2, and n = 1
  // with limit 5 passes that test but then fails as 2 < 3. A negative n goes through the same sum,
  // -4 giving -3.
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
    // Sample counts and output have room for real samples in every case, so untouched sentinels
    // can only come from the refusal.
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
    // `size` is the output's length and `written` the number of leading entries expected to
    // change.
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
    // The reference knows the limit but not the output's length, so it may return more than was
    // written: with 8 entries it gives 18 samples, and only the first 8 are compared.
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
  // One capture spans all three calls. Only the null point list prints, as 0 points plus one; a
  // null sample list or output is passed over silently.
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
  // The report is only a warning, so the samples must still equal the reference.
  EXPECT_EQ(got.console, "大于y=  150000.000000    \n");
  const Vv expected = referenceSpline(points, {2, 2}, 10);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(got.out[k], expected[k]) << k;
}

// ---- ΔΔ计算前后节点位置 -------------------------------------------------------------------------

TEST(ChainBetweenNodes, MidpointsAtTheEndsAndALineBetween) {
  const float a[2] = {1, 2}, b[2] = {3, 6}, c[2] = {-1, 0.5f}, d[2] = {5, 2.25f};
  // m1 is the midpoint of a and b, (2, 4), and m2 that of c and d, (2, 1.375).
  const float m1[2] = {(1.0f + 3.0f) * 0.5f, (2.0f + 6.0f) * 0.5f};
  const float m2[2] = {(-1.0f + 5.0f) * 0.5f, (0.5f + 2.25f) * 0.5f};
  struct Case {
    float t;
    float expected[2];
  };
  // The expected values repeat the arithmetic as (m2 - m1) * t + m1 because they are compared
  // exactly. t is not clamped: at -2 the second component is -2.625 * -2 + 4 = 9.25.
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
  // The output may be the same array as the first input, and the result must still be m2 at t = 1.
  float inPlace[2] = {1, 2};
  ΔΔ计算前后节点位置(inPlace, b, c, d, 1.0f, inPlace);
  EXPECT_EQ(inPlace[0], m2[0]);
  EXPECT_EQ(inPlace[1], m2[1]);
}

// ---- ΔΔ计算本链节点曲线loc ----------------------------------------------------------------------

IDProperty* member(const IDProperty* group, const std::string& name) { return HostFixture::member(group, name); }

// The elements of a collection lie in one contiguous array. The index is not checked, so it must
// be below the collection's length.
IDProperty* element(const IDProperty* collection, int32_t index) {
  return static_cast<IDProperty*>(collection->data.pointer) + index;
}

// The log prints an address as a signed 32-bit number, so the upper half is dropped and the result
// can be negative.
std::string low32(const void* address) {
  return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address))));
}

// The points a curve list of `index` holds before a computation sized to `points`: what it
// kept, zero vectors where it grows.
Vv keptPoints(size_t index, int32_t points) {
  // The curve tables outlive a single test, so entries that a computation does not sample may hold
  // values from an earlier one. Take this copy before the call under test; `points` must not be
  // negative, since it is cast to size_t.
  Vv kept = index < chain::chainLocCurve().size() ? chain::chainLocCurve()[index] : Vv();
  kept.resize(static_cast<size_t>(points));
  return kept;
}

const std::string kLastKeyLine = "----V 最后一个 LOC=＝ ------------------------\n";

// A counted chain S -> A (10 frames) -> B (5 frames); the start node holds the curve cache.
// Object 0 has keys at all three nodes, object 1 at S and A only.
class ChainCurveTest : public ::testing::Test {
 protected:
  static constexpr int32_t kPoints = 15;  // the path point count: 10 + 5

  void SetUp() override {

    start = node("KOVRA_NodeStart", "Start", {{"ip节点时间", 1}, {"ip实际帧", 0}});
    host.intValue(host.addInput(start, "start_frame"), 0);
    bNode* a = key("A", 10);
    bNode* b = key("B", 5);
    // Each pair is a location and an euler for one object, in object order. B gets a single pair,
    // which is what leaves object 1 with two keys.
    setKeys(start, {{{0, 0, 0}, {0, 0, 0}}, {{1, 1, 1}, {0.1f, 0.2f, 0.3f}}});
    setKeys(a, {{{10, 20, 30}, {1, 2, 3}}, {{5, 5, 5}, {0.5f, 0.5f, 0.5f}}});
    setKeys(b, {{{20, 0, -10}, {3, 2, 1}}});
    link(start, a);
    link(a, b);
    int32_t counted[2] = {0, 0};
    ConsoleCapture quiet;
    // Counting fills the chain tables that the curve computation reads, so it has to come after
    // the keys and links are in place and before any test computes a curve.
    ΔΔ计算链节点数与路径点数(tree, start, 2, counted);
    quiet.stop();
    ASSERT_EQ(counted[1], kPoints);
    ASSERT_EQ(chain::chainLoc()[1].size(), 2u);
  }

  bNode* node(const char* idname, const std::string& name, std::vector<std::pair<const char*, int32_t>> ints) {
    bNode* n = host.node(idname, name, name);
    n->prop = host.group("");
    for (const auto& [k, value] : ints) host.add(n->prop, host.intProperty(k, value));
    return n;
  }
  bNode* key(const std::string& name, int32_t nodeTime) {
    bNode* k = node("KOVRA_NodePSR", name, {{"ip节点时间", nodeTime}, {"ip停止时间", 0}, {"ip实际帧", 0}, {"ip从开始第几个节点", 0}});
    host.addInput(k, "INPUT");
    return k;
  }
  void link(bNode* from, bNode* to) {
    // The link goes to the target's first input, so the target needs an input before it is linked;
    // key() adds one.
    host.link(tree, from, host.socket("OUTPUT"), to, static_cast<bNodeSocket*>(to->inputs.first));
  }
  void setKeys(bNode* n, const std::vector<std::pair<Vec3, Vec3>>& keys) {
    // One element is made per object, and its position is the object's index in the chain tables.
    IDProperty* record = host.add(n->prop, host.collection("cp物序此节点关键帧记录", static_cast<int32_t>(keys.size())));
    for (size_t i = 0; i < keys.size(); ++i) {
      for (const auto& [name, value] : {std::pair{"fvp3loc", keys[i].first}, std::pair{"fvp3euler", keys[i].second}}) {
        IDProperty* floats = host.add(element(record, static_cast<int32_t>(i)), host.arrayProperty(name, IDP_FLOAT, 3));
        // The copy takes the size of the value, which has to match the three floats allocated
        // above.
        std::memcpy(floats->data.pointer, value.data(), sizeof value);
      }
    }
  }
  // The cache collections on `n`: start times for `nodes` key nodes, `objects` curve
  // elements of `points` points each.
  void addCache(bNode* n, int32_t nodes, int32_t objects, int32_t points) {
    startTimes = host.add(n->prop, host.collection("cp节点序时刻ξ", nodes));
    curves = host.add(n->prop, host.collection("C物序cp曲线缓存", objects));
    // The point elements start without members; the computation adds fvp3loc and fvp3euler itself.
    for (int32_t i = 0; i < objects; ++i) host.add(element(curves, i), host.collection("cpPSR", points));
  }
  IDProperty* curvePoint(int32_t object, int32_t j) { return element(member(element(curves, object), "cpPSR"), j); }
  static v floats3(const IDProperty* p) {
    // A missing member, another type or another length gives the sentinel, so the comparison fails
    // instead of reading memory that is not three floats.
    return p != nullptr && p->type == IDP_ARRAY && p->len == 3 ? v(static_cast<const float*>(p->data.pointer)) : kSentinel;
  }

  // The export with arrays of sentinels sized for `keys` keys and `points` + 1 curve points.
  struct Result {
    std::vector<float> keyLoc, curveLoc, keyRot, curveRot;
    std::string console;
  };
  Result curve(bNode* n, Object* object, int32_t index, int32_t points, size_t keys = 3) {
    // The computation receives bare pointers, so the arrays must be large enough beforehand: three
    // floats per key, and one curve point beyond `points` for the appended last key.
    Result r{std::vector<float>(3 * keys, -7.0f), std::vector<float>(3 * (points + 1), -7.0f),
             std::vector<float>(3 * keys, -7.0f), std::vector<float>(3 * (points + 1), -7.0f), ""};
    ConsoleCapture console;
    ΔΔ计算本链节点曲线loc(n, object, index, points, r.keyLoc.data(), r.curveLoc.data(), r.keyRot.data(),
                       r.curveRot.data());
    r.console = console.outUtf8();
    return r;
  }

  HostFixture host;
  // This initializer calls the host, so `host` must stay declared above it.
  bNodeTree* tree = host.nodeTree();
  bNode* start = nullptr;
  IDProperty* startTimes = nullptr;
  IDProperty* curves = nullptr;
  test::TemporaryDebugLog debugLog_;
};

TEST_F(ChainCurveTest, CurveIsTheFitOfTheKeysThenTheLastKey) {
  // 16 points per object leave room for the 15 samples and the last key.
  addCache(start, 2, 2, kPoints + 1);
  Object* object = host.object("OBCube");
  const Result r = curve(start, object, 0, kPoints);

  const Vv& loc = chain::chainLocCurve()[0];
  const Vv& rot = chain::chainEulerCurve()[0];
  ASSERT_EQ(loc.size(), static_cast<size_t>(kPoints + 1)) << "one point per frame, then the last key";
  ASSERT_EQ(rot.size(), static_cast<size_t>(kPoints + 1));
  // The limit of 20 is the largest node time times the segments, 10 * 2, and does not cut the 15
  // samples.
  const Vv locFit = referenceSpline(chain::chainLoc()[0], {10, 5}, 20);
  const Vv rotFit = referenceSpline(chain::chainEuler()[0], {10, 5}, 20);
  ASSERT_EQ(locFit.size(), static_cast<size_t>(kPoints));
  for (int32_t j = 0; j < kPoints; ++j) {
    EXPECT_EQ(loc[j], locFit[j]) << j;
    EXPECT_EQ(rot[j], rotFit[j]) << j;
  }
  EXPECT_EQ(loc[kPoints], v(20, 0, -10));
  EXPECT_EQ(rot[kPoints], v(3, 2, 1));

  // Without a parent the caller gets the keys and the curve as they are.
  const float keys[9] = {0, 0, 0, 10, 20, 30, 20, 0, -10};
  const float eulers[9] = {0, 0, 0, 1, 2, 3, 3, 2, 1};
  EXPECT_EQ(r.keyLoc, std::vector<float>(keys, keys + 9));
  EXPECT_EQ(r.keyRot, std::vector<float>(eulers, eulers + 9));
  for (int32_t j = 0; j <= kPoints; ++j) {
    EXPECT_EQ(v(&r.curveLoc[3 * j]), loc[j]) << j;
    EXPECT_EQ(v(&r.curveRot[3 * j]), rot[j]) << j;
    EXPECT_EQ(floats3(member(curvePoint(0, j), "fvp3loc")), loc[j]) << j;
    EXPECT_EQ(floats3(member(curvePoint(0, j), "fvp3euler")), rot[j]) << j;
  }
  for (int32_t j = 0; j < 2; ++j) {
    const IDProperty* idx = member(element(startTimes, j), "idx");
    ASSERT_NE(idx, nullptr);
    // The start node begins at 1 and A lasts 10 frames, which gives 1 and 11: two start times for
    // three nodes.
    EXPECT_EQ(idx->data.val, chain::chainStartTime()[j]);
    EXPECT_NE(r.console.find(" idp2=  " + low32(idx) + " \n  Liξ开始时刻 L= " + std::to_string(idx->data.val) + "   \n"),
              std::string::npos);
  }
  EXPECT_EQ(chain::chainStartTime(), (Vi{1, 11}));
  // Searching backwards from position 0 can only match at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(r.console.rfind(kLastKeyLine + "  20.000000  0.000000   -10.000000 \n", 0), 0u)
      << "the last location key is printed first";
  EXPECT_EQ(member(curvePoint(1, 0), "fvp3loc"), nullptr) << "another object's element is not touched";

  // A second computation with members in place creates nothing and stores the same points.
  const Result again = curve(start, object, 0, kPoints);
  // That text is printed when a member has to be created, so its absence shows that the existing
  // members were reused.
  EXPECT_EQ(again.console.find("idpω是 NULL"), std::string::npos) << again.console;
  EXPECT_EQ(again.curveLoc, r.curveLoc);
}

TEST_F(ChainCurveTest, ParentTurnsWhatTheCallerGetsIntoWorldSpace) {
  addCache(start, 2, 2, kPoints + 1);
  Object* parent = host.object("OBParent");
  // The matrix scales by 2 and keeps its translation in the last row: key (10, 20, 30) becomes
  // (120, 240, 360), and euler (1, 2, 3) becomes (102, 204, 306).
  const float world[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {100, 200, 300, 1}};
  std::memcpy(parent->obmat, world, sizeof world);
  Object* child = host.object("OBChild", OB_EMPTY, parent);
  const Result r = curve(start, child, 0, kPoints);
  const float keys[9] = {100, 200, 300, 120, 240, 360, 140, 200, 280};
  const float eulers[9] = {100, 200, 300, 102, 204, 306, 106, 204, 302};  // rotations as points too
  EXPECT_EQ(r.keyLoc, std::vector<float>(keys, keys + 9));
  EXPECT_EQ(r.keyRot, std::vector<float>(eulers, eulers + 9));
  const Vv& loc = chain::chainLocCurve()[0];
  for (int32_t j = 0; j <= kPoints; ++j) {
    const v& p = loc[j];
    EXPECT_EQ(v(&r.curveLoc[3 * j]), v(p.x * 2 + 100, p.y * 2 + 200, p.z * 2 + 300)) << j;
    EXPECT_EQ(floats3(member(curvePoint(0, j), "fvp3loc")), p) << "the cache keeps local points";
  }
}

TEST_F(ChainCurveTest, KeyCountDecidesTheSegments) {
  // Object 1 has two keys: one segment of A's 10 frames, the other points stay zero.
  addCache(start, 2, 2, kPoints + 1);
  // This must be read before the call, as the expected values of points 10 to 14 are whatever the
  // table held.
  const Vv before = keptPoints(1, kPoints);
  const Result r = curve(start, host.object("OBOne"), 1, kPoints, 2);
  const Vv& loc = chain::chainLocCurve()[1];
  ASSERT_EQ(loc.size(), static_cast<size_t>(kPoints + 1));
  // With two keys the limit is 10 * 1, exactly the samples of the only segment.
  const Vv fitted = referenceSpline(chain::chainLoc()[1], {10}, 10);
  for (int32_t j = 0; j < 10; ++j) EXPECT_EQ(loc[j], fitted[j]) << j;
  for (int32_t j = 10; j < kPoints; ++j) EXPECT_EQ(loc[j], before[j]) << "no sample reaches it: " << j;
  EXPECT_EQ(loc[kPoints], v(5, 5, 5));
  EXPECT_EQ(r.console.find("!!!"), std::string::npos);
}

TEST_F(ChainCurveTest, MissingCacheCollectionsAndElementsAreReported) {
  struct Case {
    const char* what;
    int32_t nodes, objects, points;
    bool noGroup;
    std::string expected;  // lines after the last-key print, creations left out
    bool curveWritten;
  };
  const std::string idpNull = "  idp==NULL 0  \n";
  const Case cases[] = {
      {"no properties", 0, 0, 0, true, idpNull + idpNull, false},
      {"no collections", 0, 0, 0, false, "", false},
      {"one start-time element", 1, 1, kPoints + 1, false, "没有这个 idx   0   \n", true},
      {"no element for the object", 2, 0, 0, false, idpNull, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bNode* cache = node("KOVRA_NodeStart", "Cache", {});
    if (c.noGroup) cache->prop = nullptr;
    if (!c.noGroup && (c.nodes > 0 || c.objects > 0)) {
      addCache(cache, c.nodes, c.objects, c.points);
      if (c.objects == 0) curves = host.add(cache->prop, host.collection("C物序cp曲线缓存", 0));
    }
    const Result r = curve(cache, host.object("OBCube"), 0, kPoints);
    // Only the lines the case is about are kept; prints of start times, searches and member
    // creations are filtered out. The scan begins after the header and the coordinates of the last
    // key, and needs every line to end in a newline to move forward.
    std::string lines;
    for (size_t at = r.console.find('\n', kLastKeyLine.size()) + 1; at < r.console.size();) {
      const size_t end = r.console.find('\n', at) + 1;
      const std::string line = r.console.substr(at, end - at);
      if (line.find("idp2=") == std::string::npos && line.find("开始时刻") == std::string::npos &&
          line.find("要找的字") == std::string::npos &&
          line.find("idpω是 NULL") == std::string::npos && line.find("+++") == std::string::npos)
        lines += line;
      at = end;
    }
    EXPECT_EQ(lines, c.expected) << r.console;
    // The first curve point lies at the origin key, far from the fill value -7, so one float tells
    // whether the curve was written.
    EXPECT_EQ(r.curveLoc[0] != -7.0f, c.curveWritten) << "the curve goes to the caller only with the cache";
    EXPECT_EQ(r.keyLoc[3], 10.0f) << "the keys always do";
  }
}

TEST_F(ChainCurveTest, ShortPointListAndWrongMembersAreLeftAlone) {
  // The computation has 16 points to store, so points 10 to 15 have no element and each must be
  // reported.
  addCache(start, 2, 1, 10);  // 10 of the 16 points
  IDProperty* shortLoc = host.add(curvePoint(0, 0), host.arrayProperty("fvp3loc", IDP_FLOAT, 2));
  IDProperty* floatIdx = host.add(element(startTimes, 0), host.floatProperty("idx", 0.5f));
  const Result r = curve(start, host.object("OBCube"), 0, kPoints);
  for (int32_t j = 10; j <= kPoints; ++j)
    EXPECT_NE(r.console.find("没有  fvp3loc 属性  idp3= 0   idp4=0   i曲线点序=" + std::to_string(j) + "    \n"),
              std::string::npos)
        << j;
  EXPECT_EQ(v(&r.curveLoc[3 * kPoints]), v(20, 0, -10)) << "the caller still gets every point";
  EXPECT_EQ(static_cast<float*>(shortLoc->data.pointer)[0], 0.0f) << "a two-float member is not written";
  EXPECT_EQ(floats3(member(curvePoint(0, 0), "fvp3euler")), chain::chainEulerCurve()[0][0]);
  float kept;
  // The float's bits are stored in the integer field, so they are copied out rather than
  // converted.
  std::memcpy(&kept, &floatIdx->data.val, sizeof kept);
  EXPECT_EQ(kept, 0.5f) << "an idx of another type is not written";
  EXPECT_EQ(member(element(startTimes, 1), "idx")->data.val, 11);
}

TEST_F(ChainCurveTest, DegenerateIndicesAndCounts) {
  addCache(start, 2, 2, kPoints + 1);
  Object* object = host.object("OBCube");
  // The chain holds two objects, so 2 is the first index past the end.
  for (int32_t index : {-1, 2, 1000}) {
    SCOPED_TRACE(index);
    const size_t before = chain::chainLocCurve().size();
    const Result r = curve(start, object, index, kPoints);
    EXPECT_EQ(r.console, "") << "no keys for the index: nothing at all";
    EXPECT_EQ(r.keyLoc[0], -7.0f);
    EXPECT_EQ(chain::chainLocCurve().size(), before);
  }
  // A point count of 0 or less: only the last key is kept, the samples have nowhere to go.
  for (int32_t points : {0, -5}) {
    SCOPED_TRACE(points);
    // The curve() helper derives its array sizes from `points`, which a count of -5 would make
    // negative, so the arrays are sized by hand here.
    std::vector<float> keyLoc(9), curveLoc(3 * 16, -7.0f), keyRot(9), curveRot(3 * 16, -7.0f);
    ConsoleCapture console;
    ΔΔ计算本链节点曲线loc(start, object, 0, points, keyLoc.data(), curveLoc.data(), keyRot.data(), curveRot.data());
    console.stop();
    ASSERT_EQ(chain::chainLocCurve()[0].size(), 1u);
    EXPECT_EQ(chain::chainLocCurve()[0][0], v(20, 0, -10));
    // With no samples before it, the last key moves to the first slot, and nothing follows it.
    EXPECT_EQ(v(curveLoc.data()), v(20, 0, -10));
    EXPECT_EQ(curveLoc[3], -7.0f);
  }
}

// Chains of one and two keys, counted afresh: the sample limit is the largest node time
// times (keys - 1).
TEST(ChainCurveShortChains, OneKeyOrAShortSecondKeySamplesNothing) {
  struct Case {
    int32_t keyNodes, nodeTime;
    std::string message;
    size_t samples;
  };
  // Two keys are checked as 3 against the node time: 2 is refused, 3 is the shortest that samples,
  // and 0 or a negative time is refused and printed as it is.
  const Case cases[] = {
      {0, 0, "!!! i网点数 > i最大点数sum   2   0   \n", 0},  // one key: no node times, S = 0
      {1, 2, "!!! i网点数 > i最大点数sum   3   2   \n", 0},
      {1, 3, "", 3},
      {1, 0, "!!! i网点数 > i最大点数sum   3   0   \n", 0},
      {1, -4, "!!! i网点数 > i最大点数sum   3   -4   \n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keyNodes) + " key nodes of " + std::to_string(c.nodeTime));
    HostFixture host;
    // mkstemp replaces the X's in place, so this has to be a writable array; afterwards it holds
    // the name that is used as the log path and unlinked at the end.
    char pattern[] = "/tmp/kovra_curve_log_XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    properties::setDebugLogPath(pattern);
    bNodeTree* tree = host.nodeTree();
    bNode* s = host.keyedNode("KOVRA_NodeStart", "Start", 1, 1.0f);
    host.intValue(host.addInput(s, "start_frame"), 0);
    if (c.keyNodes == 1) {
      bNode* a = host.keyedNode("KOVRA_NodePSR", "A", c.nodeTime, 9.0f);
      host.add(a->prop, host.intProperty("ip停止时间", 0));
      host.add(a->prop, host.intProperty("ip从开始第几个节点", 0));
      host.link(tree, s, host.socket("OUTPUT"), a, host.addInput(a, "INPUT"));
    }
    int32_t counted[2] = {0, 0};
    // All four outputs share one buffer because its contents are not examined; 8 vectors hold the
    // 4 curve points or the 2 keys.
    std::vector<float> out(3 * 8, -7.0f);
    const Vv before = keptPoints(0, 3);
    std::string console;
    {
      // The count has its own capture, so that the second one starts with the curve computation's
      // first line.
      ConsoleCapture capture;
      ΔΔ计算链节点数与路径点数(tree, s, 1, counted);
      capture.stop();
      ConsoleCapture curveCapture;
      ΔΔ计算本链节点曲线loc(s, host.object("OBCube"), 0, 3, out.data(), out.data(), out.data(), out.data());
      console = curveCapture.outUtf8();
    }
    // The log path is reset before the file is removed, so later tests do not log to it.
    properties::setDebugLogPath(nullptr);
    unlink(pattern);
    const float last = c.keyNodes == 1 ? 9.0f : 1.0f;
    const std::string lastKey = kLastKeyLine + "  " + std::to_string(last) + "  0.000000   0.000000 \n";
    // The order is the location fit, the print of the last key, then the euler fit. Where the fit
    // is accepted the message is empty and only the key's lines are compared.
    EXPECT_EQ(console.substr(0, 2 * c.message.size() + lastKey.size()), c.message + lastKey + c.message)
        << "one message for the locations, one for the eulers";
    const Vv& loc = chain::chainLocCurve()[0];
    ASSERT_EQ(loc.size(), 4u);
    EXPECT_EQ(loc[3], v(last, 0, 0)) << "the last key is appended in every case";
    if (c.samples == 3) {
      const Vv fitted = referenceSpline({v(1, 0, 0), v(9, 0, 0)}, {3}, 3);
      for (size_t j = 0; j < 3; ++j) EXPECT_EQ(loc[j], fitted[j]) << j;
    } else {
      for (size_t j = 0; j < 3; ++j) EXPECT_EQ(loc[j], before[j]) << "nothing sampled: " << j;
    }
  }
}

}  // namespace

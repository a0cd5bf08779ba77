// Float array exports: element-wise difference, sum and scale (vector blocks and the
// one-at-a-time fallback must agree bit for bit, whatever the overlap), and the two
// interpolations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "kovra/math.h"
#include "support/compare.h"

using kovra::test::sameBits;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<float> randomFloats(std::size_t count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> value(-50, 50);
  std::vector<float> out(count);
  for (float& x : out) x = value(rng);
  return out;
}

// Where a, b and out start inside one shared buffer, so that every kind of overlap can be
// laid out; -1 for b means "no b" (the in-place scale).
struct Layout {
  const char* name;
  int a, b, out;
};

const Layout kLayouts[] = {
    {"separate", 0, 40, 80},     {"out is a", 0, 40, 0},          {"out is b", 0, 40, 40},
    {"all the same", 0, 0, 0},   {"a is b", 0, 0, 80},            {"out one past a", 0, 40, 1},
    {"out one before a", 1, 40, 0}, {"out one past b", 0, 40, 41}, {"out one before b", 0, 41, 40},
    {"out five into a", 0, 40, 5},  {"a and b overlap", 0, 3, 80},
};

const int32_t kCounts[] = {0, 1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 24, 31, 33};

// The one-at-a-time loop the exports must reproduce exactly.
void referenceLoop(char op, int32_t n, float s, const float* a, const float* b, float* out) {
  for (int32_t i = 0; i < n; ++i) {
    if (op == '-') out[i] = a[i] - b[i];
    if (op == '+') out[i] = a[i] + b[i];
    if (op == '*') out[i] = s * a[i];
  }
}

void runExport(char op, int32_t n, float s, const float* a, const float* b, float* out) {
  if (op == '-') fn一fn_fn(n, a, b, out);
  if (op == '+') fn十fn_fn(n, a, b, out);
  if (op == '*') fΧfn_(n, s, out);
}

TEST(MathArrays, MatchOneAtATimeLoopForEveryOverlapAndCount) {
  const std::vector<float> initial = randomFloats(128, 3);
  const float s = -1.7f;
  for (char op : {'-', '+', '*'}) {
    for (const Layout& layout : kLayouts) {
      // The scale works in place: only the layouts with out == a are meaningful for it.
      if (op == '*' && layout.out != layout.a) continue;
      for (int32_t n : kCounts) {
        std::vector<float> expected = initial;
        std::vector<float> actual = initial;
        referenceLoop(op, n, s, &expected[layout.a], &expected[layout.b], &expected[layout.out]);
        runExport(op, n, s, &actual[layout.a], &actual[layout.b], &actual[layout.out]);
        // The whole buffer: also nothing is written outside the output.
        ASSERT_TRUE(sameBits(actual, expected)) << op << " " << layout.name << " n=" << n;
      }
    }
  }
}

TEST(MathArrays, OutputShiftedIntoInputCascades) {
  // out = a + 1 element: each difference reads the element the previous step wrote.
  std::vector<float> buffer(11, 10.0f);
  const std::vector<float> ones(10, 1.0f);
  fn一fn_fn(10, buffer.data(), ones.data(), buffer.data() + 1);
  const std::vector<float> expected = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  EXPECT_EQ(buffer, expected);
}

TEST(MathArrays, NonPositiveCountWritesNothing) {
  const std::vector<float> a = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<float> out(9, kNaN);
  const std::vector<float> before = out;
  for (int32_t n : {0, -1, -8}) {
    fn一fn_fn(n, a.data(), a.data(), out.data());
    fn十fn_fn(n, a.data(), a.data(), out.data());
    fΧfn_(n, 2.0f, out.data());
    fnφ(n, a.data(), a.data(), 0.5f, out.data());
    fnφφ(n, a.data(), a.data(), 2, 0.0f, out.data());
    EXPECT_TRUE(sameBits(out, before)) << n;
  }
}

TEST(MathArrays, NaNAndInfinityPassThroughBothPaths) {
  // 17 elements: two blocks of 8 and a tail of one, with the specials in each part.
  std::vector<float> a = randomFloats(17, 5);
  std::vector<float> b = randomFloats(17, 6);
  a[2] = kNaN;
  b[9] = kInf;
  a[16] = -kInf;
  b[16] = -kInf;
  std::vector<float> separate(17);
  std::vector<float> inPlace = a;
  fn十fn_fn(17, a.data(), b.data(), separate.data());
  fn十fn_fn(17, inPlace.data(), b.data(), inPlace.data());
  EXPECT_TRUE(std::isnan(separate[2]));
  EXPECT_EQ(separate[9], kInf);
  EXPECT_EQ(separate[16], -kInf);
  EXPECT_TRUE(sameBits(separate, inPlace));
}

// out = a + k·(b - a) with a temporary d, in the order the interpolation states.
std::vector<float> interpolated(const std::vector<float>& a, const std::vector<float>& b, float k) {
  std::vector<float> out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    const float d = b[i] - a[i];
    const float scaled = k * d;
    out[i] = a[i] + scaled;
  }
  return out;
}

TEST(MathInterpolation, EndpointsCopyBytes) {
  std::vector<float> a = {1, -0.0f, 3, kInf, 5};
  std::vector<float> b = {kNaN, kNaN, 7, -kInf, 0};
  std::vector<float> out(5, 42.0f);

  fnφ(5, a.data(), b.data(), 0.0f, out.data());
  EXPECT_TRUE(sameBits(out, a)) << "t = 0 copies a even with NaN in b";
  fnφ(5, a.data(), b.data(), -0.0f, out.data());
  EXPECT_TRUE(sameBits(out, a)) << "-0 equals 0";
  fnφ(5, a.data(), b.data(), 1.0f, out.data());
  EXPECT_TRUE(sameBits(out, b)) << "t = 1 copies b, where a + (b - a) would give NaN";
  fnφφ(5, a.data(), b.data(), 3, 0.0f, out.data());
  EXPECT_TRUE(sameBits(out, a));
  fnφφ(5, a.data(), b.data(), -2, 1.0f, out.data());
  EXPECT_TRUE(sameBits(out, b));
}

TEST(MathInterpolation, LinearMatchesFormulaAlsoInPlace) {
  const std::vector<float> a = randomFloats(37, 21);
  const std::vector<float> b = randomFloats(37, 22);
  for (float t : {0.5f, 0.3f, -0.25f, 1.75f, 1e-7f}) {
    const std::vector<float> expected = interpolated(a, b, t);
    std::vector<float> out(37, kNaN);
    fnφ(37, a.data(), b.data(), t, out.data());
    EXPECT_TRUE(sameBits(out, expected)) << t;

    std::vector<float> intoA = a;
    fnφ(37, intoA.data(), b.data(), t, intoA.data());
    EXPECT_TRUE(sameBits(intoA, expected)) << t << " into a";

    std::vector<float> intoB = b;
    fnφ(37, a.data(), intoB.data(), t, intoB.data());
    EXPECT_TRUE(sameBits(intoB, expected)) << t << " into b";
  }
}

TEST(MathInterpolation, EqualEndsGiveThemBack) {
  const std::vector<float> a = randomFloats(9, 4);
  std::vector<float> out(9);
  fnφ(9, a.data(), a.data(), 0.5f, out.data());
  EXPECT_TRUE(sameBits(out, a));
}

TEST(MathInterpolation, NaNParameterTakesGeneralPath) {
  const std::vector<float> a = {1, 2, 3};
  const std::vector<float> b = {4, 5, 6};
  std::vector<float> out(3, 0.0f);
  fnφ(3, a.data(), b.data(), kNaN, out.data());
  for (float x : out) EXPECT_TRUE(std::isnan(x));
}

// With a = 0 and b = 1 the output is the factor k itself (0 + k·1).
float powerFactor(int32_t p, float t) {
  const float a[1] = {0};
  const float b[1] = {1};
  float out[1] = {kNaN};
  fnφφ(1, a, b, p, t, out);
  return out[0];
}

TEST(MathInterpolation, PowerFactorBySquaring) {
  // t chosen so that t·((t·t)·(t·t)) differs from the product taken left to right.
  const float t = 0x1.ee8e18p-4f;
  const float t2 = t * t;
  const float t4 = t2 * t2;
  struct Row {
    int32_t p;
    float t, expected;
  };
  const Row rows[] = {
      {2, 0.5f, 0.25f},
      {-1, 0.5f, 2.0f},
      {0, 0.5f, 1.0f},
      {1, t, t},
      {3, t, t * t2},
      {5, t, t * t4},
      {6, t, t2 * t4},
      {-5, t, 1.0f / (t * t4)},
      {4, -3.0f, 81.0f},
      {-3, -2.0f, -0.125f},
      {200, 0.5f, 0.0f},                                 // underflow
      {-200, 0.5f, kInf},                                // 1 / 0
      {std::numeric_limits<int32_t>::min(), 0.5f, kInf},  // |p| = 2^31 still works
  };
  EXPECT_EQ(t * t4, 0x1.ae8522p-16f);
  for (const Row& r : rows) EXPECT_EQ(powerFactor(r.p, r.t), r.expected) << "p=" << r.p << " t=" << r.t;
}

TEST(MathInterpolation, PowerMatchesFormulaAlsoInPlace) {
  const std::vector<float> a = randomFloats(21, 31);
  const std::vector<float> b = randomFloats(21, 32);
  struct Row {
    int32_t p;
    float t, k;
  };
  // p = 2 at t = 0.5 uses 0.25, p = -1 uses 2 (extrapolation past b), p = 0 uses 1.
  for (const Row& r : {Row{2, 0.5f, 0.25f}, Row{-1, 0.5f, 2.0f}, Row{0, 0.3f, 1.0f}, Row{3, 0.3f, 0.3f * (0.3f * 0.3f)}}) {
    const std::vector<float> expected = interpolated(a, b, r.k);
    std::vector<float> out(21);
    fnφφ(21, a.data(), b.data(), r.p, r.t, out.data());
    EXPECT_TRUE(sameBits(out, expected)) << r.p;
    std::vector<float> intoB = b;
    fnφφ(21, a.data(), intoB.data(), r.p, r.t, intoB.data());
    EXPECT_TRUE(sameBits(intoB, expected)) << r.p << " into b";
  }
}

// The interpolation as the passes through a difference array state it: d = b - a and
// d = k * d from the inputs as they are, then out = a + d one element at a time, reading a
// as it stands then (an out that overlaps a may have changed it).
void interpolatedThroughDifferences(std::vector<float>& buffer, const Layout& l, int32_t n, float k) {
  std::vector<float> d(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) d[i] = buffer[l.b + i] - buffer[l.a + i];
  for (int32_t i = 0; i < n; ++i) d[i] = k * d[i];
  for (int32_t i = 0; i < n; ++i) buffer[l.out + i] = buffer[l.a + i] + d[i];
}

// Every overlap and count, over values with NaN, infinities, -0 and subnormals: the one-pass
// form and the fallback for partial overlaps both give the bits of the passes.
TEST(MathInterpolation, MatchThePassesThroughADifferenceArrayForEveryOverlap) {
  std::vector<float> values = randomFloats(120, 9);
  const float specials[] = {kNaN, kInf, -kInf, -0.0f, 0.0f, 1e-40f, -3e38f, 3e38f};
  for (std::size_t i = 0; i < values.size(); i += 7) values[i] = specials[(i / 7) % std::size(specials)];
  for (const Layout& l : kLayouts) {
    if (l.b < 0) continue;
    for (int32_t n : kCounts)
      for (int32_t p : {1, 3, -2}) {
        const float t = 0.375f;
        const float k = p == 1 ? t : p == 3 ? t * (t * t) : 1.0f / (t * t);  // t^p by squaring
        std::vector<float> expected = values, got = values;
        interpolatedThroughDifferences(expected, l, n, k);
        if (p == 1)
          fnφ(n, got.data() + l.a, got.data() + l.b, t, got.data() + l.out);
        else
          fnφφ(n, got.data() + l.a, got.data() + l.b, p, t, got.data() + l.out);
        EXPECT_TRUE(sameBits(got, expected)) << l.name << ", n " << n << ", p " << p;
      }
  }
}

}  // namespace

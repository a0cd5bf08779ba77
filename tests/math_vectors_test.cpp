// Fixed-size vector and matrix exports: copies, three- and four-component arithmetic,
// comparisons, the distance and the matrix fills.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "kovra/math.h"
#include "support/compare.h"

using kovra::test::sameBits;

namespace {

// Also used to prefill outputs: an element that a call fails to write stays NaN and cannot match a
// finite expected value.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(MathCopies, Copy3x3Into4x4KeepsTranslationRowAndFourthColumn) {
  const float src[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The -1 entries must all be overwritten, while 91, 92, 93 and the last row are markers that
  // must survive.
  float dst[16] = {-1, -1, -1, 91, -1, -1, -1, 92, -1, -1, -1, 93, 10, 20, 30, 1};
  copy_f33_f44_(src, dst);
  const float expected[16] = {1, 2, 3, 91, 4, 5, 6, 92, 7, 8, 9, 93, 10, 20, 30, 1};
  EXPECT_TRUE(sameBits(dst, expected));
}

TEST(MathCopies, Copy4x4Into3x3TakesUpperLeft) {
  float src[16];
  // Each element equals its own index, so the expected list reads as source positions: 9 is 4 * 2
  // + 1, row 2 column 1.
  for (int i = 0; i < 16; ++i) src[i] = static_cast<float>(i);
  float dst[9];
  copy_f44_f33_(src, dst);
  const float expected[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
  EXPECT_TRUE(sameBits(dst, expected));
}

TEST(MathCopies, WholeCopiesAreBitExact) {
  // A NaN with a payload and a negative zero must come through unchanged.
  float odd;
  const uint32_t payload = 0x7fc01234u;
  std::memcpy(&odd, &payload, sizeof odd);
  float src[16];
  // The values cycle through NaN, -0 and a plain number, so even the three-element copy meets all
  // three kinds. The shorter copies read just the front of src.
  for (int i = 0; i < 16; ++i) src[i] = (i % 3 == 0) ? odd : (i % 3 == 1 ? -0.0f : 0.25f * i);

  float d3[3], d9[9], d16[16];
  copy_f3_f3_(src, d3);
  copy_f33_f33_(src, d9);
  copy_f44_f44_(src, d16);
  // Bytes are compared because == would reject the NaNs and accept a zero of the wrong sign.
  EXPECT_EQ(std::memcmp(d3, src, sizeof d3), 0);
  EXPECT_EQ(std::memcmp(d9, src, sizeof d9), 0);
  EXPECT_EQ(std::memcmp(d16, src, sizeof d16), 0);
}

TEST(MathMatrices, ResetF44IsIdentityWhileResetF3IsZero) {
  float m[16];
  float a[3] = {kNaN, 5, -7};
  for (float& x : m) x = kNaN;
  ΔΔ归零f44(m);
  ΔΔ归零f3B(a);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float zero[3] = {0, 0, 0};
  EXPECT_TRUE(sameBits(m, identity));
  EXPECT_TRUE(sameBits(a, zero));
}

TEST(MathMatrices, ScaleMatrixIsDiagonal) {
  const float s[3] = {2, -3, 0.5f};
  float out[9];
  for (float& x : out) x = kNaN;
  ΔΔ赋f3一缩予f33二(s, out);
  const float expected[9] = {2, 0, 0, 0, -3, 0, 0, 0, 0.5f};
  EXPECT_TRUE(sameBits(out, expected));
}

TEST(MathVectors, DoubleDifferenceIsTakenBeforeRounding) {
  const double a[3] = {1e10 + 1, -2.5, 1e-50};
  const double b[3] = {1e10, 0.5, 0};
  float out[3];
  // Floats near 1e10 are 1024 apart, so 1e10 + 1 would round to 1e10 and the difference would
  // vanish. Subtracting in double keeps the 1, and only the result is rounded.
  d3一d3_f3(a, b, out);
  EXPECT_EQ(out[0], 1.0f);  // rounding first would give 0
  EXPECT_EQ(out[1], -3.0f);
  // 1e-50 is below the smallest float, so the expected value is 0.
  EXPECT_EQ(out[2], static_cast<float>(1e-50));
}

TEST(MathVectors, MidpointsSumBeforeHalving) {
  // FLT_MAX + FLT_MAX overflows before the halving; halving first would give FLT_MAX.
  const float a[3] = {FLT_MAX, 1, -3};
  // The two-component call gets the same three-element inputs and uses their first two entries.
  const float b[3] = {FLT_MAX, 2, 3};
  float out3[3], out2[2] = {kNaN, kNaN};
  f3十f3Ξ2_f3(a, b, out3);
  f2十f2Ξ2_f2(a, b, out2);
  EXPECT_EQ(out3[0], std::numeric_limits<float>::infinity());
  EXPECT_EQ(out3[1], 1.5f);
  EXPECT_EQ(out3[2], 0.0f);
  EXPECT_EQ(out2[0], std::numeric_limits<float>::infinity());
  EXPECT_EQ(out2[1], 1.5f);
}

// Element-wise three-component exports, each with the output separate and the output equal
// to the first input, against the formula evaluated here on random inputs.
TEST(MathVectors, ElementWiseMatchFormulaAlsoInPlace) {
  // The lambdas capture nothing, so they convert to plain function pointers, and the wrappers give
  // exports with different parameter lists one common signature.
  struct Case {
    const char* name;
    void (*run)(const float*, const float*, float*);
    float (*formula)(const float* a, const float* b, int i);
  };
  const Case cases[] = {
      {"f3 minus", [](const float* a, const float* b, float* o) { f3一f3_f3(a, b, o); },
       [](const float* a, const float* b, int i) { return a[i] - b[i]; }},
      {"f3 plus", [](const float* a, const float* b, float* o) { f3十f3_f3(a, b, o); },
       [](const float* a, const float* b, int i) { return a[i] + b[i]; }},
      {"f3 midpoint", [](const float* a, const float* b, float* o) { f3十f3Ξ2_f3(a, b, o); },
       [](const float* a, const float* b, int i) { return (a[i] + b[i]) * 0.5f; }},
      {"float times f3", [](const float* a, const float* b, float* o) { fΧf3_f3(b[0], a, o); },
       [](const float* a, const float* b, int i) { return b[0] * a[i]; }},
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(-100, 100);
  for (const Case& c : cases) {
    for (int trial = 0; trial < 50; ++trial) {
      float a[3], b[3], expected[3];
      for (int i = 0; i < 3; ++i) a[i] = value(rng), b[i] = value(rng);
      // The expected values must be computed before the calls, since the in-place run overwrites
      // a.
      for (int i = 0; i < 3; ++i) expected[i] = c.formula(a, b, i);

      float out[3] = {kNaN, kNaN, kNaN};
      const float aBefore[3] = {a[0], a[1], a[2]};
      c.run(a, b, out);
      // Matching bits requires the same operations in the same order as the formula; a result that
      // is merely close fails.
      EXPECT_TRUE(sameBits(out, expected)) << c.name;
      EXPECT_TRUE(sameBits(a, aBefore)) << c.name << " changed its input";

      // Here the output is also the first input. For the scalar case that input is the vector,
      // with b[0] as the factor. The next trial draws fresh values, so the overwritten a does not
      // carry over.
      c.run(a, b, a);
      EXPECT_TRUE(sameBits(a, expected)) << c.name << " in place";
    }
  }
}

TEST(MathVectors, ScaleInPlace) {
  float a3[3] = {1, -2, 0.5f};
  float a4[4] = {1, -2, 0.5f, 8};
  fΧf3_(-2, a3);
  ΔΔ积各轴f一给f4二(0.25f, a4);
  // Both factors are powers of two, so the products are exact and can be compared bit for bit.
  const float e3[3] = {-2, 4, -1};
  const float e4[4] = {0.25f, -0.5f, 0.125f, 2};
  EXPECT_TRUE(sameBits(a3, e3));
  EXPECT_TRUE(sameBits(a4, e4));
}

TEST(MathVectors, CrossProductIsRightHanded) {
  struct Row {
    float a[3], b[3], expected[3];
  };
  // Swapping the operands flips the sign, as rows one and four show. The last row works out to
  // (-3, 6, -3). Zeros must come out as +0 because the check compares bits; for the parallel pair
  // each component is a difference of equal products, such as 4 * 3 - 6 * 2.
  const Row rows[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{2, 4, 6}, {1, 2, 3}, {0, 0, 0}},  // parallel
      {{1, 2, 3}, {4, 5, 6}, {2 * 6 - 3 * 5, 3 * 4 - 1 * 6, 1 * 5 - 2 * 4}},
  };
  for (const Row& r : rows) {
    float out[3];
    f3Γf3_f3(r.a, r.b, out);
    EXPECT_TRUE(sameBits(out, r.expected)) << out[0] << " " << out[1] << " " << out[2];
  }
}

TEST(MathVectors, F3CompareIsExact) {
  struct Row {
    float a[3], b[3];
    int32_t expected;
  };
  // The result is 0 for equal and -1 for any difference, not an ordering: a is larger in the third
  // row and smaller in the fourth, and both give -1.
  const Row rows[] = {
      {{1, 2, 3}, {1, 2, 3}, 0},
      {{0, 0, 0}, {-0.0f, 0, 0}, 0},
      {{1, 2, 3}, {1.0000001f, 2, 3}, -1},
      {{1, 2, 3}, {1, 2.5f, 3}, -1},
      {{1, 2, 3}, {1, 2, -3}, -1},
      {{1, kNaN, 3}, {1, kNaN, 3}, -1},
  };
  for (const Row& r : rows) EXPECT_EQ(f3cmp(r.a, r.b), r.expected) << r.a[0] << " " << r.a[1] << " " << r.a[2];
  // The same array is passed twice, so a shortcut on equal pointers would give the wrong answer.
  const float nan3[3] = {0, 0, kNaN};
  EXPECT_EQ(f3cmp(nan3, nan3), -1) << "NaN is unequal even to itself";
}

TEST(MathVectors, I3CompareAllThree) {
  const int32_t a[3] = {4, -5, 6};
  const int32_t same[3] = {4, -5, 6};
  const int32_t last[3] = {4, -5, 7};
  const int32_t first[3] = {-4, -5, 6};
  EXPECT_EQ(i3cmp(a, same), 0);
  // As with the float version, -1 means only unequal: a is smaller than last but larger than
  // first, and both comparisons return -1.
  EXPECT_EQ(i3cmp(a, last), -1);
  EXPECT_EQ(i3cmp(a, first), -1);
}

TEST(MathVectors, LengthSumsSquaresInOrder) {
  // For this difference, dx² + (dy² + dz²) rounds one step higher than (dx² + dy²) + dz².
  const float a[3] = {-0x1.2ea412p+1f, -0x1.da59fep-12f, 0x1.8c7c22p-9f};
  const float origin[3] = {0, 0, 0};
  // Swapping the points only negates the differences, and squaring removes the sign, so both
  // orders must give the same float.
  EXPECT_EQ(length(a, origin), 0x1.2ea422p+1f);
  EXPECT_EQ(length(origin, a), 0x1.2ea422p+1f);
  EXPECT_EQ(length(a, a), 0.0f);

  std::mt19937 rng(11);
  std::uniform_real_distribution<float> value(-1000, 1000);
  for (int trial = 0; trial < 200; ++trial) {
    float p[3], q[3];
    for (int i = 0; i < 3; ++i) p[i] = value(rng), q[i] = value(rng);
    const float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    // Each square and the first partial sum get their own float, fixing the grouping as (dx² +
    // dy²) + dz². The comparison is exact, so another grouping could fail on some random inputs.
    const float dx2 = dx * dx, dy2 = dy * dy, dz2 = dz * dz;
    const float sum = dx2 + dy2;
    ASSERT_EQ(length(p, q), std::sqrt(sum + dz2));
  }
}

TEST(MathVectors, LengthTakesValueClassPoints) {
  const kovra::v p(1, 2, 3);
  const kovra::v q(4, 6, 3);
  const float f[3] = {4, 6, 3};
  // The differences are 3, 4 and 0, so the length is exactly 5.
  EXPECT_EQ(length(p.data(), q.data()), 5.0f);
  // Passing the object's own address works only while x, y and z are its first members and lie
  // next to each other; extra data placed before or between them would break this call.
  EXPECT_EQ(length(reinterpret_cast<const float*>(&p), f), 5.0f);
  EXPECT_EQ(length(f, &p.x), 5.0f);
}

TEST(MathVectors, Dot4SumsLeftToRight) {
  // ((1e8 + 1) - 1e8) + 1 = 1 in single precision; pairwise or reversed sums give 0.
  const float a[4] = {1e8f, 1, -1e8f, 1};
  const float ones[4] = {1, 1, 1, 1};
  // Floats near 1e8 are 8 apart, so adding 1 leaves 1e8 unchanged. Subtracting 1e8 then gives 0,
  // and the final 1 survives only because it is added last.
  EXPECT_EQ(fΔΔ四轴互相乘和f4一f4二(a, ones), 1.0f);
  const float q1[4] = {1, 0, 0, 0};
  const float q2[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  EXPECT_EQ(fΔΔ四轴互相乘和f4一f4二(q1, q2), 0.5f);
}

}  // namespace

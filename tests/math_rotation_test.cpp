// Rotation and matrix conversions: quaternion <-> matrix, composition, axis lengths, the 4x4
// inverse and quaternion normalisation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <limits>
#include <random>
#include <utility>

#include "kovra/math.h"
#include "support/compare.h"

using kovra::test::sameBits;
using kovra::test::show;

namespace {

using F4 = std::array<float, 4>;
using F33 = std::array<float, 9>;
using F44 = std::array<float, 16>;

// Reference: quaternion to matrix, all in double with sqrt(2) folded in, rounded per element.
F33 referenceMatrix(const F4& q) {
  const double r = 1.4142135623730951;
  const double w = r * q[0], x = r * q[1], y = r * q[2], z = r * q[3];
  return {float((1.0 - y * y) - z * z), float(x * y + w * z), float(x * z - w * y),
          float(x * y - w * z),         float((1.0 - x * x) - z * z), float(y * z + w * x),
          float(x * z + w * y),         float(y * z - w * x), float((1.0 - x * x) - y * y)};
}

// Reference: guarded row normalisation, then the trace branch or the largest-diagonal branch,
// then the quaternion normalisation.
F4 referenceQuaternion(const F33& in) {
  float m[3][3];
  for (int i = 0; i < 3; ++i) {
    const float* row = &in[3 * i];
    const float s = row[0] * row[0] + row[1] * row[1] + row[2] * row[2];
    const float inverse = s > 1.0e-35f ? 1.0f / std::sqrt(s) : 0.0f;
    for (int j = 0; j < 3; ++j) m[i][j] = s > 1.0e-35f ? row[j] * inverse : 0.0f;
  }
  F4 q;
  const double t = 0.25 * double(((m[0][0] + 1.0f) + m[1][1]) + m[2][2]);
  if (t > 1.1920928955078125e-07) {
    const double s = std::sqrt(t), k = 1.0 / (s * 4.0);
    q = {float(s), float(double(m[1][2] - m[2][1]) * k), float(double(m[2][0] - m[0][2]) * k),
         float(double(m[0][1] - m[1][0]) * k)};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    const float g = 2.0f * std::sqrt(((m[0][0] + 1.0f) - m[1][1]) - m[2][2]);
    const double k = 1.0 / double(g);
    q = {float(double(m[2][1] - m[1][2]) * k), float(0.25 * double(g)), float(double(m[1][0] + m[0][1]) * k),
         float(double(m[0][2] + m[2][0]) * k)};
  } else if (m[1][1] > m[2][2]) {
    const float g = 2.0f * std::sqrt(((m[1][1] + 1.0f) - m[0][0]) - m[2][2]);
    const double k = 1.0 / double(g);
    q = {float(double(m[2][0] - m[0][2]) * k), float(double(m[1][0] + m[0][1]) * k), float(0.25 * double(g)),
         float(double(m[2][1] + m[1][2]) * k)};
  } else {
    const float g = 2.0f * std::sqrt(((m[2][2] + 1.0f) - m[0][0]) - m[1][1]);
    const double k = 1.0 / double(g);
    q = {float(double(m[1][0] - m[0][1]) * k), float(double(m[0][2] + m[2][0]) * k),
         float(double(m[2][1] + m[1][2]) * k), float(0.25 * double(g))};
  }
  const float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  const float inverse = 1.0f / l;
  for (float& c : q) c *= inverse;
  return q;
}

F4 randomUnitQuaternion(std::mt19937& rng) {
  std::normal_distribution<float> normal;
  F4 q{normal(rng), normal(rng), normal(rng), normal(rng)};
  normalize_q(q.data());
  return q;
}

F33 toMatrix(const F4& q) {
  F33 m;
  ΔΔ变f4_f33(q.data(), m.data());
  return m;
}

F4 toQuaternion(const F33& m) {
  F4 q;
  ΔΔ变f33一为f4二向(m.data(), q.data());
  return q;
}

F44 multiply(const F44& a, const F44& b) {
  F44 out;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += double(a[4 * i + k]) * b[4 * k + j];
      out[4 * i + j] = float(sum);
    }
  return out;
}

constexpr F44 kIdentity44{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(MathRotation, QuaternionToMatrixIsDoublePrecisionPerElement) {
  std::mt19937 rng(41);
  std::uniform_real_distribution<float> any(-2.0f, 2.0f);
  for (int n = 0; n < 200; ++n) {
    // Unit and non-unit quaternions alike: no normalisation happens first.
    F4 q{any(rng), any(rng), any(rng), any(rng)};
    if (n % 2 == 0) normalize_q(q.data());
    const F33 expected = referenceMatrix(q);
    F33 viaChange, viaTurn;
    ΔΔ变f4_f33(q.data(), viaChange.data());
    ΔΔ转f4_f33(q.data(), viaTurn.data());
    ASSERT_TRUE(sameBits(viaChange, expected)) << show(q) << "\n got " << show(viaChange);
    ASSERT_TRUE(sameBits(viaTurn, expected)) << show(q);
  }
}

TEST(MathRotation, IdentityBothWays) {
  EXPECT_TRUE(sameBits(toMatrix({1, 0, 0, 0}), F33{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_TRUE(sameBits(toQuaternion({1, 0, 0, 0, 1, 0, 0, 0, 1}), F4{1, 0, 0, 0}));
}

TEST(MathRotation, MatrixToQuaternionCases) {
  struct Case {
    const char* what;
    F33 m;
    F4 expected;
  };
  const Case cases[] = {
      {"rows scaled by 2, 3, 4", {2, 0, 0, 0, 3, 0, 0, 0, 4}, {1, 0, 0, 0}},
      {"180 degrees about X: t = 0, x largest", {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 1, 0, 0}},
      {"180 degrees about Y", {-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 0, 1, 0}},
      {"180 degrees about Z", {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 0, 1}},
      {"all diagonal equal falls through to z", {-1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, 0, 1}},
      // m[0][0] = m[1][1] = 0 > m[2][2]: the tie goes to the y branch, which puts 0.25 g
      // into y; the x branch would give x and y the other way round.
      {"tie between x and y takes the y branch", {0, 1, 0, 0.6f, 0, 0.8f, 0, 0, -1}, {0, 0.596285f, 0.745356f, 0.298142f}},
      {"zero matrix: rows become 0, t = 0.25", {0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0}},
      // A half turn (w = 0) whose rows are a little short: after the row normalisation the
      // trace sum rounds to 5.4e-7, t = 1.34e-7 passes the epsilon, and the trace branch
      // sees a symmetric matrix, so x = y = z = 0 and the result is the identity.
      {"t just above the epsilon takes the trace branch",
       {-0.0915660635f, 0.789152682f, -0.607332826f, 0.789152682f, -0.314465582f, -0.527587712f, -0.607332826f,
        -0.527587712f, -0.593967438f},
       {1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const F4 q = toQuaternion(c.m);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], c.expected[i], 1e-6f) << c.what << ": " << show(q);
  }
}

TEST(MathRotation, MatrixToQuaternionBitsOnEveryBranch) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> scale(0.25f, 4.0f);
  std::uniform_real_distribution<float> tiny(-2.0e-4f, 2.0e-4f);
  int n = 0;
  for (; n < 400; ++n) {
    F4 q = randomUnitQuaternion(rng);
    // Every fourth rotation is close to a half turn about a random axis, with the dominant
    // axis cycling, so the three largest-diagonal branches are taken as well.
    if (n % 4 != 0) {
      q[0] = tiny(rng);
      q[1 + n % 3] += 2.0f * (q[1 + n % 3] < 0 ? -1.0f : 1.0f);
      normalize_q(q.data());
    }
    F33 m = toMatrix(q);
    for (int i = 0; i < 3; ++i) {
      const float s = scale(rng);
      for (int j = 0; j < 3; ++j) m[3 * i + j] *= s;
    }
    const F4 expected = referenceQuaternion(m);
    ASSERT_TRUE(sameBits(toQuaternion(m), expected)) << "case " << n << ": " << show(m);
  }
}

// Same rotation up to sign: back = +-q within the tolerance.
void expectSameRotation(const F4& q, const F4& back, float tolerance, int n) {
  const float dot = q[0] * back[0] + q[1] * back[1] + q[2] * back[2] + q[3] * back[3];
  const float sign = dot < 0 ? -1.0f : 1.0f;
  for (int i = 0; i < 4; ++i)
    ASSERT_NEAR(back[i], sign * q[i], tolerance) << "case " << n << ": " << show(q) << " back " << show(back);
}

TEST(MathRotation, MatrixToQuaternionRoundTrip) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> smallW(1e-3f, 5e-2f);
  for (int n = 0; n < 2000; ++n) {
    F4 q = randomUnitQuaternion(rng);
    if (n % 5 == 0) {  // close to a half turn
      q[0] = n % 2 == 0 ? smallW(rng) : -smallW(rng);
      const float rest = std::sqrt(1.0f - q[0] * q[0]) / std::sqrt(q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
      for (int i = 1; i < 4; ++i) q[i] *= rest;
    }
    // t = w^2 comes from a sum that cancels to near 0 when w is small, so the trace branch
    // loses digits there, about 1e-7 / |w|.
    expectSameRotation(q, toQuaternion(toMatrix(q)), 3e-6f + 1.5e-7f / std::fabs(q[0]), n);
  }
}

TEST(MathRotation, HalfTurnsTakeTheLargestDiagonalBranches) {
  // Exact half turns about random axes n: m = 2 n n^T - I formed in double, so the trace
  // sum stays below the epsilon and one of the three largest-diagonal branches is taken.
  std::mt19937 rng(77);
  std::normal_distribution<double> normal;
  for (int n = 0; n < 1000; ++n) {
    double axis[3] = {normal(rng), normal(rng), normal(rng)};
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    F33 m;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[3 * i + j] = float(2.0 * axis[i] * axis[j] / (length * length) - (i == j));
    const F4 q{0, float(axis[0] / length), float(axis[1] / length), float(axis[2] / length)};
    expectSameRotation(q, toQuaternion(m), 3e-6f, n);
  }
}

TEST(MathRotation, FourByFourIgnoresTranslationAndColumnThree) {
  std::mt19937 rng(5);
  const F33 r = toMatrix(randomUnitQuaternion(rng));
  const F44 m{r[0], r[1], r[2], 7, r[3], r[4], r[5], -8, r[6], r[7], r[8], 9, 10, 20, 30, 1};
  F4 q;
  ΔΔ变f44一为f4二向(m.data(), q.data());
  EXPECT_TRUE(sameBits(q, toQuaternion(r)));
}

TEST(MathRotation, MatrixToQuaternionLeavesInputAlone) {
  const F33 m{2, 0, 0, 0, 3, 0, 0, 0, 4};
  F33 copy = m;
  toQuaternion(copy);
  EXPECT_TRUE(sameBits(copy, m));
}

TEST(MathQuaternionNormalize, OneReciprocalAndZeroCase) {
  F4 q{1, 2, 3, 4};
  const float l = std::sqrt(((1.0f + 4.0f) + 9.0f) + 16.0f);
  const float inverse = 1.0f / l;
  const F4 expected{1 * inverse, 2 * inverse, 3 * inverse, 4 * inverse};
  EXPECT_EQ(normalize_q(q.data()), l);
  EXPECT_TRUE(sameBits(q, expected)) << show(q);

  F4 zero{0, 0, 0, 0};
  EXPECT_EQ(normalize_q(zero.data()), 0.0f);
  EXPECT_TRUE(sameBits(zero, F4{0, 1, 0, 0})) << "zero becomes (0, 1, 0, 0), not the identity";

  // A NaN length normalises (giving NaN) rather than taking the zero case.
  F4 nan{std::numeric_limits<float>::quiet_NaN(), 0, 0, 0};
  EXPECT_TRUE(std::isnan(normalize_q(nan.data())));
  EXPECT_TRUE(std::isnan(nan[0]));
  EXPECT_NE(nan[1], 1.0f);
}

TEST(MathCompose, TranslationRotationAndColumnScale) {
  F44 out;
  out.fill(-99.0f);
  const float loc[3] = {1, 2, 3}, identity[4] = {1, 0, 0, 0}, two[3] = {2, 2, 2};
  ΔΔ变f3一位f4二向f3三缩为f44四(loc, identity, two, out.data());
  EXPECT_TRUE(sameBits(out, F44{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1})) << show(out);

  // 90 degrees about Z with size (2, 1, 1): the scale goes to column 0, so row 1 gets it.
  const float quarterZ[4] = {0.70710677f, 0, 0, 0.70710677f}, size[3] = {2, 1, 1};
  ΔΔ变f3一位f4二向f3三缩为f44四(loc, quarterZ, size, out.data());
  const float expectedRows[2][3] = {{0, 1, 0}, {-2, 0, 0}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(out[4 * i + j], expectedRows[i][j], 1e-6f) << i << "," << j;
}

TEST(MathCompose, BitsAreTheStorageOrderProduct) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> any(-3.0f, 3.0f);
  for (int n = 0; n < 100; ++n) {
    F4 q{any(rng), any(rng), any(rng), any(rng)};
    // Signed zeros make R[0][1] = -0; the zero terms of the product turn it into +0.
    if (n == 0) q = {1, -0.0f, 0, -0.0f};
    const float loc[3] = {any(rng), any(rng), any(rng)}, size[3] = {any(rng), any(rng), any(rng)};
    const F33 r = referenceMatrix(q);
    F44 expected = kIdentity44;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const float s[3] = {j == 0 ? size[0] : 0.0f, j == 1 ? size[1] : 0.0f, j == 2 ? size[2] : 0.0f};
        expected[4 * i + j] = r[3 * i] * s[0] + r[3 * i + 1] * s[1] + r[3 * i + 2] * s[2];
      }
    for (int j = 0; j < 3; ++j) expected[12 + j] = loc[j];
    F44 out;
    ΔΔ变f3一位f4二向f3三缩为f44四(loc, q.data(), size, out.data());
    ASSERT_TRUE(sameBits(out, expected)) << show(out);
  }
}

TEST(MathAxisLengths, RowLengthsOfAnObjectMatrix) {
  std::mt19937 rng(3);
  const float loc[3] = {5, -6, 7}, size[3] = {1, 2, 3};
  for (int n = 0; n < 50; ++n) {
    const F4 q = randomUnitQuaternion(rng);
    F44 m;
    ΔΔ变f3一位f4二向f3三缩为f44四(loc, q.data(), size, m.data());
    m[3] = m[7] = m[11] = 100.0f;  // column 3 is ignored
    float out[3];
    ΔΔ开方三轴互乘和f44一给f3二(m.data(), out);
    for (int i = 0; i < 3; ++i) {
      const float* row = &m[4 * i];
      EXPECT_EQ(out[i], std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]));
    }
    // Column scaling keeps row lengths only for a uniform scale, so compare the column
    // lengths of the rotation part with the scale instead.
    for (int j = 0; j < 3; ++j) {
      const float length = std::sqrt(m[j] * m[j] + m[4 + j] * m[4 + j] + m[8 + j] * m[8 + j]);
      EXPECT_NEAR(length, size[j], 2e-6f * size[j]);
    }
  }
}

// Reference Gauss-Jordan with the stated precision: division in double, products in double
// rounded to float, single-precision subtraction, first strictly larger pivot.
int referenceInverse(const F44& m, F44& inv) {
  F44 w = m;
  inv = kIdentity44;
  for (int i = 0; i < 4; ++i) {
    int p = i;
    for (int j = i + 1; j < 4; ++j)
      if (std::fabs(w[4 * j + i]) > std::fabs(w[4 * p + i])) p = j;
    for (int k = 0; k < 4; ++k) {
      std::swap(w[4 * i + k], w[4 * p + k]);
      std::swap(inv[4 * i + k], inv[4 * p + k]);
    }
    const double d = w[4 * i + i];
    if (d == 0) return 0;
    for (int k = 0; k < 4; ++k) {
      w[4 * i + k] = float(w[4 * i + k] / d);
      inv[4 * i + k] = float(inv[4 * i + k] / d);
    }
    for (int j = 0; j < 4; ++j) {
      if (j == i) continue;
      const double f = w[4 * j + i];
      for (int k = 0; k < 4; ++k) {
        w[4 * j + k] -= float(w[4 * i + k] * f);
        inv[4 * j + k] -= float(inv[4 * i + k] * f);
      }
    }
  }
  return 1;
}

// A random well-conditioned matrix: diagonally dominant, entries of mixed sign.
F44 randomWellConditioned(std::mt19937& rng) {
  std::uniform_real_distribution<float> any(-1.0f, 1.0f);
  F44 m;
  for (float& e : m) e = any(rng);
  for (int i = 0; i < 4; ++i) m[5 * i] += m[5 * i] < 0 ? -4.0f : 4.0f;
  // Shuffle the rows so that pivoting has work to do.
  std::uniform_int_distribution<int> row(0, 3);
  const int a = row(rng), b = row(rng);
  for (int k = 0; k < 4; ++k) std::swap(m[4 * a + k], m[4 * b + k]);
  return m;
}

TEST(MathInverse, BitsFollowTheEliminationOrder) {
  std::mt19937 rng(99);
  for (int n = 0; n < 200; ++n) {
    const F44 m = randomWellConditioned(rng);
    F44 inv, expected;
    ASSERT_EQ(referenceInverse(m, expected), 1);
    ASSERT_EQ(ΔΔ反转f44一为f44二(m.data(), inv.data()), 1);
    ASSERT_TRUE(sameBits(inv, expected)) << show(m) << "\n got " << show(inv);
  }
}

TEST(MathInverse, InverseTimesMatrixIsIdentity) {
  std::mt19937 rng(123);
  for (int n = 0; n < 500; ++n) {
    const F44 m = randomWellConditioned(rng);
    F44 inv;
    ASSERT_EQ(ΔΔ反转f44一为f44二(m.data(), inv.data()), 1);
    const F44 left = multiply(inv, m), right = multiply(m, inv);
    for (int k = 0; k < 16; ++k) {
      ASSERT_NEAR(left[k], kIdentity44[k], 1e-5f) << "case " << n << " element " << k;
      ASSERT_NEAR(right[k], kIdentity44[k], 1e-5f) << "case " << n << " element " << k;
    }
  }
}

TEST(MathInverse, PureTranslationAndIdentity) {
  const F44 translation{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  F44 inv;
  EXPECT_EQ(ΔΔ反转f44一为f44二(translation.data(), inv.data()), 1);
  EXPECT_TRUE(sameBits(inv, F44{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1})) << show(inv);
  EXPECT_EQ(ΔΔ反转f44一为f44二(kIdentity44.data(), inv.data()), 1);
  EXPECT_TRUE(sameBits(inv, kIdentity44));
}

TEST(MathInverse, ZeroColumnIsSingular) {
  F44 m = kIdentity44;
  m[2] = m[6] = m[10] = m[14] = 0.0f;
  F44 inv;
  EXPECT_EQ(ΔΔ反转f44一为f44二(m.data(), inv.data()), 0);
}

TEST(MathInverse, EqualPivotsKeepTheEarlierRow) {
  // Column 0 is (0, 5, 5, 0): row 1 becomes the pivot, not row 2. Column 1 is all zero, so
  // the elimination stops there and inv shows the state after column 0.
  const F44 m{0, 0, 1, 0, 5, 0, 0, 0, 5, 0, 0, 1, 0, 0, 0, 1};
  F44 inv;
  EXPECT_EQ(ΔΔ反转f44一为f44二(m.data(), inv.data()), 0);
  // Rows 0 and 1 swapped, row 0 divided by 5, row 2 minus 5 times row 0.
  EXPECT_TRUE(sameBits(inv, F44{0, 0.2f, 0, 0, 1, 0, 0, 0, 0, -1, 1, 0, 0, 0, 0, 1})) << show(inv);
}

}  // namespace

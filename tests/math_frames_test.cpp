// Frames completed from two axes: m3Δ两v生成m3, mΔ两v生成m, mΔ两f3生成m.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "kovra/math.h"
#include "support/compare.h"

namespace {

using kovra::m;
using kovra::m3;
using kovra::v;
using kovra::test::sameBits;
using kovra::test::show;

v crossOf(const v& a, const v& b) { return v(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); }

v unguarded(const v& a) {
  const float inverse = 1.0f / std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  return v(a.x * inverse, a.y * inverse, a.z * inverse);
}

m framed(const v& x, const v& y, const v& z, const v& position) {
  return m(x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, position.x, position.y, position.z, 1);
}

TEST(MathFrames, ThreeByThreeCompletesTheMissingAxis) {
  struct Case {
    const char* what;
    v x, y, z;
    m3 expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"x = y x z", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, m3(1, 0, 0, 0, 1, 0, 0, 0, 1)},
      {"y = z x x", {2, 0, 0}, {0, 0, 0}, {0, 0, 3}, m3(2, 0, 0, 0, 6, 0, 0, 0, 3)},
      {"z = x x y, given axes unnormalised", {2, 0, 0}, {1, 3, 0}, {0, 0, 0}, m3(2, 0, 0, 1, 3, 0, 0, 0, 6)},
      {"-0 counts as missing", {-0.0f, 0, -0.0f}, {0, 1, 0}, {0, 0, 1}, m3(1, 0, 0, 0, 1, 0, 0, 0, 1)},
      {"two missing leave zero rows", {0, 0, 0}, {0, 0, 0}, {0, 0, 5}, m3(0, 0, 0, 0, 0, 0, 0, 0, 5)},
  };
  for (Case c : cases) {
    const m3 out = m3Δ两v生成m3(c.x, c.y, c.z);
    EXPECT_EQ(out, c.expected) << c.what;
    // The completed axes are written back into the caller's values.
    EXPECT_EQ(c.x, v(out.e[0][0], out.e[0][1], out.e[0][2])) << c.what;
    EXPECT_EQ(c.y, v(out.e[1][0], out.e[1][1], out.e[1][2])) << c.what;
    EXPECT_EQ(c.z, v(out.e[2][0], out.e[2][1], out.e[2][2])) << c.what;
  }

  // A NaN component is not zero: the axis counts as given and is copied.
  v x(nan, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const m3 out = m3Δ两v生成m3(x, y, z);
  EXPECT_TRUE(std::isnan(out.e[0][0]));
  EXPECT_TRUE(std::isnan(x.x));
}

TEST(MathFrames, OrthonormalFrameExamples) {
  {
    v x, y(0, 2, 0), z(0, 1, 1), position(4, 5, 6);
    const m out = mΔ两v生成m(x, y, z, position, "Z");
    EXPECT_EQ(out, m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1));
    EXPECT_EQ(y, v(0, 1, 0));
    EXPECT_EQ(z, v(0, 0, 1));
  }
  {
    // Default: y is re-derived from z and x, and z keeps its length.
    v x, y(0, 2, 0), z(0, 1, 1), position;
    const m out = mΔ两v生成m(x, y, z, position, "");
    EXPECT_EQ(x, v(1, 0, 0));
    EXPECT_NEAR(y.y, 0.70710677f, 1e-7f);
    EXPECT_NEAR(y.z, -0.70710677f, 1e-7f);
    EXPECT_EQ(y.x, 0.0f);
    EXPECT_EQ(z, v(0, 1, 1));
    EXPECT_TRUE(sameBits(out, framed(x, y, z, v(0.0f))));
  }
  {
    // Three given axes are copied as they are, orthogonal or not.
    v x(1, 1, 0), y(0, 3, 0), z(0, 1, 2), position(1, 2, 3);
    EXPECT_EQ(mΔ两v生成m(x, y, z, position, "X"), framed(v(1, 1, 0), v(0, 3, 0), v(0, 1, 2), position));
    EXPECT_EQ(y, v(0, 3, 0));
  }
}

TEST(MathFrames, ParallelAxesGiveNaN) {
  // x = y x z is the zero vector, and the unguarded normalisation turns it into NaN.
  v x, y(0, 1, 0), z(0, 3, 0), position;
  const m out = mΔ两v生成m(x, y, z, position, "Z");
  EXPECT_TRUE(std::isnan(out.e[0][0]) && std::isnan(x.x));
  EXPECT_TRUE(std::isnan(out.e[2][0]));
}

TEST(MathFrames, ZeroPositionLeavesRowThreeAlone) {
  // (-0, 0, -0) counts as the zero position, so row 3 keeps +0 rather than taking -0.
  v x, y(0, 1, 0), z(0, 0, 1), position(-0.0f, 0, -0.0f);
  const m out = mΔ两v生成m(x, y, z, position, "Z");
  EXPECT_TRUE(sameBits(out, m())) << "row 3: " << out.e[3][0] << " " << out.e[3][1] << " " << out.e[3][2];
  EXPECT_FALSE(std::signbit(out.e[3][0]));
}

// Oracle for mΔ两v生成m with axis i missing: normalise the given axis (y when x is missing,
// else x), set axis i to the cross product of the next two cyclically and normalise it, then
// re-derive axis r the same way: r = i + 1 by default, i + 2 when the text names that axis.
m referenceFrame(v axes[3], int missing, bool named, const v& position) {
  auto rederive = [axes](int k) {
    axes[k] = crossOf(axes[(k + 1) % 3], axes[(k + 2) % 3]);
    axes[k] = unguarded(axes[k]);
  };
  const int given = missing == 0 ? 1 : 0;
  axes[given] = unguarded(axes[given]);
  rederive(missing);
  rederive(named ? (missing + 2) % 3 : (missing + 1) % 3);
  return framed(axes[0], axes[1], axes[2], position);
}

TEST(MathFrames, OrthonormalFrameBitsOnEveryBranch) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> any(-3.0f, 3.0f);
  const char* const letters[3] = {"X", "Y", "Z"};
  for (int n = 0; n < 300; ++n) {
    const int missing = n % 3;
    // The one-letter name of the axis after next; the other texts (empty, the letter
    // doubled, lower case) take the default.
    const std::string letter = letters[(missing + 2) % 3];
    const std::string texts[4] = {letter, "", letter + letter, std::string(1, char(letter[0] - 'A' + 'a'))};
    const int pick = (n / 3) % 4;
    const bool named = pick == 0;
    v axes[3] = {{any(rng), any(rng), any(rng)}, {any(rng), any(rng), any(rng)}, {any(rng), any(rng), any(rng)}};
    axes[missing] = v();
    v position(any(rng), any(rng), any(rng));
    v x = axes[0], y = axes[1], z = axes[2];
    const m out = mΔ两v生成m(x, y, z, position, texts[pick].c_str());
    const m expected = referenceFrame(axes, missing, named, position);
    ASSERT_TRUE(sameBits(out, expected)) << "case " << n << " text '" << texts[pick] << "'";
    EXPECT_TRUE(sameBits(x, axes[0]) && sameBits(y, axes[1]) && sameBits(z, axes[2]))
        << "case " << n << ": " << show(x) << show(y) << show(z);
  }
}

TEST(MathFrames, FloatTriplesCompleteTheFirstNullAxis) {
  const float x[3] = {2, 0, 0}, y[3] = {0, 3, 0}, z[3] = {0, 0, 4}, position[3] = {7, 8, 9};
  struct Case {
    const char* what;
    const float *x, *y, *z;
    m expected;
  };
  const Case cases[] = {
      {"x null: row 0 = y x z", nullptr, y, z, m(12, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 7, 8, 9, 1)},
      {"y null: row 1 = z x x", x, nullptr, z, m(2, 0, 0, 0, 0, 8, 0, 0, 0, 0, 4, 0, 7, 8, 9, 1)},
      {"z null: row 2 = x x y", x, y, nullptr, m(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 6, 0, 7, 8, 9, 1)},
      {"none null: copied unchanged", x, y, z, m(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 7, 8, 9, 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(mΔ两f3生成m(c.x, c.y, c.z, position), c.expected) << c.what;

  const float unitX[3] = {1, 0, 0}, unitY[3] = {0, 1, 0};
  EXPECT_EQ(mΔ两f3生成m(unitX, unitY, nullptr, position), m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1));
}

}  // namespace

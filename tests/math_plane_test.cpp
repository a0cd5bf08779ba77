// Plane and arc geometry: the circle through three points, 2D and 3D lengths, direction
// angles with an added arc, the angle at a triangle corner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "kovra/math.h"
#include "support/console_capture.h"

namespace {

using kovra::test::ConsoleCapture;

// Kept in double because referenceArc mixes double and single precision, and its results are
// compared exactly; float constants would round differently.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPi = 12.566370614359172;

// Step 4 of the circle, as stated: bisector intersection in single precision.
void referenceCircle(const float* p1, const float* p2, const float* p3, float* out) {
  // Setting the squared distances from the centre to P1 and P2 equal gives a1 * x + b1 * y = d1;
  // P2 and P3 give the second equation. For (0, 2), (4, 2), (1, 5) these are 8x + 0y = 16 and -6x
  // + 6y = 6.
  const float a1 = 2 * (p2[0] - p1[0]), b1 = 2 * (p2[1] - p1[1]);
  const float a2 = 2 * (p3[0] - p2[0]), b2 = 2 * (p3[1] - p2[1]);
  // The grouping fixes the order in which intermediate results are rounded, which matters because
  // the caller compares with EXPECT_EQ.
  const float d1 = ((p2[0] * p2[0] + p2[1] * p2[1]) - p1[0] * p1[0]) - p1[1] * p1[1];
  const float d2 = ((p3[1] * p3[1] + p3[0] * p3[0]) - p2[0] * p2[0]) - p2[1] * p2[1];
  // Cramer's rule. In the example det = -48, so the centre is (-96 / -48, -144 / -48) = (2, 3).
  // Collinear points make det zero, and there is no guard here, so call this only with points that
  // form a circle.
  const float det = a2 * b1 - b2 * a1;
  out[0] = (d2 * b1 - b2 * d1) / det;
  out[1] = (a2 * d1 - d2 * a1) / det;
  const float dx = out[0] - p1[0], dy = out[1] - p1[1];
  out[2] = std::sqrt(dx * dx + dy * dy);
}

// Works in double up to the returned value, so that the check adds little rounding of its own to
// the error it measures.
float distanceTo(const float* centre, const float* p) {
  return std::hypot(double(centre[0]) - p[0], double(centre[1]) - p[1]);
}

TEST(MathPlaneCircle, CircleThroughThreePoints) {
  struct Case {
    const char* what;
    float p1[2], p2[2], p3[2];
  };
  // A horizontal segment has no vertical extent to divide by when its inverse slope is taken, so
  // each position of such a segment gets its own case.
  const Case cases[] = {
      {"no horizontal segment", {1, 0}, {0, 1}, {-1, 0.5f}},
      {"P1P2 horizontal", {0, 2}, {4, 2}, {1, 5}},
      {"P2P3 horizontal", {3, -1}, {-2, 4}, {6, 4}},
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    float out[3] = {-7, -7, -7}, expected[3];
    EXPECT_TRUE(bΔΔ求圆心与半径坐标给f3四(c.p1, c.p2, c.p3, out)) << c.what;
    console.stop();
    EXPECT_EQ(console.outUtf8(), "") << c.what;
    referenceCircle(c.p1, c.p2, c.p3, expected);
    // Exact equality pins the arithmetic; the distance check on the next line shows independently
    // that the three points lie on the circle.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], expected[i]) << c.what << " component " << i;
    for (const float* p : {c.p1, c.p2, c.p3}) EXPECT_NEAR(distanceTo(out, p), out[2], 1e-5f * out[2]) << c.what;
  }
}

TEST(MathPlaneCircle, RejectedPointsLeaveOutAlone) {
  struct Case {
    const char* what;
    float p1[2], p2[2], p3[2];
    const char* message;
  };
  // The second case is not exactly collinear: its inverse slopes are 1 and about 0.999, and a
  // difference that small is still refused. A shared horizontal line is refused too, but without
  // the message.
  const Case cases[] = {
      {"one horizontal line: silent", {0, 3}, {1, 3}, {5, 3}, ""},
      {"inverse slopes 1 and 1/1.001", {0, 0}, {1, 1}, {2, 2.001f}, "三点不构成圆\n"},
      {"collinear, not horizontal", {0, 0}, {1, 2}, {3, 6}, "三点不构成圆\n"},
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    // The -7 values must survive, since a refused call may not touch the output.
    float out[3] = {-7, -7, -7};
    EXPECT_FALSE(bΔΔ求圆心与半径坐标给f3四(c.p1, c.p2, c.p3, out)) << c.what;
    console.stop();
    EXPECT_EQ(console.outUtf8(), c.message) << c.what;
    EXPECT_EQ(out[0], -7.0f);
    EXPECT_EQ(out[1], -7.0f);
    EXPECT_EQ(out[2], -7.0f);
  }
}

TEST(MathPlaneCircle, RandomTrianglesLieOnTheirCircle) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<float> any(-10.0f, 10.0f);
  int checked = 0;
  // Counts accepted triangles and not draws, so skipped ones are replaced until 1000 have been
  // tested.
  while (checked < 1000) {
    const float p1[2] = {any(rng), any(rng)}, p2[2] = {any(rng), any(rng)}, p3[2] = {any(rng), any(rng)};
    // Well-shaped triangles only: twice the area against the longest side squared.
    const double ux = p2[0] - p1[0], uy = p2[1] - p1[1], wx = p3[0] - p1[0], wy = p3[1] - p1[1];
    const double longest = std::max({ux * ux + uy * uy, wx * wx + wy * wy,
                                     (wx - ux) * (wx - ux) + (wy - uy) * (wy - uy)});
    // Slivers magnify rounding errors. For (0, 0), (10, 0), (5, 1) the doubled area is 10 against
    // a limit of 0.2 * 100 = 20, so it is skipped; a right triangle with legs of 1 has 1 against
    // 0.4 and stays.
    if (std::fabs(ux * wy - uy * wx) < 0.2 * longest) continue;
    ++checked;
    float out[3];
    ASSERT_TRUE(bΔΔ求圆心与半径坐标给f3四(p1, p2, p3, out));
    for (const float* p : {p1, p2, p3}) ASSERT_NEAR(distanceTo(out, p), out[2], 1e-4f * out[2]) << "triangle " << checked;
  }
}

TEST(MathPlaneLengths, SingleSumsInOrder) {
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> any(-100.0f, 100.0f);
  for (int n = 0; n < 100; ++n) {
    const float a[3] = {any(rng), any(rng), any(rng)}, b[3] = {any(rng), any(rng), any(rng)};
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    // The points also differ in z, so a length that took the third component into account would
    // fail here.
    EXPECT_EQ(fΔΔ求两点UV长(a, b), std::sqrt(dx * dx + dy * dy));
    EXPECT_EQ(fΔΔ求两点对角线长(a, b), std::sqrt((dx * dx + dy * dy) + dz * dz));
  }
  const float p[3] = {1, 2, 3};
  EXPECT_EQ(fΔΔ求两点对角线长(p, p), 0.0f);
}

// The stated rule: direction angle of q -> p from acos, mirrored for a downward direction
// in double; s = b + arc; subtract 4pi if s > 4pi else 2pi, in double; add 2pi if negative.
float referenceArc(const float* p, const float* q, float arc, bool add) {
  const float u = p[0] - q[0], w = p[1] - q[1];
  // acos gives an angle from 0 to pi and cannot tell up from down; the sign of w decides that in
  // the next step.
  const float r = std::acos(u / std::sqrt(u * u + w * w));
  // Algebraically 2pi - r, spelled out so that the rounding matches. Straight down, r = pi/2
  // becomes 3pi/2. A direction with w = 0 keeps r, so -x gives pi.
  const float b = w < 0 ? float((kPi - double(r)) * 2.0 + double(r)) : r;
  const float s = b + arc;
  const float value = add ? s : b - arc;
  // The choice between 4pi and 2pi depends on the sum s even when the arc is subtracted. Straight
  // up plus 12 gives s of about 13.57, above 4pi, and leaves about 1.00.
  const float t = float(double(value) - (double(s) > kFourPi ? kFourPi : kTwoPi));
  // A full turn is added back once at most, so a result can remain negative: +x minus 1 goes from
  // -1 to about -7.28 and returns to -1.
  return t < 0 ? float(double(t) + kTwoPi) : t;
}

TEST(MathPlaneArc, AddedAndSubtractedArcs) {
  struct Case {
    const char* what;
    float p[2], q[2], arc;
    bool add;
    double expected;
    const char* message;
  };
  const Case cases[] = {
      {"along +x, add 1", {1, 0}, {0, 0}, 1, true, 1, ""},
      {"along +x, subtract 1 stays negative", {1, 0}, {0, 0}, 1, false, -1, ""},
      {"downward starts from 3pi/2", {0, -1}, {0, 0}, 0.5f, true, 1.5 * kPi + 0.5, "y<=0\n"},
      {"along -x: v = 0 takes the acos branch", {-1, 0}, {0, 0}, 0.25f, true, kPi + 0.25, ""},
      {"subtracting inside [0, 2pi) is unchanged", {0, 1}, {0, 0}, 0.5f, false, 0.5 * kPi - 0.5, ""},
      {"sum beyond 4pi comes back by 4pi", {0, 1}, {0, 0}, 12, true, 0.5 * kPi + 12 - kFourPi, ""},
      {"from q to p, not p to q", {2, 3}, {2, 5}, 0, true, 1.5 * kPi, "y<=0\n"},
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    const float angle = fΔΔ求加弧正真(c.p, c.q, c.arc, c.add);
    console.stop();
    EXPECT_NEAR(angle, c.expected, 2e-6) << c.what;
    // The tolerance above checks the geometry against a hand-worked angle; this line also requires
    // the same rounding as the stated rule.
    EXPECT_EQ(angle, referenceArc(c.p, c.q, c.arc, c.add)) << c.what;
    EXPECT_EQ(console.outUtf8(), c.message) << c.what;
  }
}

TEST(MathPlaneArc, BitsFollowTheStatedRule) {
  std::mt19937 rng(12);
  // Arcs from -3 to 14 reach both the sums beyond 4pi and the results that need a turn added back.
  std::uniform_real_distribution<float> any(-5.0f, 5.0f), arc(-3.0f, 14.0f);
  ConsoleCapture console;
  std::string downward;
  for (int n = 0; n < 300; ++n) {
    const float p[2] = {any(rng), any(rng)}, q[2] = {any(rng), any(rng)};
    const float a = arc(rng);
    const bool add = n % 2 == 0;
    ASSERT_EQ(fΔΔ求加弧正真(p, q, a, add), referenceArc(p, q, a, add)) << "case " << n;
    // The same strict test as in referenceArc: a level direction prints nothing, although the
    // message reads "y<=0".
    if (p[1] - q[1] < 0) downward += "y<=0\n";
  }
  console.stop();
  EXPECT_EQ(console.outUtf8(), downward) << "one line per downward direction";
}

TEST(MathPlaneCorner, AngleAtTheThirdPoint) {
  const float p1[2] = {1, 0}, p2[2] = {0, 1}, origin[2] = {0, 0};
  EXPECT_NEAR(fΔΔ知三点求对角弧(p1, p2, origin), kPi / 2, 1e-6);
  // With the corner on P1 one adjacent side is 0 and the other equals the opposite side, so the
  // cosine is 0 / 0.
  EXPECT_TRUE(std::isnan(fΔΔ知三点求对角弧(p1, p2, p1)));

  std::mt19937 rng(6);
  std::uniform_real_distribution<float> any(-5.0f, 5.0f);
  for (int n = 0; n < 100; ++n) {
    const float a[2] = {any(rng), any(rng)}, b[2] = {any(rng), any(rng)}, c[2] = {any(rng), any(rng)};
    const auto side = [](const float* u, const float* w) {
      const float dx = u[0] - w[0], dy = u[1] - w[1];
      return std::sqrt(dx * dx + dy * dy);
    };
    // Law of cosines: p and q meet at the corner c, and s lies opposite. For the right angle
    // above, p = q = 1 and s * s is about 2, so the cosine is near 0 and the angle near pi/2.
    const float p = side(a, c), q = side(b, c), s = side(a, b);
    const float expected = std::acos(((q * q + p * p) - s * s) / ((p * 2) * q));
    EXPECT_EQ(fΔΔ知三点求对角弧(a, b, c), expected) << "case " << n;
  }
}

}  // namespace

// Plane and arc geometry: the circle through three points, 2D lengths and direction angles.
#include "math/plane_geometry.h"

#include <cmath>

#include "text/console.h"

namespace kovra::math {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPi = 12.566370614359172;

// Inverse slopes closer than this make P1P2 and P2P3 count as parallel.
constexpr double kMinSlopeGap = 0.002;

// Angle of (u, v) from the x axis in [0, 2pi): acos(u / |(u, v)|), mirrored to 2pi - r in
// double for v < 0 (which prints "y<=0\n"). A NaN v takes the first branch silently.
float directionAngle(float u, float v) {
  const float length = std::sqrt(u * u + v * v);
  const float r = std::acos(u / length);
  if (!(v < 0.0f)) return r;
  text::console::print("y<=0\n");
  return static_cast<float>((kPi - static_cast<double>(r)) * 2.0 + static_cast<double>(r));
}

}  // namespace

bool circleThroughPoints(const float* p1, const float* p2, const float* p3, float* out) {
  const bool firstLevel = p1[1] == p2[1];
  const bool secondLevel = p2[1] == p3[1];
  if (firstLevel && secondLevel) return false;
  if (!firstLevel && !secondLevel) {
    const float k1 = (p2[0] - p1[0]) / (p2[1] - p1[1]);
    const float k2 = (p3[0] - p2[0]) / (p3[1] - p2[1]);
    const float gap = std::fabs(k1 - k2);
    if (static_cast<double>(gap) < kMinSlopeGap) {
      text::console::print("三点不构成圆\n");
      return false;
    }
  }
  // One horizontal segment and one not: the points are not collinear and the bisector
  // intersection below is well defined, so it takes the same path.

  // Intersection of the perpendicular bisectors a1 X + b1 Y = d1 (P1P2), a2 X + b2 Y = d2 (P2P3).
  const float a1 = 2.0f * (p2[0] - p1[0]);
  const float b1 = 2.0f * (p2[1] - p1[1]);
  const float a2 = 2.0f * (p3[0] - p2[0]);
  const float b2 = 2.0f * (p3[1] - p2[1]);
  const float d1 = p2[0] * p2[0] + p2[1] * p2[1] - p1[0] * p1[0] - p1[1] * p1[1];
  const float d2 = p3[1] * p3[1] + p3[0] * p3[0] - p2[0] * p2[0] - p2[1] * p2[1];
  const float det = a2 * b1 - b2 * a1;
  const float cx = (d2 * b1 - b2 * d1) / det;
  const float cy = (a2 * d1 - d2 * a1) / det;
  const float dx = cx - p1[0], dy = cy - p1[1];
  out[0] = cx;
  out[1] = cy;
  out[2] = std::sqrt(dx * dx + dy * dy);
  return true;
}

float distance2(const float* a, const float* b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1];
  return std::sqrt(dx * dx + dy * dy);
}

// b = direction angle of q -> p; s = b + arc; the value is s (add) or b - arc. It is
// brought back by 4pi when s > 4pi, else by 2pi (the test uses s also when subtracting),
// in double, and a negative remainder gets 2pi added once.
float arcAddedAngle(const float* p, const float* q, float arc, bool add) {
  const float base = directionAngle(p[0] - q[0], p[1] - q[1]);
  const float sum = base + arc;
  const float value = add ? sum : base - arc;
  const double turn = static_cast<double>(sum) > kFourPi ? kFourPi : kTwoPi;
  const float reduced = static_cast<float>(static_cast<double>(value) - turn);
  if (reduced < 0.0f) return static_cast<float>(static_cast<double>(reduced) + kTwoPi);
  return reduced;
}

float angleAtThirdPoint(const float* p1, const float* p2, const float* p3) {
  const float p = distance2(p1, p3);
  const float q = distance2(p2, p3);
  const float s = distance2(p1, p2);
  return std::acos((q * q + p * p - s * s) / (p * 2.0f * q));
}

}  // namespace kovra::math

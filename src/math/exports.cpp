// Exported names of the math area; each forwards to kovra::math.
#include "kovra/math.h"

#include "math/frames.h"
#include "math/plane_geometry.h"
#include "math/rotation.h"
#include "math/vector_ops.h"

using namespace kovra;

// ==== Rotation and matrix conversions, frames from two axes, plane and arc geometry ====

namespace {
using F33 = const float (*)[3];
using F44 = const float (*)[4];
}  // namespace

void ΔΔ变f33一为f4二向(const float* m, float* q) noexcept { math::matrixToQuaternion(reinterpret_cast<F33>(m), q); }
void ΔΔ变f44一为f4二向(const float* m, float* q) noexcept { math::matrix4ToQuaternion(reinterpret_cast<F44>(m), q); }
void ΔΔ变f4_f33(const float* q, float* m) noexcept { math::quaternionToMatrix(q, reinterpret_cast<float(*)[3]>(m)); }
void ΔΔ转f4_f33(const float* q, float* m) noexcept { math::quaternionToMatrix(q, reinterpret_cast<float(*)[3]>(m)); }
void ΔΔ变f3一位f4二向f3三缩为f44四(const float* loc, const float* q, const float* size, float* out) noexcept {
  math::composeMatrix(loc, q, size, reinterpret_cast<float(*)[4]>(out));
}
void ΔΔ开方三轴互乘和f44一给f3二(const float* m, float* out) noexcept { math::axisLengths(reinterpret_cast<F44>(m), out); }
int32_t ΔΔ反转f44一为f44二(const float* m, float* inv) noexcept {
  return math::invert4x4(reinterpret_cast<F44>(m), reinterpret_cast<float(*)[4]>(inv)) ? 1 : 0;
}
float normalize_q(float* q) noexcept { return math::normalizeQuaternion(q); }

m3 m3Δ两v生成m3(v& x, v& y, v& z) noexcept { return math::frameFromAxes(x, y, z); }
m mΔ两v生成m(v& x, v& y, v& z, v& position, const char* axis) noexcept {
  return math::orthonormalFrame(x, y, z, position, axis);
}
m mΔ两f3生成m(const float* x, const float* y, const float* z, const float* position) noexcept {
  return math::frameFromAxisArrays(x, y, z, position);
}

bool bΔΔ求圆心与半径坐标给f3四(const float* p1, const float* p2, const float* p3, float* out) noexcept {
  return math::circleThroughPoints(p1, p2, p3, out);
}
float fΔΔ求两点UV长(const float* a, const float* b) noexcept { return math::distance2(a, b); }
float fΔΔ求两点对角线长(const float* a, const float* b) noexcept { return math::distance3(a, b); }
float fΔΔ求加弧正真(const float* p, const float* q, float arc, bool add) noexcept {
  return math::arcAddedAngle(p, q, arc, add);
}
float fΔΔ知三点求对角弧(const float* p1, const float* p2, const float* p3) noexcept {
  return math::angleAtThirdPoint(p1, p2, p3);
}

// ==== end of rotation, frames and plane geometry ====

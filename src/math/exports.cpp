// Exported names of the math area; each forwards to kovra::math.
#include "kovra/math.h"

#include "math/array_ops.h"
#include "math/frames.h"
#include "math/plane_geometry.h"
#include "math/rotation.h"
#include "math/vector_ops.h"

using namespace kovra;
namespace km = kovra::math;

// ==== Vector arithmetic and value types ================================================

void copy_f33_f33_(const float* src, float* dst) noexcept { km::copyFloats(src, dst, 9); }
// Writes nine of the sixteen destination floats, so row 3 and column 3 must already be filled. The
// two arrays must not be the same one: src[3] goes to dst[4] before src[4] is read.
void copy_f33_f44_(const float* src, float* dst) noexcept { km::copyUpperLeft3x3(src, 3, dst, 4); }
void copy_f3_f3_(const float* src, float* dst) noexcept { km::copyFloats(src, dst, 3); }
void copy_f44_f33_(const float* src, float* dst) noexcept { km::copyUpperLeft3x3(src, 4, dst, 3); }
void copy_f44_f44_(const float* src, float* dst) noexcept { km::copyFloats(src, dst, 16); }
// Subtracting before narrowing keeps small differences between large coordinates: 16777217 -
// 16777216 gives 1, although both values would round to the same float.
void d3一d3_f3(const double* a, const double* b, float* out) noexcept { km::subtract3Narrowed(a, b, out); }
void f2十f2Ξ2_f2(const float* a, const float* b, float* out) noexcept { km::midpoint(a, b, out, 2); }
void f3一f3_f3(const float* a, const float* b, float* out) noexcept { km::subtract3(a, b, out); }
void f3十f3_f3(const float* a, const float* b, float* out) noexcept { km::add3(a, b, out); }
void f3十f3Ξ2_f3(const float* a, const float* b, float* out) noexcept { km::midpoint(a, b, out, 3); }
void f3Γf3_f3(const float* a, const float* b, float* out) noexcept { km::cross(a, b, out); }
void fΧf3_(float s, float* a) noexcept { km::scale(s, a, a, 3); }
void fΧf3_f3(float s, const float* a, float* out) noexcept { km::scale(s, a, out, 3); }
void ΔΔ归零f3B(float* a) noexcept { km::zero3(a); }
// Reports equality only: a mismatch is -1 whichever side is larger, so the result cannot order a
// sort.
int32_t f3cmp(const float* a, const float* b) noexcept { return km::equal3(a, b) ? 0 : -1; }
int32_t i3cmp(const int32_t* a, const int32_t* b) noexcept { return km::equal3(a, b) ? 0 : -1; }
float length(const float* a, const float* b) noexcept { return km::distance3(a, b); }
float fΔΔ四轴互相乘和f4一f4二(const float* a, const float* b) noexcept { return km::dot4(a, b); }
void ΔΔ积各轴f一给f4二(float s, float* a) noexcept { km::scale(s, a, a, 4); }
// Leaves the identity, not sixteen zeros: indices 0, 5, 10 and 15 become 1.
void ΔΔ归零f44(float* m) noexcept { km::setIdentity4x4(m); }
void ΔΔ赋f3一缩予f33二(const float* s, float* out) noexcept { km::setScale3x3(s, out); }
void fn一fn_fn(int32_t n, const float* a, const float* b, float* out) noexcept { km::subtractArrays(n, a, b, out); }
void fn十fn_fn(int32_t n, const float* a, const float* b, float* out) noexcept { km::addArrays(n, a, b, out); }
void fΧfn_(int32_t n, float s, float* a) noexcept { km::scaleArray(n, s, a); }
void fnφ(int32_t n, const float* a, const float* b, float t, float* out) noexcept { km::lerpArrays(n, a, b, t, out); }
// With t = 0.5 and p = 2 the factor is 0.25, so a = 2 and b = 10 yield 4. The copy shortcuts test
// t, not the factor, so t = 0 with a negative p still copies a.
void fnφφ(int32_t n, const float* a, const float* b, int32_t p, float t, float* out) noexcept {
  km::powerLerpArrays(n, a, b, p, t, out);
}

// ==== Rotation and matrix conversions, frames from two axes, plane and arc geometry ====

namespace {
using F33 = const float (*)[3];
using F44 = const float (*)[4];
}  // namespace

void ΔΔ变f33一为f4二向(const float* m, float* q) noexcept { km::matrixToQuaternion(reinterpret_cast<F33>(m), q); }
void ΔΔ变f44一为f4二向(const float* m, float* q) noexcept { km::matrix4ToQuaternion(reinterpret_cast<F44>(m), q); }
void ΔΔ变f4_f33(const float* q, float* m) noexcept { km::quaternionToMatrix(q, reinterpret_cast<float(*)[3]>(m)); }
void ΔΔ转f4_f33(const float* q, float* m) noexcept { km::quaternionToMatrix(q, reinterpret_cast<float(*)[3]>(m)); }
void ΔΔ变f3一位f4二向f3三缩为f44四(const float* loc, const float* q, const float* size, float* out) noexcept {
  km::composeMatrix(loc, q, size, reinterpret_cast<float(*)[4]>(out));
}
void ΔΔ开方三轴互乘和f44一给f3二(const float* m, float* out) noexcept { km::axisLengths(reinterpret_cast<F44>(m), out); }
// inv is overwritten even when 0 is returned. It is set to the identity while m is still being
// read, so passing one array for both would destroy the input.
int32_t ΔΔ反转f44一为f44二(const float* m, float* inv) noexcept {
  return km::invert4x4(reinterpret_cast<F44>(m), reinterpret_cast<float(*)[4]>(inv)) ? 1 : 0;
}
float normalize_q(float* q) noexcept { return km::normalizeQuaternion(q); }

// A zero axis is also filled in the caller's variable: y = (0, 1, 0) and z = (0, 0, 1) turn a zero
// x into (1, 0, 0).
m3 m3Δ两v生成m3(v& x, v& y, v& z) noexcept { return km::frameFromAxes(x, y, z); }
m mΔ两v生成m(v& x, v& y, v& z, v& position, const char* axis) noexcept {
  return km::orthonormalFrame(x, y, z, position, axis);
}
// Null, not (0, 0, 0), marks the missing axis here; a pointer to zeros is copied as a zero row. At
// most one axis may be null, because the cross product reads the other two.
m mΔ两f3生成m(const float* x, const float* y, const float* z, const float* position) noexcept {
  return km::frameFromAxisArrays(x, y, z, position);
}

bool bΔΔ求圆心与半径坐标给f3四(const float* p1, const float* p2, const float* p3, float* out) noexcept {
  return km::circleThroughPoints(p1, p2, p3, out);
}
float fΔΔ求两点UV长(const float* a, const float* b) noexcept { return km::distance2(a, b); }
float fΔΔ求两点对角线长(const float* a, const float* b) noexcept { return km::distance3(a, b); }
float fΔΔ求加弧正真(const float* p, const float* q, float arc, bool add) noexcept {
  return km::arcAddedAngle(p, q, arc, add);
}
// The angle is measured at the last argument: (1, 0), (0, 1), (0, 0) gives about pi/2. If p3
// coincides with p1 or p2, the division is 0/0 and the result is NaN.
float fΔΔ知三点求对角弧(const float* p1, const float* p2, const float* p3) noexcept {
  return km::angleAtThirdPoint(p1, p2, p3);
}


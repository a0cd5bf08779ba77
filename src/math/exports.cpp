// Exported names of the math area; each forwards to kovra::math.
#include "kovra/math.h"

// ==== Vector arithmetic and value types ================================================

#include "math/array_ops.h"
#include "math/vector_ops.h"

namespace km = kovra::math;

void copy_f33_f33_(const float* src, float* dst) noexcept { km::copyFloats(src, dst, 9); }
void copy_f33_f44_(const float* src, float* dst) noexcept { km::copyUpperLeft3x3(src, 3, dst, 4); }
void copy_f3_f3_(const float* src, float* dst) noexcept { km::copyFloats(src, dst, 3); }
void copy_f44_f33_(const float* src, float* dst) noexcept { km::copyUpperLeft3x3(src, 4, dst, 3); }
void copy_f44_f44_(const float* src, float* dst) noexcept { km::copyFloats(src, dst, 16); }
void d3一d3_f3(const double* a, const double* b, float* out) noexcept { km::subtract3Narrowed(a, b, out); }
void f2十f2Ξ2_f2(const float* a, const float* b, float* out) noexcept { km::midpoint(a, b, out, 2); }
void f3一f3_f3(const float* a, const float* b, float* out) noexcept { km::subtract3(a, b, out); }
void f3十f3_f3(const float* a, const float* b, float* out) noexcept { km::add3(a, b, out); }
void f3十f3Ξ2_f3(const float* a, const float* b, float* out) noexcept { km::midpoint(a, b, out, 3); }
void f3Γf3_f3(const float* a, const float* b, float* out) noexcept { km::cross(a, b, out); }
void fΧf3_(float s, float* a) noexcept { km::scale(s, a, a, 3); }
void fΧf3_f3(float s, const float* a, float* out) noexcept { km::scale(s, a, out, 3); }
void ΔΔ归零f3B(float* a) noexcept { km::zero3(a); }
int32_t f3cmp(const float* a, const float* b) noexcept { return km::equal3(a, b) ? 0 : -1; }
int32_t i3cmp(const int32_t* a, const int32_t* b) noexcept { return km::equal3(a, b) ? 0 : -1; }
float length(const float* a, const float* b) noexcept { return km::distance(a, b); }
float fΔΔ四轴互相乘和f4一f4二(const float* a, const float* b) noexcept { return km::dot4(a, b); }
void ΔΔ积各轴f一给f4二(float s, float* a) noexcept { km::scale(s, a, a, 4); }
void ΔΔ归零f44(float* m) noexcept { km::setIdentity4x4(m); }
void ΔΔ赋f3一缩予f33二(const float* s, float* out) noexcept { km::setScale3x3(s, out); }
void fn一fn_fn(int32_t n, const float* a, const float* b, float* out) noexcept { km::subtractArrays(n, a, b, out); }
void fn十fn_fn(int32_t n, const float* a, const float* b, float* out) noexcept { km::addArrays(n, a, b, out); }
void fΧfn_(int32_t n, float s, float* a) noexcept { km::scaleArray(n, s, a); }
void fnφ(int32_t n, const float* a, const float* b, float t, float* out) noexcept { km::lerpArrays(n, a, b, t, out); }
void fnφφ(int32_t n, const float* a, const float* b, int32_t p, float t, float* out) noexcept {
  km::powerLerpArrays(n, a, b, p, t, out);
}

// ==== end of Vector arithmetic and value types ==========================================

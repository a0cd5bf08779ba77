// Vector and matrix math on plain float arrays.
//
// Type words of the names: f2, f3, f4 (2, 3, 4 floats), d3 (3 doubles), i3 (3 int32),
// f33 / f44 (3x3 / 4x4 floats row by row), fn (n floats, count passed separately); see
// kovra/values.h for the conventions. Outputs are the last pointer parameters and are
// written in full; inputs are not changed unless the export works in place. No export
// checks its pointers: each must address as many elements as its type word says.
#pragma once

#include <cstdint>

#include "kovra/api.h"
#include "kovra/values.h"

// ==== Vector arithmetic and value types ================================================

KOVRA_BEGIN_DECL

/// Copies a 3x3 matrix. Inputs: src, 3 by 3 floats. Outputs: dst, 3 by 3 floats.
KOVRA_API void copy_f33_f33_(const float* src, float* dst) KOVRA_NOEXCEPT;

/// Copies a 3x3 matrix into the upper-left 3x3 of a 4x4. Inputs: src, 3 by 3 floats.
/// Outputs: dst, 4 by 4 floats; its row 3 (translation) and column 3 are left unchanged.
KOVRA_API void copy_f33_f44_(const float* src, float* dst) KOVRA_NOEXCEPT;

/// Copies three floats. Inputs: src, 3 floats. Outputs: dst, 3 floats.
KOVRA_API void copy_f3_f3_(const float* src, float* dst) KOVRA_NOEXCEPT;

/// Copies the upper-left 3x3 of a 4x4 matrix. Inputs: src, 4 by 4 floats.
/// Outputs: dst, 3 by 3 floats.
KOVRA_API void copy_f44_f33_(const float* src, float* dst) KOVRA_NOEXCEPT;

/// Copies a 4x4 matrix. Inputs: src, 4 by 4 floats. Outputs: dst, 4 by 4 floats.
KOVRA_API void copy_f44_f44_(const float* src, float* dst) KOVRA_NOEXCEPT;

/// out[i] = a[i] - b[i], subtracted in double precision and then rounded to float.
/// Inputs: a, b, 3 doubles each. Outputs: out, 3 floats.
KOVRA_API void d3一d3_f3(const double* a, const double* b, float* out) KOVRA_NOEXCEPT;

/// Midpoint of two 2D points: out[i] = (a[i] + b[i]) * 0.5. Inputs: a, b, 2 floats each.
/// Outputs: out, 2 floats (may be a or b).
KOVRA_API void f2十f2Ξ2_f2(const float* a, const float* b, float* out) KOVRA_NOEXCEPT;

/// out[i] = a[i] - b[i]. Inputs: a, b, 3 floats each. Outputs: out, 3 floats (may be a or b).
KOVRA_API void f3一f3_f3(const float* a, const float* b, float* out) KOVRA_NOEXCEPT;

/// out[i] = a[i] + b[i]. Inputs: a, b, 3 floats each. Outputs: out, 3 floats (may be a or b).
KOVRA_API void f3十f3_f3(const float* a, const float* b, float* out) KOVRA_NOEXCEPT;

/// Midpoint: out[i] = (a[i] + b[i]) * 0.5. Inputs: a, b, 3 floats each.
/// Outputs: out, 3 floats (may be a or b).
KOVRA_API void f3十f3Ξ2_f3(const float* a, const float* b, float* out) KOVRA_NOEXCEPT;

/// Cross product a x b: out = (a1 b2 - a2 b1, a2 b0 - a0 b2, a0 b1 - a1 b0).
/// Inputs: a, b, 3 floats each. Outputs: out, 3 floats, which must be neither a nor b
/// (the components are written one at a time). Parallel inputs give (0, 0, 0).
KOVRA_API void f3Γf3_f3(const float* a, const float* b, float* out) KOVRA_NOEXCEPT;

/// Scales in place: a[i] = s * a[i]. Inputs/outputs: a, 3 floats.
KOVRA_API void fΧf3_(float s, float* a) KOVRA_NOEXCEPT;

/// out[i] = s * a[i]. Inputs: a, 3 floats (unchanged unless it is out). Outputs: out, 3 floats.
KOVRA_API void fΧf3_f3(float s, const float* a, float* out) KOVRA_NOEXCEPT;

/// Sets three floats to (0, 0, 0). Outputs: a, 3 floats.
KOVRA_API void ΔΔ归零f3B(float* a) KOVRA_NOEXCEPT;

/// Exact comparison of three floats: 0 when every component is == (so -0 equals +0),
/// otherwise -1; a NaN component gives -1, even against the same array.
KOVRA_API int32_t f3cmp(const float* a, const float* b) KOVRA_NOEXCEPT;

/// Comparison of three int32: 0 when all three are equal, otherwise -1.
KOVRA_API int32_t i3cmp(const int32_t* a, const int32_t* b) KOVRA_NOEXCEPT;

/// Distance between two points, sqrt((dx*dx + dy*dy) + dz*dz) in single precision.
/// Inputs: a, b, 3 floats each; a kovra::v may be passed for either (its first 12 bytes).
/// Equal points give 0.
KOVRA_API float length(const float* a, const float* b) KOVRA_NOEXCEPT;

/// Four-component dot product ((a0 b0 + a1 b1) + a2 b2) + a3 b3; for two unit quaternions
/// the cosine of half the angle between them. Inputs: a, b, 4 floats each.
KOVRA_API float fΔΔ四轴互相乘和f4一f4二(const float* a, const float* b) KOVRA_NOEXCEPT;

/// Scales four floats in place: a[i] = s * a[i]. Inputs/outputs: a, 4 floats.
KOVRA_API void ΔΔ积各轴f一给f4二(float s, float* a) KOVRA_NOEXCEPT;

/// Sets a 4x4 matrix to the identity (not to zeros). Outputs: m, 4 by 4 floats.
KOVRA_API void ΔΔ归零f44(float* m) KOVRA_NOEXCEPT;

/// Scale matrix diag(s0, s1, s2), zeros elsewhere. Inputs: s, 3 floats.
/// Outputs: out, 3 by 3 floats.
KOVRA_API void ΔΔ赋f3一缩予f33二(const float* s, float* out) KOVRA_NOEXCEPT;

/// out[i] = a[i] - b[i] for i < n. Inputs: n >= 0; a, b, n floats each. Outputs: out,
/// n floats; it may overlap a or b in any way, the result is always that of computing the
/// elements one at a time in increasing order. n = 0 writes nothing.
KOVRA_API void fn一fn_fn(int32_t n, const float* a, const float* b, float* out) KOVRA_NOEXCEPT;

/// out[i] = a[i] + b[i] for i < n; overlap and n as for fn一fn_fn.
KOVRA_API void fn十fn_fn(int32_t n, const float* a, const float* b, float* out) KOVRA_NOEXCEPT;

/// Scales in place: a[i] = s * a[i] for i < n. Inputs/outputs: a, n floats.
KOVRA_API void fΧfn_(int32_t n, float s, float* a) KOVRA_NOEXCEPT;

/// Linear interpolation out = a + (b - a) * t. Inputs: n >= 0; a, b, n floats each.
/// Outputs: out, n floats; may be a or b. t == 0 copies a and t == 1 copies b byte for
/// byte (NaNs in the other array do not matter); any other t (NaN included) computes
/// d = b - a, d = t * d, out = a + d through a temporary array. n = 0 writes nothing.
KOVRA_API void fnφ(int32_t n, const float* a, const float* b, float t, float* out) KOVRA_NOEXCEPT;

/// Interpolation along a power curve, out = a + (b - a) * t^p, as fnφ with the factor t^p
/// (exponentiation by squaring in single precision; 1 / t^|p| for negative p, so t = 0.5,
/// p = -1 extrapolates past b; p = 0 gives the factor 1). t == 0 and t == 1 copy as in fnφ.
KOVRA_API void fnφφ(int32_t n, const float* a, const float* b, int32_t p, float t, float* out) KOVRA_NOEXCEPT;

KOVRA_END_DECL

// ==== end of Vector arithmetic and value types ==========================================

// Vector and matrix math on plain float arrays and the value classes.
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

// ==== Vector arithmetic and value types =========================================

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
/// (the components are written one at a time). Parallel inputs give (0, 0, 0) up to rounding.
KOVRA_API void f3Γf3_f3(const float* a, const float* b, float* out) KOVRA_NOEXCEPT;

/// Scales in place: a[i] = s * a[i]. Inputs/outputs: a, 3 floats.
KOVRA_API void fΧf3_(float s, float* a) KOVRA_NOEXCEPT;

/// out[i] = s * a[i]. Inputs: a, 3 floats (unchanged unless it is out). Outputs: out, 3 floats.
KOVRA_API void fΧf3_f3(float s, const float* a, float* out) KOVRA_NOEXCEPT;

/// Sets three floats to (0, 0, 0). Outputs: a, 3 floats.
KOVRA_API void ΔΔ归零f3B(float* a) KOVRA_NOEXCEPT;

/// Exact comparison of three floats: 0 when every component is == (so -0 equals +0),
/// otherwise -1; a NaN component gives -1, even against the same array. Inputs: a, b.
KOVRA_API int32_t f3cmp(const float* a, const float* b) KOVRA_NOEXCEPT;

/// Comparison of three int32 of a and b: 0 when all three are equal, otherwise -1.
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
/// byte (NaNs in the other array do not matter); any other t (NaN included) gives the bits
/// of d = b - a, d = t * d, out = a + d, element by element (an out that partly overlaps a
/// or b is served through a temporary difference array; without memory for it nothing is
/// written). n = 0 writes nothing.
KOVRA_API void fnφ(int32_t n, const float* a, const float* b, float t, float* out) KOVRA_NOEXCEPT;

/// Interpolation along a power curve, out = a + (b - a) * t^p, as fnφ with the factor t^p
/// (exponentiation by squaring in single precision; 1 / t^|p| for negative p, so t = 0.5,
/// p = -1 extrapolates past b; p = 0 gives the factor 1). t == 0 and t == 1 copy as in fnφ;
/// n, a, b and out as in fnφ.
KOVRA_API void fnφφ(int32_t n, const float* a, const float* b, int32_t p, float t, float* out) KOVRA_NOEXCEPT;

// ==== Rotation and matrix conversions, frames from two axes, plane and arc geometry ====
//
// Quaternions are f4 (w, x, y, z); in a matrix row i is axis i and an f44 carries its
// translation in row 3. Outputs must not alias inputs unless stated.

/// Rotation of a 3x3 matrix as a unit quaternion.
/// Inputs: m, 3 by 3 floats (read only; each row is normalised on a copy, so scale is ignored).
/// Outputs: q, 4 floats (w, x, y, z), normalised. A zero row counts as (0, 0, 0); if every
/// component comes out 0 the result is (0, 1, 0, 0).
KOVRA_API void ΔΔ变f33一为f4二向(const float* m, float* q) KOVRA_NOEXCEPT;

/// Rotation of the upper-left 3x3 of a 4x4 matrix, as ΔΔ变f33一为f4二向; translation and
/// column 3 are ignored.
/// Inputs: m, 4 by 4 floats (read only). Outputs: q, 4 floats (w, x, y, z).
KOVRA_API void ΔΔ变f44一为f4二向(const float* m, float* q) KOVRA_NOEXCEPT;

/// Rotation matrix of a quaternion, computed in double precision and rounded per element.
/// Inputs: q, 4 floats (w, x, y, z; not normalised first, so a non-unit q gives a matrix
/// that is not a pure rotation). Outputs: m, 3 by 3 floats.
KOVRA_API void ΔΔ变f4_f33(const float* q, float* m) KOVRA_NOEXCEPT;

/// Same conversion as ΔΔ变f4_f33, bit for bit: q, 4 floats, into m, 3 by 3 floats.
KOVRA_API void ΔΔ转f4_f33(const float* q, float* m) KOVRA_NOEXCEPT;

/// Object matrix from location, rotation and scale: the rotation matrix of q with column j
/// scaled by size[j] (the storage-order product R x diag(size)), loc in row 3, column 3 of
/// rows 0..2 zero and out[3][3] = 1.
/// Inputs: loc, 3 floats; q, 4 floats (w, x, y, z); size, 3 floats. Outputs: out, 4 by 4 floats.
KOVRA_API void ΔΔ变f3一位f4二向f3三缩为f44四(const float* loc, const float* q, const float* size,
                                         float* out) KOVRA_NOEXCEPT;

/// Lengths of the three axis rows of a 4x4 matrix: out[i] = sqrt((m[i][0]² + m[i][1]²) + m[i][2]²).
/// Inputs: m, 4 by 4 floats (read only; column 3 and row 3 ignored). Outputs: out, 3 floats.
KOVRA_API void ΔΔ开方三轴互乘和f44一给f3二(const float* m, float* out) KOVRA_NOEXCEPT;

/// Inverse of a 4x4 matrix by Gauss-Jordan elimination with partial pivoting.
/// Inputs: m, 4 by 4 floats (read only). Outputs: inv, 4 by 4 floats, a different array.
/// Result: 1 on success; 0 for a singular matrix (a zero pivot), inv then holds a partly
/// reduced matrix and must not be used. A NaN pivot is not detected (result 1, NaN in inv).
KOVRA_API int32_t ΔΔ反转f44一为f44二(const float* m, float* inv) KOVRA_NOEXCEPT;

/// Normalises a quaternion in place with one reciprocal of its length.
/// Inputs/Outputs: q, 4 floats (w, x, y, z). Result: the length before normalisation.
/// The zero quaternion becomes (0, 1, 0, 0) and gives 0.
KOVRA_API float normalize_q(float* q) KOVRA_NOEXCEPT;

/// 3x3 frame with rows x, y, z; an axis equal to (0, 0, 0) (-0 counts as 0, NaN does not) is
/// replaced, in the order x, y, z, by the cross product of the other two as they stand then
/// (x = y × z, y = z × x, z = x × y), written back into the caller's v. No normalisation.
/// Two missing axes give zero rows.
KOVRA_API kovra::m3 m3Δ两v生成m3(kovra::v& x, kovra::v& y, kovra::v& z) KOVRA_NOEXCEPT;

/// Orthonormal 4x4 frame from two given axes; the missing one is (0, 0, 0).
/// x missing: y normalised, x = y × z normalised, then by default y = z × x (z left as is),
/// or with axis "Z" z = x × y. y missing: x normalised, y = z × x, then by default z = x × y,
/// with "X" x = y × z. z missing: x normalised, z = x × y, then by default x = y × z, with
/// "Y" y = z × x. Each re-derived axis is normalised; no axis missing uses all three as
/// they are. The caller's axes are changed accordingly.
/// Inputs: position (row 3 unless it is (0, 0, 0)); axis, zero-terminated text ("X", "Y",
/// "Z"; anything else selects the default). Result: rows 0..2 the axes, [3][3] = 1.
/// Parallel axes or a zero axis that is normalised give NaN components.
KOVRA_API kovra::m mΔ两v生成m(kovra::v& x, kovra::v& y, kovra::v& z, kovra::v& position,
                            const char* axis) KOVRA_NOEXCEPT;

/// 4x4 frame from 3-float axes: the first null one of x, y, z is the cross product of the
/// other two (x = y × z, y = z × x, z = x × y); given axes are copied as they are.
/// Inputs: x, y, z, 3 floats each, at most one null; position, 3 floats, not null (row 3).
/// Result: column 3 of rows 0..2 is 0 and [3][3] = 1.
KOVRA_API kovra::m mΔ两f3生成m(const float* x, const float* y, const float* z,
                             const float* position) KOVRA_NOEXCEPT;

/// Circle through three 2D points.
/// Inputs: p1, p2, p3, 2 floats each. Outputs: out, 3 floats (centre x, centre y, radius).
/// Result: true when a circle was found. Three points on one horizontal line give false
/// silently; segments p1p2 and p2p3 whose inverse slopes differ by less than 0.002 print
/// "三点不构成圆\n" and give false; out is not written then. One horizontal segment and one
/// not gives the circle.
KOVRA_API bool bΔΔ求圆心与半径坐标给f3四(const float* p1, const float* p2, const float* p3,
                                      float* out) KOVRA_NOEXCEPT;

/// Distance between two 2D points. Inputs: a, b, 2 floats each.
KOVRA_API float fΔΔ求两点UV长(const float* a, const float* b) KOVRA_NOEXCEPT;

/// Distance between two 3D points, bit for bit as `length`. Inputs: a, b, 3 floats each.
KOVRA_API float fΔΔ求两点对角线长(const float* a, const float* b) KOVRA_NOEXCEPT;

/// Direction angle of the segment q -> p (acos based, in [0, 2π); a downward direction
/// prints "y<=0\n") with arc added (add true) or subtracted, then reduced: minus 4π when
/// angle + arc exceeds 4π, else minus 2π, and plus 2π if that is negative. An added arc
/// lands in [0, 2π) for sums below 6π; a subtraction below 0 stays negative.
/// Inputs: p, q, 2 floats each; arc in radians. Result: radians; NaN for p = q.
KOVRA_API float fΔΔ求加弧正真(const float* p, const float* q, float arc, bool add) KOVRA_NOEXCEPT;

/// Angle of the triangle p1 p2 p3 at p3, in [0, π], by the law of cosines (not clamped:
/// rounding past ±1 and p3 equal to p1 or p2 give NaN). Inputs: p1, p2, p3, 2 floats each.
KOVRA_API float fΔΔ知三点求对角弧(const float* p1, const float* p2, const float* p3) KOVRA_NOEXCEPT;

KOVRA_END_DECL


// Vector and matrix math on plain float arrays and the value classes (see kovra/values.h for
// the array type words f2, f3, f4, f33, f44 and the matrix conventions).
#pragma once

#include <cstdint>

#include "kovra/api.h"
#include "kovra/values.h"

// ==== Rotation and matrix conversions, frames from two axes, plane and arc geometry ====
//
// Quaternions are f4 (w, x, y, z); in a matrix row i is axis i and an f44 carries its
// translation in row 3. Outputs must not alias inputs unless stated.

KOVRA_BEGIN_DECL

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

/// Same conversion as ΔΔ变f4_f33, bit for bit.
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
/// Inputs: P1, P2, P3, 2 floats each. Outputs: out, 3 floats (centre x, centre y, radius).
/// Result: true when a circle was found. Three points on one horizontal line give false
/// silently; segments P1P2 and P2P3 whose inverse slopes differ by less than 0.002 print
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

/// Angle of the triangle P1 P2 P3 at P3, in [0, π], by the law of cosines (not clamped:
/// rounding past ±1 and P3 equal to P1 or P2 give NaN). Inputs: P1, P2, P3, 2 floats each.
KOVRA_API float fΔΔ知三点求对角弧(const float* p1, const float* p2, const float* p3) KOVRA_NOEXCEPT;

KOVRA_END_DECL

// ==== end of rotation, frames and plane geometry ====

// Rotation and matrix conversions shared across areas: quaternions (w, x, y, z), 3x3 rotation
// matrices (row i = axis i), 4x4 object matrices (row 3 = translation) and the 4x4 inverse.
// The float/double mix of each routine is fixed, so every caller gets the same bits.
#pragma once

namespace kovra::math {

// Normalises q (w, x, y, z) in place: l = sqrt(((w*w + x*x) + y*y) + z*z) in single
// precision, then all four components times one reciprocal 1/l. The zero quaternion
// becomes (0, 1, 0, 0). Returns l (0 for the zero quaternion; a NaN length normalises).
float normalizeQuaternion(float* q);

// Rotation matrix of q, in double precision with sqrt(2) folded into each component, each
// element rounded to float. q is not normalised first.
void quaternionToMatrix(const float* q, float out[3][3]);

// Quaternion of the rotation in m. Each row is normalised first (guarded), so a scaled
// matrix gives the rotation of its unscaled form; the result is normalised.
void matrixToQuaternion(const float m[3][3], float* q);

// Quaternion of the upper-left 3x3 of a 4x4 matrix; translation and column 3 are ignored.
void matrix4ToQuaternion(const float m[4][4], float* q);

// out = the 4x4 object matrix of location, rotation q and scale: the rotation matrix times
// diag(size) in storage order (column j scaled by size[j]), loc in row 3.
void composeMatrix(const float* loc, const float* q, const float* size, float out[4][4]);

// Lengths of the three axis rows of m (columns 0..2 only).
void axisLengths(const float m[4][4], float* out);

// Gauss-Jordan inverse with partial pivoting. Returns false for a singular matrix (a zero
// pivot); inv then holds a partly reduced matrix. `inv` must differ from `m`.
bool invert4x4(const float m[4][4], float inv[4][4]);

}  // namespace kovra::math

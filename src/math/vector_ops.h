// Shared vector helpers with a fixed order of float operations: the math exports, the
// chain animation and the mesh analysis all go through these, so their bits agree.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kovra::math {

inline constexpr float kNormalizeEpsilon = 1.0e-35f;

// Guarded normalisation: s = (x*x + y*y) + z*z in single precision; when s > 1e-35 the
// output is the input times one reciprocal 1/sqrt(s) and the length sqrt(s) is returned;
// otherwise the output is (0, 0, 0) and 0 is returned. `in` and `out` may be the same.
inline float normalizeGuarded(const float* in, float* out) {
  const float s = in[0] * in[0] + in[1] * in[1] + in[2] * in[2];
  if (s > kNormalizeEpsilon) {
    const float length = std::sqrt(s);
    const float inverse = 1.0f / length;
    out[0] = in[0] * inverse;
    out[1] = in[1] * inverse;
    out[2] = in[2] * inverse;
    return length;
  }
  out[0] = out[1] = out[2] = 0.0f;
  return 0.0f;
}

// Storage-order product of 3x3 matrices: out[i][j] = (a[i][0]b[0][j] + a[i][1]b[1][j]) + a[i][2]b[2][j].
// `out` must differ from `a` and `b`.
inline void multiply3x3(const float a[3][3], const float b[3][3], float out[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

// Storage-order product of 4x4 matrices, four terms summed left to right.
// `out` must differ from `a` and `b`.
inline void multiply4x4(const float a[4][4], const float b[4][4], float out[4][4]) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
}

// Cross product a x b; `out` must differ from `a` and `b`.
inline void cross(const float* a, const float* b, float* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace kovra::math

// ---- Fixed-size vector arithmetic ----------------------------------------------------
// Each output component is written from the inputs' components of the same index, so an
// output may be the same array as an input (cross excepted).

namespace kovra::math {

inline void subtract3(const float* a, const float* b, float* out) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

inline void add3(const float* a, const float* b, float* out) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] + b[i];
}

// (a + b) * 0.5 per component; `count` is 2 or 3.
inline void midpoint(const float* a, const float* b, float* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = (a[i] + b[i]) * 0.5f;
}

// a - b in double precision, then rounded to float.
inline void subtract3Narrowed(const double* a, const double* b, float* out) {
  for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(a[i] - b[i]);
}

// s * a per component for `count` components.
inline void scale(float s, const float* a, float* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = s * a[i];
}

inline void zero3(float* a) { a[0] = a[1] = a[2] = 0.0f; }

// Exact comparison: true when all three components are ==, so -0 equals +0 and NaN equals
// nothing.
inline bool equal3(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
inline bool equal3(const int32_t* a, const int32_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Distance between two 3D points: sqrt((dx*dx + dy*dy) + dz*dz), each square a product of
// the difference with itself, single precision.
inline float distance3(const float* a, const float* b) {
  const float dx = a[0] - b[0];
  const float dy = a[1] - b[1];
  const float dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Four-component dot product ((a0b0 + a1b1) + a2b2) + a3b3.
inline float dot4(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

// Copies `count` floats byte for byte (NaN payloads included); src and dst may overlap.
inline void copyFloats(const float* src, float* dst, int32_t count) {
  if (count > 0) std::memmove(dst, src, static_cast<std::size_t>(count) * sizeof(float));
}

// A row vector times a 4x4 matrix: r[j] = (m[0][j] a0 + m[1][j] a1) + m[2][j] a2, plus
// m[3][j] (the translation row) for a point. `out` must differ from `a`.
inline void transformByMatrix(const float m[4][4], const float* a, bool point, float* out) {
  for (int j = 0; j < 3; ++j) {
    const float r = m[0][j] * a[0] + m[1][j] * a[1] + m[2][j] * a[2];
    out[j] = point ? r + m[3][j] : r;
  }
}

// ---- Matrix fills and copies between f33 (row by row, 3 wide) and f44 (4 wide) ---------

inline void setIdentity4x4(float* out) {
  for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// diag(s[0], s[1], s[2]), zeros elsewhere.
inline void setScale3x3(const float* s, float* out) {
  for (int i = 0; i < 9; ++i) out[i] = (i % 4 == 0) ? s[i / 4] : 0.0f;
}

// dst[i][j] = src[i][j] for i, j < 3; the rest of dst is left as it is.
inline void copyUpperLeft3x3(const float* src, int srcWidth, float* dst, int dstWidth) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) dst[i * dstWidth + j] = src[i * srcWidth + j];
}

}  // namespace kovra::math

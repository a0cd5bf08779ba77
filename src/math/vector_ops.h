// Shared vector helpers with a fixed order of float operations: the math exports, the
// chain animation and the mesh analysis all go through these, so their bits agree.
#pragma once

#include <cmath>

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

// Distance between two 3D points: sqrt(((a0-b0)^2 + (a1-b1)^2) + (a2-b2)^2), each square a
// product of the difference with itself, single precision.
inline float distance3(const float* a, const float* b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace kovra::math

// Quaternion <-> matrix conversions and the location/rotation/scale composition.
#include "math/rotation.h"

#include <cmath>

#include "math/vector_ops.h"

namespace kovra::math {

namespace {

// Multiplied into each component, this gives every product of two components the factor 2 that the
// matrix terms need.
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kFloatEpsilon = 1.1920928955078125e-07;

// Difference or sum formed in single precision, scaled by k in double, rounded to float.
float scaled(float value, double k) { return static_cast<float>(static_cast<double>(value) * k); }

}  // namespace

float normalizeQuaternion(float* q) {
  const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // The test is exact, with no epsilon. Components around 1e-25 have squares that underflow to 0
  // in float, so they take the fallback too.
  if (length != 0.0f) {
    const float inverse = 1.0f / length;
    for (int i = 0; i < 4; ++i) q[i] *= inverse;
  } else {
    q[0] = 0.0f;
    q[1] = 1.0f;
    q[2] = 0.0f;
    q[3] = 0.0f;
  }
  return length;
}

// The diagonal starts from a constant 1, so only a unit q gives a rotation: (0, 2, 0, 0) yields
// diag(1, -7, -7). For q = (0.7071, 0, 0, 0.7071), w and z become 1 and row 0 comes out as about
// (0, 1, 0).
void quaternionToMatrix(const float* q, float out[3][3]) {
  const double w = kSqrt2 * static_cast<double>(q[0]);
  const double x = kSqrt2 * static_cast<double>(q[1]);
  const double y = kSqrt2 * static_cast<double>(q[2]);
  const double z = kSqrt2 * static_cast<double>(q[3]);
  const double wx = w * x, wy = w * y, wz = w * z;
  const double xx = x * x, xy = x * y, xz = x * z;
  const double yy = y * y, yz = y * z, zz = z * z;
  out[0][0] = static_cast<float>((1.0 - yy) - zz);
  out[0][1] = static_cast<float>(xy + wz);
  out[0][2] = static_cast<float>(xz - wy);
  out[1][0] = static_cast<float>(xy - wz);
  out[1][1] = static_cast<float>((1.0 - xx) - zz);
  out[1][2] = static_cast<float>(yz + wx);
  out[2][0] = static_cast<float>(xz + wy);
  out[2][1] = static_cast<float>(yz - wx);
  out[2][2] = static_cast<float>((1.0 - xx) - yy);
}

void matrixToQuaternion(const float in[3][3], float* q) {
  float m[3][3];
  // Rows too short to normalise become zero. An all-zero matrix therefore reaches t = 0.25 and
  // ends as (1, 0, 0, 0).
  for (int i = 0; i < 3; ++i) normalizeGuarded(in[i], m[i]);

  // For a rotation matrix, t is the square of q[0], since the trace is 4 * q[0] * q[0] - 1.
  const double t = 0.25 * static_cast<double>(((m[0][0] + 1.0f) + m[1][1]) + m[2][2]);
  if (t > kFloatEpsilon) {
    const double s = std::sqrt(t);
    const double k = 1.0 / (s * 4.0);
    q[0] = static_cast<float>(s);
    q[1] = scaled(m[1][2] - m[2][1], k);
    q[2] = scaled(m[2][0] - m[0][2], k);
    q[3] = scaled(m[0][1] - m[1][0], k);
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    // Reached when q[0] is too close to 0 to divide by. Picking the largest diagonal element keeps
    // g well above 0 for a rotation: diag(1, -1, -1) gives t = 0, g = 4, k = 0.25 and q = (0, 1,
    // 0, 0).
    const float g = 2.0f * std::sqrt(((m[0][0] + 1.0f) - m[1][1]) - m[2][2]);
    const double k = 1.0 / static_cast<double>(g);
    q[1] = scaled(g, 0.25);
    q[0] = scaled(m[2][1] - m[1][2], k);
    q[2] = scaled(m[1][0] + m[0][1], k);
    q[3] = scaled(m[0][2] + m[2][0], k);
  } else if (m[1][1] > m[2][2]) {
    const float g = 2.0f * std::sqrt(((m[1][1] + 1.0f) - m[0][0]) - m[2][2]);
    const double k = 1.0 / static_cast<double>(g);
    q[2] = scaled(g, 0.25);
    q[0] = scaled(m[2][0] - m[0][2], k);
    q[1] = scaled(m[1][0] + m[0][1], k);
    q[3] = scaled(m[2][1] + m[1][2], k);
  } else {
    const float g = 2.0f * std::sqrt(((m[2][2] + 1.0f) - m[0][0]) - m[1][1]);
    const double k = 1.0 / static_cast<double>(g);
    q[3] = scaled(g, 0.25);
    q[0] = scaled(m[1][0] - m[0][1], k);
    q[1] = scaled(m[0][2] + m[2][0], k);
    q[2] = scaled(m[2][1] + m[1][2], k);
  }
  // Removes the length error left by rounding and by input rows that are not exactly
  // perpendicular.
  normalizeQuaternion(q);
}

void matrix4ToQuaternion(const float m[4][4], float* q) {
  const float upper[3][3] = {{m[0][0], m[0][1], m[0][2]}, {m[1][0], m[1][1], m[1][2]}, {m[2][0], m[2][1], m[2][2]}};
  matrixToQuaternion(upper, q);
}

void composeMatrix(const float* loc, const float* q, const float* size, float out[4][4]) {
  float rotation[3][3];
  quaternionToMatrix(q, rotation);
  const float scale[3][3] = {{size[0], 0.0f, 0.0f}, {0.0f, size[1], 0.0f}, {0.0f, 0.0f, size[2]}};
  // The full storage-order product, zero terms included, so non-finite sizes propagate as
  // the product does.
  float scaledRotation[3][3];
  // The scale acts on columns: rotation row 0 = (0, 1, 0) with size (2, 3, 4) becomes (0, 3, 0).
  multiply3x3(rotation, scale, scaledRotation);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out[i][j] = i == j ? 1.0f : 0.0f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = scaledRotation[i][j];
  // loc is read only after out has been filled, so it must not point into out; q and size are used
  // up before the first write.
  for (int j = 0; j < 3; ++j) out[3][j] = loc[j];
}

void axisLengths(const float m[4][4], float* out) {
  // Lengths carry no sign: a row (-2, 0, 0) gives 2, so a mirrored axis cannot be told from an
  // unmirrored one.
  for (int i = 0; i < 3; ++i) out[i] = std::sqrt(m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2]);
}

}  // namespace kovra::math

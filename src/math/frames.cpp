// Frames from two axes: the 3x3 completion, the orthonormal 4x4 completion and the 4x4
// completion on float triples.
#include "math/frames.h"

#include <cmath>

#include "math/vector_ops.h"

namespace kovra::math {

namespace {

// The marker of a missing axis; compared component by component, so -0 counts as zero
// and NaN does not.
const v kZeroAxis;

bool isMissing(const v& axis) { return axis == kZeroAxis; }

void crossInto(const v& a, const v& b, v& out) { cross(a.data(), b.data(), out.data()); }

// Unguarded: one reciprocal of sqrt((x*x + y*y) + z*z); a zero vector becomes NaN.
void normalizeUnguarded(v& a) {
  const float inverse = 1.0f / std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  a.x *= inverse;
  a.y *= inverse;
  a.z *= inverse;
}

// The one-character axis names; any other text selects the default.
bool names(const char* axis, char letter) { return axis[0] == letter && axis[1] == '\0'; }

void setRow(float row[], const float* axis) {
  row[0] = axis[0];
  row[1] = axis[1];
  row[2] = axis[2];
}

}  // namespace

m3 frameFromAxes(v& x, v& y, v& z) {
  m3 out;
  if (isMissing(x)) crossInto(y, z, x);
  setRow(out.e[0], x.data());
  if (isMissing(y)) crossInto(z, x, y);
  setRow(out.e[1], y.data());
  if (isMissing(z)) crossInto(x, y, z);
  setRow(out.e[2], z.data());
  return out;
}

m orthonormalFrame(v& x, v& y, v& z, const v& position, const char* axis) {
  // Normalise one given axis (y when x is missing, else x), complete and normalise the
  // missing axis, then re-derive one of the given axes; every cross product is written
  // back into its axis before the next step reads it.
  if (isMissing(x)) {
    normalizeUnguarded(y);
    crossInto(y, z, x);
    normalizeUnguarded(x);
    if (names(axis, 'Z')) {
      crossInto(x, y, z);
      normalizeUnguarded(z);
    } else {
      crossInto(z, x, y);
      normalizeUnguarded(y);
    }
  } else if (isMissing(y)) {
    normalizeUnguarded(x);
    crossInto(z, x, y);
    normalizeUnguarded(y);
    if (names(axis, 'X')) {
      crossInto(y, z, x);
      normalizeUnguarded(x);
    } else {
      crossInto(x, y, z);
      normalizeUnguarded(z);
    }
  } else if (isMissing(z)) {
    normalizeUnguarded(x);
    crossInto(x, y, z);
    normalizeUnguarded(z);
    if (names(axis, 'Y')) {
      crossInto(z, x, y);
      normalizeUnguarded(y);
    } else {
      crossInto(y, z, x);
      normalizeUnguarded(x);
    }
  }

  m out;
  setRow(out.e[0], x.data());
  setRow(out.e[1], y.data());
  setRow(out.e[2], z.data());
  if (position != kZeroAxis) setRow(out.e[3], position.data());
  return out;
}

m frameFromAxisArrays(const float* x, const float* y, const float* z, const float* position) {
  m out;
  if (x == nullptr)
    cross(y, z, out.e[0]);
  else if (y == nullptr)
    cross(z, x, out.e[1]);
  else if (z == nullptr)
    cross(x, y, out.e[2]);
  if (x != nullptr) setRow(out.e[0], x);
  if (y != nullptr) setRow(out.e[1], y);
  if (z != nullptr) setRow(out.e[2], z);
  setRow(out.e[3], position);
  return out;
}

}  // namespace kovra::math

// Element-wise arithmetic and interpolation on float arrays of any length.
//
// Every function gives exactly the floats of evaluating out[i] from a[i] (and b[i]) one
// index at a time in increasing order, also when the arrays overlap. A count of 0 or less
// leaves the output untouched.
#pragma once

#include <cstdint>

namespace kovra::math {

// out[i] = a[i] - b[i].
void subtractArrays(int32_t count, const float* a, const float* b, float* out);

// out[i] = a[i] + b[i].
void addArrays(int32_t count, const float* a, const float* b, float* out);

// a[i] = s * a[i].
void scaleArray(int32_t count, float s, float* a);

// t^|p| by squaring in single precision, inverted (one division) when p < 0; p = 0 gives 1.
float powerBySquaring(float t, int32_t p);

// out = a + (b - a) * factor (the bits of d = b - a, d = factor * d, out = a + d): t == 0
// copies a and t == 1 copies b byte for byte instead. `out` may be `a` or `b`; an `out`
// that partly overlaps an input goes through a temporary difference array, and should that
// not be allocated, out is left untouched.
void interpolateArrays(int32_t count, const float* a, const float* b, float t, float factor, float* out);

// out = a + (b - a) * t, as interpolateArrays.
inline void lerpArrays(int32_t count, const float* a, const float* b, float t, float* out) {
  interpolateArrays(count, a, b, t, t, out);
}

// out = a + (b - a) * t^p, as interpolateArrays.
inline void powerLerpArrays(int32_t count, const float* a, const float* b, int32_t p, float t, float* out) {
  interpolateArrays(count, a, b, t, powerBySquaring(t, p), out);
}

}  // namespace kovra::math

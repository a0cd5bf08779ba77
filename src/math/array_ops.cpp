// Element-wise float array arithmetic: blocks of 4 go through 4-lane vector registers
// (SSE2 on x86-64, NEON on ARM), one block per step as the compiler's own loop takes them
// (two per step lose a fifth in cache-resident arrays), when the output cannot clobber an
// input that is still to be read; otherwise one element at a time. IEEE single-precision
// +, - and * give the same bits in either form, so only the overlap decides the path.
#include "math/array_ops.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "math/vector_ops.h"

namespace kovra::math {
namespace {

typedef float Float4 __attribute__((vector_size(16)));

Float4 load4(const float* p) {
  Float4 r;
  std::memcpy(&r, p, sizeof r);
  return r;
}

void store4(float* p, Float4 value) { std::memcpy(p, &value, sizeof value); }

// Vector blocks read a whole block before writing it, which is the order of the scalar
// loop only when `out` is exactly `in` or the two ranges do not meet.
bool blockSafe(const float* out, const float* in, std::size_t count) {
  const auto o = reinterpret_cast<std::uintptr_t>(out);
  const auto i = reinterpret_cast<std::uintptr_t>(in);
  const std::size_t bytes = count * sizeof(float);
  return o == i || o + bytes <= i || i + bytes <= o;
}

// out[i] = op(a[i], b[i]) for `op` defined on both float and Float4.
template <class Op>
void elementwise(int32_t count, const float* a, const float* b, float* out, Op op) {
  if (count <= 0) return;
  const auto n = static_cast<std::size_t>(count);
  std::size_t i = 0;
  if (blockSafe(out, a, n) && blockSafe(out, b, n)) {
    for (; i + 4 <= n; i += 4) store4(out + i, op(load4(a + i), load4(b + i)));
  }
  for (; i < n; ++i) out[i] = op(a[i], b[i]);
}

}  // namespace

void subtractArrays(int32_t count, const float* a, const float* b, float* out) {
  elementwise(count, a, b, out, [](auto x, auto y) { return x - y; });
}

void addArrays(int32_t count, const float* a, const float* b, float* out) {
  elementwise(count, a, b, out, [](auto x, auto y) { return x + y; });
}

void scaleArray(int32_t count, float s, float* a) {
  const Float4 s4 = {s, s, s, s};
  elementwise(count, a, a, a, [s, s4](auto x, auto) {
    if constexpr (sizeof(x) == sizeof(float))
      return s * x;
    else
      return s4 * x;
  });
}

float powerBySquaring(float t, int32_t p) {
  // |p| as unsigned, so that INT32_MIN has a magnitude too.
  std::uint32_t bits = p < 0 ? 0u - static_cast<std::uint32_t>(p) : static_cast<std::uint32_t>(p);
  float result = 1.0f;
  float power = t;
  while (bits != 0) {
    if (bits & 1u) result = result * power;
    bits >>= 1;
    if (bits != 0) power = power * power;
  }
  return p < 0 ? 1.0f / result : result;
}

void interpolateArrays(int32_t count, const float* a, const float* b, float t, float factor, float* out) {
  if (count <= 0) return;
  if (t == 0.0f) return copyFloats(a, out, count);
  if (t == 1.0f) return copyFloats(b, out, count);
  const auto n = static_cast<std::size_t>(count);
  if (blockSafe(out, a, n) && blockSafe(out, b, n)) {
    // One pass: out[i] = a[i] + factor * (b[i] - a[i]) is the same three operations on the
    // same values as the passes through a difference array below (d = b - a, d = factor *
    // d, out = a + d), because element i of the output is written only after a[i] and b[i]
    // are read and nothing else of a or b is overwritten.
    const Float4 k4 = {factor, factor, factor, factor};
    elementwise(count, a, b, out, [factor, k4](auto x, auto y) {
      if constexpr (sizeof(x) == sizeof(float))
        return x + factor * (y - x);
      else
        return x + k4 * (y - x);
    });
    return;
  }
  // An output that partly overlaps an input: the difference is taken in full first.
  const std::unique_ptr<float[]> d(new (std::nothrow) float[n]);
  if (!d) return;
  subtractArrays(count, b, a, d.get());
  scaleArray(count, factor, d.get());
  addArrays(count, a, d.get(), out);
}

}  // namespace kovra::math

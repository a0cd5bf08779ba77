// Float comparisons for tests: bit patterns (so that -0 / +0 and NaN payloads count), the
// distance in units in the last place, and a printing of float sequences that round-trips.
//
// Every comparison and printing takes any run of floats: std::vector<float>,
// std::array<float, N>, float[N], and the value classes v (3), q (4), m3 (9) and m (16).
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "kovra/values.h"

namespace kovra::test {

// ---- runs of floats ---------------------------------------------------------------------

struct FloatRun {
  const float* data;
  std::size_t count;
};

inline FloatRun floatsOf(const FloatRun& run) { return run; }
inline FloatRun floatsOf(const std::vector<float>& a) { return {a.data(), a.size()}; }
inline FloatRun floatsOf(std::initializer_list<float> a) { return {a.begin(), a.size()}; }
template <std::size_t N>
FloatRun floatsOf(const std::array<float, N>& a) {
  return {a.data(), N};
}
template <std::size_t N>
FloatRun floatsOf(const float (&a)[N]) {
  return {a, N};
}
inline FloatRun floatsOf(const v& a) { return {a.data(), 3}; }
inline FloatRun floatsOf(const q& a) { return {&a.w, 4}; }
inline FloatRun floatsOf(const m3& a) { return {&a.e[0][0], 9}; }
inline FloatRun floatsOf(const m& a) { return {&a.e[0][0], 16}; }

// ---- bit patterns -----------------------------------------------------------------------

inline uint32_t bitsOf(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

inline uint64_t bitsOf(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

// Same length and the same bits in every element.
template <typename A, typename B>
bool sameBits(const A& a, const B& b) {
  const FloatRun x = floatsOf(a), y = floatsOf(b);
  return x.count == y.count && (x.count == 0 || std::memcmp(x.data, y.data, x.count * sizeof(float)) == 0);
}
template <typename A>
bool sameBits(const A& a, std::initializer_list<float> b) {
  return sameBits(a, floatsOf(b));
}

// ---- units in the last place ------------------------------------------------------------

// How many representable floats lie between a and b: 0 for equal values (-0 and +0 are
// equal), 1 for neighbours; the largest value when either is NaN, so that a NaN is never
// "close" to anything, itself included.
inline uint64_t ulpDistance(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<uint64_t>::max();
  // Sign and magnitude onto one ordered line: negatives below 2^31, positives above.
  auto ordered = [](float f) -> int64_t {
    const uint32_t bits = bitsOf(f);
    const int64_t magnitude = bits & 0x7fffffffu;
    return (bits & 0x80000000u) ? -magnitude : magnitude;
  };
  const int64_t d = ordered(a) - ordered(b);
  return static_cast<uint64_t>(d < 0 ? -d : d);
}

// Same length and every element within `ulps` of its partner.
template <typename A, typename B>
bool withinUlps(const A& a, const B& b, uint64_t ulps) {
  const FloatRun x = floatsOf(a), y = floatsOf(b);
  if (x.count != y.count) return false;
  for (std::size_t i = 0; i < x.count; ++i)
    if (ulpDistance(x.data[i], y.data[i]) > ulps) return false;
  return true;
}

// ---- printing ---------------------------------------------------------------------------

// "(1, -0, 0.100000001)": nine significant digits, enough to tell every float apart.
template <typename A>
std::string show(const A& a) {
  const FloatRun run = floatsOf(a);
  std::string text = "(";
  char buffer[32];
  for (std::size_t i = 0; i < run.count; ++i) {
    std::snprintf(buffer, sizeof buffer, i == 0 ? "%.9g" : ", %.9g", static_cast<double>(run.data[i]));
    text += buffer;
  }
  return text + ")";
}

}  // namespace kovra::test

#include "chain/ease.h"

#include "math/array_ops.h"

namespace kovra::chain {

void easeSegment(const float* difference, int32_t h, int32_t n, int32_t odd, uint8_t componentFlag, int32_t k,
                 float* offset) {
  const int count = componentFlag == 1 ? 4 : 3;
  const int32_t m = n / 2;
  // (m + odd) - h + m on 32-bit words, wrapping instead of overflowing.
  const auto mirrored = static_cast<int32_t>(static_cast<uint32_t>(m) + static_cast<uint32_t>(odd & 1) -
                                             static_cast<uint32_t>(h) + static_cast<uint32_t>(m));
  const bool easingIn = h < m;
  const float frames = static_cast<float>(easingIn ? h : mirrored);
  for (int c = 0; c < count; ++c) {
    const float d = difference[c];
    const float half = d * 0.5f;
    const float step = d / static_cast<float>(n);
    const float term = half == 0.0f ? 0.0f : math::powerBySquaring(frames * step / half, k) * half;
    offset[c] = easingIn ? term : d - term;
  }
}

}  // namespace kovra::chain

#include "chain/ease.h"

#include "chain/node_properties.h"
#include "math/array_ops.h"

namespace kovra::chain {

Segment Segment::at(int32_t frame, int32_t segmentStart, int32_t n, int32_t k, uint8_t componentFlag) {
  return Segment{framesMinus(frame, segmentStart), n, k, componentFlag == 1 ? 4 : 3};
}

void easeSegment(const Segment& segment, const float* difference, float* offset) {
  // Dividing by a length of 0 (or easing over a negative one) would write infinities and
  // NaNs into the scene: such a segment is over.
  if (segment.n <= 0) {
    for (int c = 0; c < segment.count; ++c) offset[c] = difference[c];
    return;
  }
  const int32_t n = segment.n;
  const int32_t h = segment.h;
  const int32_t m = n / 2;
  // (m + (n & 1)) - h + m on 32-bit words, wrapping instead of overflowing.
  const auto mirrored = static_cast<int32_t>(static_cast<uint32_t>(m) + static_cast<uint32_t>(n & 1) -
                                             static_cast<uint32_t>(h) + static_cast<uint32_t>(m));
  const bool easingIn = h < m;
  const float frames = static_cast<float>(easingIn ? h : mirrored);
  for (int c = 0; c < segment.count; ++c) {
    const float d = difference[c];
    const float half = d * 0.5f;
    const float step = d / static_cast<float>(n);
    const float term = half == 0.0f ? 0.0f : math::powerBySquaring(frames * step / half, segment.k) * half;
    offset[c] = easingIn ? term : d - term;
  }
}

}  // namespace kovra::chain

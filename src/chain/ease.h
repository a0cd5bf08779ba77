// The ease kernel and the segment value it reads (kovra/chain.h, ΔΔPSR插值, for the
// contract). Shared by the keyframe PSR interpolation and the shape-key interpolation.
#pragma once

#include <cstdint>

namespace kovra::chain {

// One frame of a chain segment, built once where an export receives its frame numbers:
// h frames under way of a segment n frames long, the ease exponent k, and the number of
// components eased (4 under the host's component flag 1, otherwise 3).
struct Segment {
  int32_t h;
  int32_t n;
  int32_t k;
  int count;

  // h = frame - segmentStart, wrapping like the host's ints.
  static Segment at(int32_t frame, int32_t segmentStart, int32_t n, int32_t k, uint8_t componentFlag = 0);
};

// The offset from the start value for each of segment.count components of `difference`:
// ease in before m = n / 2, mirrored ease out from there, in single precision. A segment of
// no length (n <= 0) has arrived: the offset is the whole difference. `offset` may be
// `difference`.
void easeSegment(const Segment& segment, const float* difference, float* offset);

}  // namespace kovra::chain

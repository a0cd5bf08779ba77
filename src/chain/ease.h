// The ease kernel: the offset from a segment's start value at a frame of the segment, on
// an ease-in/ease-out power curve. Shared by the keyframe PSR interpolation and the
// shape-key interpolation.
#pragma once

#include <cstdint>

namespace kovra::chain {

// offset[c] for every component c of `difference` (4 components when componentFlag is 1,
// otherwise 3), the segment being n frames long and h frames under way. In single
// precision, with half = D * 0.5f, step = D / (float)n and m = n / 2 (truncating):
//   h < m:   pow((float)h * step / half, k) * half                     (ease in)
//   h >= m:  D - pow((float)t * step / half, k) * half, t = (m + odd) - h + m  (ease out)
// where a pow term is 0 when half is exactly 0 (so a component with no difference stays
// put), and pow is math::powerBySquaring (integer power by squaring on |k|, inverted for
// k < 0; k = 0 gives 1, so every frame sits halfway). `odd` is n's parity: only its low
// bit counts. Integer steps wrap like the host's ints. n = 0 gives non-finite offsets
// except where half is 0. `offset` may be `difference`.
void easeSegment(const float* difference, int32_t h, int32_t n, int32_t odd, uint8_t componentFlag, int32_t k,
                 float* offset);

}  // namespace kovra::chain

/*
 * Pulls shape-key points near a brush object back towards the reference key. A vertex inside the
 * radius whose offset from its reference point is longer than the distance from the brush to that
 * point is shortened along the same offset, in place.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/accessors.h"
#include "math/vector_ops.h"
#include "shapekey/shapekey_internal.h"

namespace kovra::shapekey {
void applyObjectBrush(const Object* brush, int32_t keyIndex, float radius, const Object* target) {
  KeyBlock* block = host::keyBlock(target, keyIndex);
  if (block == nullptr || target->type != OB_MESH) return;
  // The shape key's positions are limited against the basis they were shaped from.
  const KeyBlock* reference = host::keyBlock(target, host::kReferenceKey);
  if (reference == nullptr || block->data == nullptr || reference->data == nullptr) return;

  float matrix[4][4];
  std::memcpy(matrix, target->obmat, sizeof matrix);
  float brushLocation[3];
  std::memcpy(brushLocation, brush->loc, sizeof brushLocation);
  const host::PositionView basis = host::keyPositions(reference);
  // Bounded by the basis as well, since the loop reads basis.row(i) for each shaped row.
  const host::Positions<float> shaped =
      host::keyPositions(block).prefix(std::min<int64_t>(host::vertexCount(target), basis.size()));

  for (int64_t i = 0; i < shaped.size(); ++i) {
    const float* r = basis.row(i);
    float* p = shaped.row(i);
    float worldReference[3], worldPoint[3];
    math::transformByMatrix(matrix, r, true, worldReference);
    math::transformByMatrix(matrix, p, true, worldPoint);
    // A point exactly at the radius is skipped, and so is one whose distance is NaN.
    if (!(radius > math::distance3(worldPoint, brushLocation))) continue;

    float displacement[3];
    math::subtract3(p, r, displacement);
    const float moved = math::distance3(p, r);
    const float limit = math::distance3(brushLocation, worldReference);
    if (!(moved > limit)) continue;
    // moved exceeds a limit that is not negative, so it cannot be zero here. With moved 4 and
    // limit 1, k is 0.25 and a displacement of (4, 0, 0) becomes (1, 0, 0).
    const float k = limit / moved;
    for (int j = 0; j < 3; ++j) p[j] = r[j] + k * displacement[j];
  }
}

}  // namespace kovra::shapekey

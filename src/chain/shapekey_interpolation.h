// Morphing a mesh or curve object's first shape key between two recorded point sets, with
// the ease kernel of the keyframe interpolation.
#pragma once

#include <cstdint>

#include "kovra/records.h"

namespace kovra::chain {

// Eases every point from its start to its end position at `frame` of the segment of n
// frames that starts at `segmentStart`, and writes it into the second key block of
// `object` (ΔΔShapeKey插值 in kovra/chain.h for the whole contract). The point sets are the
// collections `startName` and `endName` of the object's "SHAPEKEY"."MESH" (mesh) or
// "SHAPEKEY"."CURVE" (curve) group. Only the points that both sets and the key block hold
// are written.
void interpolateShapeKey(int32_t pointCount, int32_t frame, int32_t n, int32_t segmentStart, int32_t k, bool hold,
                         const wchar_t* startName, const wchar_t* endName, const Object* object);

}  // namespace kovra::chain

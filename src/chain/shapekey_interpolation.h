// Morphing a mesh or curve object's first shape key between two recorded point sets, with
// the ease kernel of the keyframe interpolation.
#pragma once

#include <cstdint>

#include "chain/ease.h"
#include "kovra/records.h"

namespace kovra::chain {

// Eases every point from its start to its end position over `segment` (three components)
// and writes it into the second key block of `object` (ΔΔShapeKey插值 in kovra/chain.h).
void interpolateShapeKey(int32_t pointCount, const Segment& segment, bool hold, const wchar_t* startName,
                         const wchar_t* endName, const Object* object);

}  // namespace kovra::chain

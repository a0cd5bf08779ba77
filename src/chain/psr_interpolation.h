// Easing an object between two keys of a chain and writing the result into the object:
// Object.loc / rot / size and the matching part of Object.obmat (through the parent's
// matrix when there is one), then the world matrices of its registered descendants.
//
// Matrices are f44 row by row: rows 0 to 2 the axes, row 3 the translation; points are
// transformed from the left and products are formed in storage order.
#pragma once

#include <cstdint>

#include "chain/ease.h"
#include "hierarchy/registry.h"
#include "kovra/records.h"

namespace kovra::chain {

// Where cache mode reads the curve cache: the cache node, the object's index in the chain
// and the key node's "ip从开始第几个节点". Nothing of it is read unless `enabled`.
struct CurveCacheSlot {
  const bNode* node;
  int32_t objectIndex;
  int32_t nodeIndex;
  bool enabled;
};

// R(e) of an euler triple (Δ赋值PSR in kovra/chain.h states it).
void eulerMatrix(const float* euler, float out[3][3]);

// The descendants' update after an assignment (Δ赋值PSR in kovra/chain.h). The nested
// records are finite copies (the registry cuts looping parent links), so the walk ends on
// any registry.
void applyToChildren(const Object* parent, const hierarchy::ChildList& children);

// Writes `value` into the part of `object` that `mode` selects, then updates the registered
// descendants (Δ赋值PSR in kovra/chain.h).
void assignPSR(Object* object, const CurveCacheSlot& cache, int32_t h, float* value, const char* mode);

// The eased value of `segment` (ΔΔPSR插值 in kovra/chain.h), written into the object by
// assignPSR and into `result` (segment.count floats).
void interpolatePSR(Object* object, const CurveCacheSlot& cache, const Segment& segment, bool hold, const float* start,
                    const float* end, const char* mode, float* result);

// Location and rotation eased together (ΔΔPSR插值3 in kovra/chain.h); three components.
void interpolateLocationRotation(Object* object, const Segment& segment, const float* locationStart,
                                 const float* locationEnd, const float* rotationStart, const float* rotationEnd,
                                 bNodeSocket* locationSocket, bNodeSocket* rotationSocket,
                                 bNodeSocket* rotationSocket2);

}  // namespace kovra::chain

// The chain tables: what the last count of a chain (countChainKeys) collected from its start
// node and its walked key nodes. Process-wide, created empty at load, cleared and refilled
// by each count that finds a start node, read by the curve fit and the interpolation. They
// describe the last chain counted until the next count.
//
// Shapes, with K the number of walked key nodes:
//   gChainLoc[i], gChainEuler[i]  for object index i (0 .. object count - 1): the location
//                                 and euler keys of the start node and of each walked key
//                                 node that has a key for i, in walk order. Both lists of
//                                 an index always have the same length; an index whose start
//                                 node has no key has empty lists; an index at or past
//                                 size() has no entry at all.
//   gChainNodeTime                K node times ("ip节点时间"), in walk order.
//   gChainStartTime               K clock values: 1 for the first key node, then the running
//                                 sum of node times.
// Only x, y, z of the keys are set.
//
// The readers are internal: the test suite, linked with the library's objects, inspects
// what a count collected through them; the companion module never uses them.
#pragma once

#include <cstdint>
#include <vector>

#include "kovra/values.h"

namespace kovra::chain {

// ---- reading ----------------------------------------------------------------------------
const std::vector<Vv>& chainLoc();    // gChainLoc
const std::vector<Vv>& chainEuler();  // gChainEuler
const Vi& chainNodeTime();            // gChainNodeTime
const Vi& chainStartTime();           // gChainStartTime

// ---- filling (the chain count only) -----------------------------------------------------

// Releases everything, then gives gChainLoc and gChainEuler one empty list per object
// index (none for a count of 0 or less, which never throws). Throws std::bad_alloc, the
// tables unchanged, when the lists cannot be had.
void resetChainTables(int32_t objectCount);
// Appends one key to both lists of `object` (0 .. object count - 1).
void appendKey(int32_t object, const float location[3], const float euler[3]);
// Appends a walked key node's node time and start clock.
void appendNodeSpan(int32_t nodeTime, int32_t startTime);

}  // namespace kovra::chain

// The curve tables: the sampled paths of the last curve computed for each object index
// (computeChainCurve). Process-wide, created empty at load, never cleared; each curve
// computation replaces the entry of its object index, and entries of other indices stay.
//
// Shapes, for object index i at or below the largest index computed so far:
//   gChainLocCurve[i]    point count + 1 entries: the samples of the location path through
//                        gChainLoc[i] (by position; entries no sample reached keep what they
//                        held, zero when new), then the last location key.
//   gChainEulerCurve[i]  the same for gChainEuler[i].
// An index never computed and below the largest one has empty lists. Only x, y, z are set.
//
// The readers are internal: the test suite, linked with the library's objects, inspects
// what a computation kept through them; the companion module never uses them.
#pragma once

#include <cstddef>
#include <vector>

#include "kovra/values.h"

namespace kovra::chain {

// ---- reading ----------------------------------------------------------------------------
const std::vector<Vv>& chainLocCurve();    // gChainLocCurve
const std::vector<Vv>& chainEulerCurve();  // gChainEulerCurve

// ---- filling (the curve computation only) -----------------------------------------------

// Gives both tables an entry for `object` (new entries are empty lists), then sizes both
// lists of that entry to `pointCount` entries: added entries are zero vectors, kept ones
// keep their values. May throw std::bad_alloc.
void prepareCurveEntry(size_t object, size_t pointCount);
Vv& locCurve(size_t object);    // an entry prepared before
Vv& eulerCurve(size_t object);  // an entry prepared before

}  // namespace kovra::chain

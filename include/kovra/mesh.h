// Mesh analysis: geometry over a mesh's arrays or over caller-supplied point lists.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kovra/api.h"
#include "kovra/values.h"

// ==== Nearest search and point in polygon ===============================================
//
// Point lists are kovra::Vv; only x, y and z of each element are read, and an element's
// index is its position in the list. Shared rules of the searches:
// - tolerance box: candidate k passes for point p when |k.x - p.x| <= t, |k.y - p.y| <= t
//   and |k.z - p.z| <= t, each difference in single precision (a NaN fails);
// - distance: sqrt((dx*dx + dy*dy) + dz*dz) in single precision; an exact 0 counts as
//   0.00001, so a coincident candidate is found and no distance is ever 0.
// None of these exports reads a host record or keeps state between calls.

KOVRA_BEGIN_DECL

/// The candidate nearest to one point inside the tolerance box.
/// Inputs: point, 3 floats (not null); candidates, any length; tolerance, 1 float (not null).
/// Result: the index of the nearest candidate in the box; among equal distances the first
/// in the list wins. -1 for an empty list, no candidate in the box, or only candidates at a
/// distance of 1 000 000 or more.
KOVRA_API int32_t iΔΔ这点寻找最近距离ξLIB(const float* point, const kovra::Vv& candidates,
                                           const float* tolerance) KOVRA_NOEXCEPT;

/// For every query point, `*count` (N) near candidates: first from the tolerance box, then
/// filled up from the other candidates without a tolerance.
/// Inputs: count, tolerance: 1 int32 / 1 float (not null). world: when true each query point
/// is carried to world space by toWorldA and each candidate by toWorldB (4 by 4 floats, row 3
/// the translation; p' = x*m[0] + y*m[1] + z*m[2] + m[3], summed left to right); when false
/// both matrices are ignored and may be null. queries, candidates: any length.
/// Outputs: result is resized to queries.size() entries of exactly N candidate indices each
/// (-1 where no candidate could be placed). The entries are in slot order, not sorted by
/// distance: slots fill in list order, and a nearer candidate replaces the farthest slot
/// (the last one of several equally far). With at least N candidates in the box the entry
/// holds the N nearest of them (tracked below a bound of 1 000 000 that the farthest slot
/// resets); otherwise every candidate in the box, then the nearest of the others; with fewer
/// than N candidates in all the trailing slots stay -1.
/// Result: the number of query points processed (0 for an empty query list, which empties
/// result). N <= 0 gives an empty entry per query point. Should memory run out, the result
/// is the number of entries completed before it.
KOVRA_API int32_t ΔΔ寻找最近距离几个元素LIB(const int32_t* count, const float* tolerance, bool world,
                                           const float* toWorldA, const float* toWorldB,
                                           const kovra::Vv& queries, const kovra::Vv& candidates,
                                           std::vector<kovra::Vi>& result) KOVRA_NOEXCEPT;

/// Normalised inverse-distance weights keyed by candidate index.
/// Inputs: distances, n floats; indices, the candidate index of each distance.
/// Outputs: weights[indices[i]] = w(i) / T for i < n in order (a repeated key keeps its last
/// write; keys not listed keep their entries; the map is not cleared), with S the sum of the
/// distances in order, w(i) = 1 / (distances[i] / S) and T the sum of the w(i) in order.
/// When some distances are exactly 0 those candidates coincide with the point: they share
/// the weight equally (1 / their number each) and every other listed key gets 0.
/// n is the smaller of the two list lengths; empty lists leave the map unchanged.
KOVRA_API void ΔΔ计算最近距离几个权重LIB(const kovra::Vf& distances, const kovra::Vi& indices,
                                         std::map<int32_t, float>& weights) KOVRA_NOEXCEPT;

/// Whether a point lies inside a planar polygon given by its corners in order (closed
/// implicitly). The plane is chosen from the corners' bounding box: (y, z) when its x extent
/// is below `flatness`, else (x, z) when its y extent is, else (x, y). The point must lie in
/// the box on the plane's two axes (bounds inclusive; the third coordinate is never looked
/// at); with fullTest false that alone decides, otherwise an even-odd crossing test in the
/// plane follows. Boundary rules of the crossing test: a ray runs from the point toward
/// increasing b ((y,z): z, (x,z): z, (x,y): x), edges are half-open in the other axis a, so
/// an edge parallel to the ray never counts, and a point exactly on an edge or corner is
/// inside on the edges facing decreasing b and outside on those facing increasing b (in the
/// (x, y) plane the unit square owns its left and bottom edges without their far corners
/// (0, 1) and (1, 0), and nothing of its right and top edges).
/// Degenerate polygons: an empty one contains nothing; with fullTest, fewer than 3 corners
/// give false, and a zero-area polygon pairs every crossing, so false except for points on
/// its own line, where rounding decides.
/// Inputs: point, 3 floats (not null); polygon, any length.
KOVRA_API bool bΔΔ是在多边形内LIB(const float* point, const kovra::Vv& polygon, float flatness,
                                   bool fullTest) KOVRA_NOEXCEPT;

KOVRA_END_DECL

// ==== End of nearest search and point in polygon ========================================

// The chain curve: a uniform cubic B-spline through an object's keys, sampled per frame,
// kept in the curve tables (chain/curve_tables.h) and stored in the chain's curve cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kovra/records.h"
#include "kovra/values.h"

namespace kovra::chain {

// Fits the spline through the first `pointCount` points and writes samples by position
// into out, at most `sampleLimit` and never past out's end (kovra/chain.h, ΔΔB3Line).
// A null list counts as an empty one.
void sampleBSpline(int32_t pointCount, int32_t sampleLimit, const Vv* points, const Vi* segmentSamples, Vv* out);

// The control points of the spline through points[0 .. pointCount - 1], pointCount >= 2
// (coordinate c of point j at 3j + c), by the elimination on the non-zero coefficients
// (none when it gives up) or, with `full`, by the full one. For the tests. Throws
// std::bad_alloc.
std::vector<float> splineControls(const v* points, size_t pointCount, bool full);

// The largest node time (the first maximum, compared as floats from -1.0e8) times
// keyCount - 1, limited to the 32-bit range; 0 for no node times.
int32_t curveSampleLimit(const Vi& nodeTimes, int32_t keyCount);

// The curve of one object index of the chain tables into the curve tables, the caller's
// arrays and the cache node (kovra/chain.h, ΔΔ计算本链节点曲线loc).
void computeChainCurve(bNode* node, const Object* object, int32_t objectIndex, int32_t pointCount,
                       float* keyLocations, float* curveLocations, float* keyRotations, float* curveRotations);

// The point at t between the midpoint of a and b and the midpoint of c and d (2D).
void positionBetweenNodes(const float* a, const float* b, const float* c, const float* d, float t, float* out);

}  // namespace kovra::chain

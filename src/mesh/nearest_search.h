// Nearest-candidate searches over point lists, the nearest face of each line point, and the
// inverse-distance weights (contracts: kovra/mesh.h).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kovra/records.h"
#include "kovra/values.h"

namespace kovra::mesh {

// Index of the nearest candidate inside the tolerance box around `point`, or -1.
int32_t nearestIndex(const float* point, const Vv& candidates, float tolerance);

// `count` near candidates per query point, in slot order; returns the entries completed.
int32_t nearestSeveral(int32_t count, float tolerance, bool world, const float* toWorldA, const float* toWorldB,
                       const Vv& queries, const Vv& candidates, std::vector<Vi>& result);

// Starting distance of the nearest-face search: a face at this distance or farther is
// never taken.
inline constexpr float kNoFaceDistance = 1000000.0f;

// The nearest face of each of `count` points into faces[]; true once a point found none
// (GetShortestFacesF).
bool nearestFaces(const Object* object, const float* points, int32_t count, float tolerance, int32_t* faces);

// Normalised inverse-distance weights written into `weights` by candidate index.
void inverseDistanceWeights(const Vf& distances, const Vi& indices, std::map<int32_t, float>& weights);

}  // namespace kovra::mesh

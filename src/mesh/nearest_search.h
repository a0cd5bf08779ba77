// Nearest-candidate searches over point lists and the inverse-distance weights.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kovra/values.h"

namespace kovra::mesh {

// Index of the nearest candidate inside the tolerance box around `point`, or -1.
int32_t nearestIndex(const float* point, const Vv& candidates, float tolerance);

// `count` near candidates per query point, in slot order; returns the entries completed.
int32_t nearestSeveral(int32_t count, float tolerance, bool world, const float* toWorldA, const float* toWorldB,
                       const Vv& queries, const Vv& candidates, std::vector<Vi>& result);

// Normalised inverse-distance weights written into `weights` by candidate index.
void inverseDistanceWeights(const Vf& distances, const Vi& indices, std::map<int32_t, float>& weights);

}  // namespace kovra::mesh

// Exported names of the mesh analysis; each forwards to kovra::mesh.
#include "kovra/mesh.h"

using namespace kovra;

// ==== Nearest search and point in polygon ===============================================

#include "mesh/nearest_search.h"
#include "mesh/point_in_polygon.h"

int32_t iΔΔ这点寻找最近距离ξLIB(const float* point, const Vv& candidates, const float* tolerance) noexcept {
  return mesh::nearestIndex(point, candidates, *tolerance);
}
int32_t ΔΔ寻找最近距离几个元素LIB(const int32_t* count, const float* tolerance, bool world, const float* toWorldA,
                                 const float* toWorldB, const Vv& queries, const Vv& candidates,
                                 std::vector<Vi>& result) noexcept {
  return mesh::nearestSeveral(*count, *tolerance, world, toWorldA, toWorldB, queries, candidates, result);
}
void ΔΔ计算最近距离几个权重LIB(const Vf& distances, const Vi& indices, std::map<int32_t, float>& weights) noexcept {
  mesh::inverseDistanceWeights(distances, indices, weights);
}
bool bΔΔ是在多边形内LIB(const float* point, const Vv& polygon, float flatness, bool fullTest) noexcept {
  return mesh::pointInPolygon(point, polygon, flatness, fullTest);
}

// ==== End of nearest search and point in polygon ========================================

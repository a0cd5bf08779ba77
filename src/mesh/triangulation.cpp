// Fan triangulation into the process-wide triangle corner list, and the two triangle lists.
#include <algorithm>

#include "host/accessors.h"
#include "mesh/face_geometry.h"
#include "mesh/triangle_lists.h"

namespace kovra::mesh {
namespace {

// Process-wide: created empty at load, freed at unload. Triangles are stored flat (three
// indices each) so a rebuild allocates nothing per triangle.
std::vector<Triangle> gTriangleCorners;
const Vv gTriangleCentres;

// Corners of a face as the fan sees them: 0 for a negative loop range.
int32_t fanCorners(const MPoly& poly) { return poly.loopstart < 0 || poly.totloop < 0 ? 0 : poly.totloop; }

}  // namespace

const std::vector<Triangle>& triangleCorners() { return gTriangleCorners; }
const Vv& triangleCentres() { return gTriangleCentres; }

int32_t rebuildTriangleCorners(const Object* object) {
  gTriangleCorners.clear();
  const Mesh* mesh = host::meshOf(object);
  const int32_t faceCount = std::max<int32_t>(0, mesh->totpoly);
  // Every face gives max(k - 2, 1) triangles: reserve them all at once.
  size_t total = 0;
  for (int32_t f = 0; f < faceCount; ++f) total += static_cast<size_t>(std::max(fanCorners(mesh->mpoly[f]) - 2, 1));
  try {
    gTriangleCorners.reserve(total);
  } catch (...) {
    return 0;
  }
  for (int32_t f = 0; f < faceCount; ++f) {
    const MPoly& poly = mesh->mpoly[f];
    const int32_t k = fanCorners(poly);
    const MLoop* w = faceLoops(mesh->mloop, poly);
    Triangle first{{0, 0, 0}};
    for (int32_t j = 0; j < std::min(k, 3); ++j) first.corner[j] = static_cast<int32_t>(w[j].v);
    gTriangleCorners.push_back(first);
    for (int32_t j = 3; j < k; ++j)
      gTriangleCorners.push_back(
          Triangle{{first.corner[0], static_cast<int32_t>(w[j - 1].v), static_cast<int32_t>(w[j].v)}});
  }
  return static_cast<int32_t>(gTriangleCorners.size());
}

std::vector<Vi> triangleCornersCopy() {
  try {
    std::vector<Vi> copy;
    copy.reserve(gTriangleCorners.size());
    for (const Triangle& t : gTriangleCorners) copy.emplace_back(t.corner, t.corner + 3);
    return copy;
  } catch (...) {
    return {};
  }
}

Vv triangleCentresCopy() {
  try {
    return gTriangleCentres;
  } catch (...) {
    return {};
  }
}

}  // namespace kovra::mesh

// Fan triangulation into the process-wide triangle corner list, and the two triangle lists.
#include <algorithm>
#include <climits>
#include <memory>
#include <new>

#include "host/accessors.h"
#include "mesh/face_geometry.h"
#include "mesh/triangle_lists.h"

namespace kovra::mesh {
namespace {

// Process-wide: created empty at load, freed at unload. Triangles are stored flat (three
// indices each) in a buffer that keeps its capacity between rebuilds, so a rebuild of a
// mesh no larger than an earlier one allocates nothing and writes each triangle once.
struct TriangleStore {
  std::unique_ptr<Triangle[]> data;
  size_t size = 0;
  size_t capacity = 0;
};
TriangleStore gTriangleCorners;
const Vv gTriangleCentres;

// Room for `count` triangles (earlier content is dropped); false should memory run out.
bool reserveTriangles(size_t count) {
  gTriangleCorners.size = 0;
  if (count <= gTriangleCorners.capacity) return true;
  gTriangleCorners.data.reset(new (std::nothrow) Triangle[count]);
  gTriangleCorners.capacity = gTriangleCorners.data ? count : 0;
  return gTriangleCorners.data != nullptr;
}

}  // namespace

TriangleList triangleCorners() { return {gTriangleCorners.data.get(), gTriangleCorners.size}; }

int32_t rebuildTriangleCorners(const Object* object) {
  const host::FaceView faces = host::facesOf(host::meshOf(object));
  // A face of k corners gives max(k - 2, 1) triangles; one whose loop range lies outside
  // the loops has no corners and gives one triangle of zeros.
  size_t total = 0;
  for (int32_t f = 0; f < faces.count; ++f) total += static_cast<size_t>(std::max(faces.corners(f).count - 2, 1));
  if (total > static_cast<size_t>(INT32_MAX) || !reserveTriangles(total)) {
    gTriangleCorners.size = 0;
    return 0;
  }
  Triangle* out = gTriangleCorners.data.get();
  for (int32_t f = 0; f < faces.count; ++f) {
    const FaceCorners corners = faces.corners(f);
    const MLoop* w = corners.loops;
    const int32_t k = corners.count;
    if (k < 3) {
      Triangle first{{0, 0, 0}};
      for (int32_t j = 0; j < k; ++j) first.corner[j] = static_cast<int32_t>(w[j].v);
      *out++ = first;
      continue;
    }
    const int32_t w0 = static_cast<int32_t>(w[0].v);
    for (int32_t j = 2; j < k; ++j) *out++ = Triangle{{w0, static_cast<int32_t>(w[j - 1].v), static_cast<int32_t>(w[j].v)}};
  }
  gTriangleCorners.size = total;
  return static_cast<int32_t>(total);
}

std::vector<Vi> triangleCornersCopy() {
  try {
    std::vector<Vi> copy;
    copy.reserve(gTriangleCorners.size);
    for (const Triangle& t : triangleCorners()) copy.emplace_back(t.corner, t.corner + 3);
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

// Fan triangulation into the process-wide triangle corner list, and the two triangle lists.
#include <algorithm>
#include <climits>
#include <cstdint>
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
  gTriangleCorners.data.reset(new (std::nothrow) Triangle[count]);
  gTriangleCorners.capacity = gTriangleCorners.data ? count : 0;
  return gTriangleCorners.data != nullptr;
}

// The fan of every face into out[0 ..]: a face of k >= 3 corners gives (w0, w(j-1), wj) for
// j = 2 .. k-1; one of fewer corners (also one whose loop range lies outside the loops)
// gives one triangle of its corners and zeros. Returns the number of triangles, or
// kNoRoom as soon as `room` triangles would not hold them.
constexpr size_t kNoRoom = SIZE_MAX;

size_t writeFan(const host::FaceView& faces, Triangle* out, size_t room) {
  Triangle* const first = out;
  for (int32_t f = 0; f < faces.count; ++f) {
    const FaceCorners corners = faces.corners(f);
    const MLoop* w = corners.loops;
    const int32_t k = corners.count;
    const size_t need = static_cast<size_t>(std::max(k - 2, 1));
    if (need > room) return kNoRoom;
    room -= need;
    if (k < 3) {
      Triangle t{{0, 0, 0}};
      for (int32_t j = 0; j < k; ++j) t.corner[j] = static_cast<int32_t>(w[j].v);
      *out++ = t;
      continue;
    }
    const int32_t w0 = static_cast<int32_t>(w[0].v);
    for (int32_t j = 2; j < k; ++j) *out++ = Triangle{{w0, static_cast<int32_t>(w[j - 1].v), static_cast<int32_t>(w[j].v)}};
  }
  return static_cast<size_t>(out - first);
}

}  // namespace

TriangleList triangleCorners() { return {gTriangleCorners.data.get(), gTriangleCorners.size}; }

int32_t rebuildTriangleCorners(const Object* object) {
  const host::FaceView faces = host::facesOf(host::meshOf(object));
  // The buffer kept from an earlier rebuild usually holds the fan already: one pass. Only
  // when it does not are the triangles counted and the buffer grown to that.
  size_t written = writeFan(faces, gTriangleCorners.data.get(), gTriangleCorners.capacity);
  if (written == kNoRoom) {
    size_t total = 0;
    for (int32_t f = 0; f < faces.count; ++f) total += static_cast<size_t>(std::max(faces.corners(f).count - 2, 1));
    written = total <= static_cast<size_t>(INT32_MAX) && reserveTriangles(total)
                  ? writeFan(faces, gTriangleCorners.data.get(), gTriangleCorners.capacity)
                  : 0;
  }
  gTriangleCorners.size = written;
  return static_cast<int32_t>(written);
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

// Face centres and normals: of one face from the mesh arrays, of a point list, and of every
// face or triangle of a mesh object in one pass over its arrays.
#include "mesh/face_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

#include "host/accessors.h"
#include "math/vector_ops.h"
#include "mesh/triangle_lists.h"
#include "text/console.h"

namespace kovra::mesh {
namespace {

constexpr float kNeutralNormal[3] = {0.0f, 0.0f, 1.0f};

// Gives an unreadable or cornerless face a full record, so record k of the output still belongs to
// face k.
void setNeutral(float* centre, float* normal) {
  math::zero3(centre);
  std::copy(kNeutralNormal, kNeutralNormal + 3, normal);
}

// Gathers the positions of `count` corners; false when one lies outside the source.
bool cornerPositions(const PositionSource& source, const MLoop* loops, int32_t count, const float** out) {
  // Stores pointers into the source, not copies, so they last only as long as its arrays. The
  // caller provides room for count entries.
  for (int32_t i = 0; i < count; ++i) {
    out[i] = source.at(loops[i].v);
    if (out[i] == nullptr) return false;
  }
  return true;
}

// Corner positions summed per component in order, starting from 0, each divided by
// (float)count; count > 0.
void meanOf(const float* const* points, int32_t count, float* out) {
  float sum[3] = {0.0f, 0.0f, 0.0f};
  for (int32_t i = 0; i < count; ++i) math::add3(sum, points[i], sum);
  const float n = static_cast<float>(count);
  for (int c = 0; c < 3; ++c) out[c] = sum[c] / n;
}

// (a - b) x (c - d).
void crossOfDifferences(const float* a, const float* b, const float* c, const float* d, float* out) {
  float u[3], w[3];
  math::subtract3(a, b, u);
  math::subtract3(c, d, w);
  math::cross(u, w, out);
}

// Newell's sum over the corners, the previous corner starting at the last one; false
// (and nothing summed) when a corner lies outside the source.
bool newellSum(const PositionSource& source, const MLoop* corners, int32_t count, float* out) {
  for (int32_t i = 0; i < count; ++i)
    if (source.at(corners[i].v) == nullptr) return false;
  math::zero3(out);
  // Starting at the last corner closes the outline, so the edge back to corner 0 is counted. This
  // needs count > 0; faceNormal calls it only above four.
  const float* prev = source.at(corners[count - 1].v);
  for (int32_t i = 0; i < count; ++i) {
    const float* c = source.at(corners[i].v);
    // Each component is twice the area projected along that axis, so corners that are not quite
    // flat still average out. A counter-clockwise unit square in the xy plane sums to (0, 0, 2).
    out[0] += (prev[1] - c[1]) * (prev[2] + c[2]);
    out[1] += (prev[2] - c[2]) * (prev[0] + c[0]);
    out[2] += (prev[0] - c[0]) * (prev[1] + c[1]);
    prev = c;
  }
  return true;
}

// Centre and normal of one corner list of at most kMaxCollectedCorners vertex indices,
// written to centre[0..2] and normal[0..2].
template <typename VertexOf>
void cornerListGeometry(const PositionSource& source, int32_t count, VertexOf vertexOf, float* centre,
                        float* normal) {
  // The array has a fixed size, so callers must cut count to kMaxCollectedCorners before the call.
  const float* p[kMaxCollectedCorners];
  for (int32_t i = 0; i < count; ++i) {
    p[i] = source.at(vertexOf(i));
    if (p[i] == nullptr) return setNeutral(centre, normal);
  }
  if (count == 0) return setNeutral(centre, normal);
  // Only the corners handed in count: for a face of seven, this is the mean of the first five and
  // can differ from faceCentre, which uses all seven.
  meanOf(p, count, centre);
  pointListNormal(p, count, normal);
}

PositionSource meshPositions(const Object* object, const Mesh* mesh, int32_t keyIndex) {
  PositionSource source{mesh->mvert, nullptr, std::max<int64_t>(0, mesh->totvert)};
  if (keyIndex == host::kNoKey) return source;
  if (const KeyBlock* block = host::keyBlock(object, keyIndex)) {
    source.keyData = block->data;
    // The smaller count wins, so neither the vertex range nor the key data is overrun. With 100
    // vertices and 80 key elements, faces using vertices 80 to 99 get the neutral result.
    source.count = std::min<int64_t>(source.count, std::max<int32_t>(0, block->totelem));
  }
  return source;
}

void printListSize() { console::print("V面序Vi面点ξ.size()=%d  \n", 0); }

}  // namespace

bool readableFaceCentre(const PositionSource& source, const MLoop* loops, const MPoly& poly, float* out) {
  const MLoop* corners = faceLoops(loops, poly);
  // The zero test also protects the division by the corner count below.
  if (corners == nullptr || poly.totloop == 0) return false;
  float sum[3] = {0.0f, 0.0f, 0.0f};
  for (int32_t i = 0; i < poly.totloop; ++i) {
    const float* c = source.at(corners[i].v);
    if (c == nullptr) return false;
    math::add3(sum, c, sum);
  }
  const float n = static_cast<float>(poly.totloop);
  for (int c = 0; c < 3; ++c) out[c] = sum[c] / n;
  return true;
}

// A zero result may also be a real centre at the origin. Code that must tell the two apart calls
// readableFaceCentre, as the nearest-face search does.
v faceCentre(const PositionSource& source, const MLoop* loops, const MPoly& poly) {
  v centre;
  if (!readableFaceCentre(source, loops, poly, centre.data())) math::zero3(centre.data());
  return centre;
}

void faceNormal(const PositionSource& source, const MLoop* loops, const MPoly& poly, float* out) {
  const MLoop* corners = faceLoops(loops, poly);
  const int32_t count = corners != nullptr ? poly.totloop : 0;
  const float* p[4];
  if (count == 3 || count == 4) {
    if (!cornerPositions(source, corners, count, p)) return math::copyFloats(kNeutralNormal, out, 3);
    float n[3];
    // A quad uses its diagonals, so all four corners affect the normal. The unit square gives
    // (-1,-1,0) x (1,-1,0) = (0,0,2), the same facing as the triangle formula.
    if (count == 4)
      crossOfDifferences(p[0], p[2], p[1], p[3], n);
    else
      crossOfDifferences(p[0], p[1], p[1], p[2], n);
    math::normalizeGuarded(n, out);
    return;
  }
  if (count > 4) {
    float n[3];
    if (!newellSum(source, corners, count, n)) return math::copyFloats(kNeutralNormal, out, 3);
    // Corners whose sum cancels out have no direction, so the neutral normal replaces the result.
    // The triangle and quad branch above keeps whatever normalizeGuarded wrote.
    if (math::normalizeGuarded(n, out) == 0.0f) math::copyFloats(kNeutralNormal, out, 3);
    return;
  }
  math::copyFloats(kNeutralNormal, out, 3);
}

// Corners past the fourth have no effect, unlike in faceNormal, so the two can disagree on a bent
// face of five corners.
void pointListNormal(const float* const* p, int32_t count, float* out) {
  if (count < 3) return math::copyFloats(kNeutralNormal, out, 3);
  float n[3];
  if (count == 3)
    crossOfDifferences(p[0], p[1], p[1], p[2], n);
  else
    crossOfDifferences(p[0], p[2], p[1], p[3], n);
  // No guard: a zero-length cross product gives 0 * inf = NaN.
  const float inverse = 1.0f / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  math::scale(inverse, n, out, 3);
}

v pointListNormal(const Vv& points) {
  const float* p[4];
  // Capping at four keeps p within bounds without changing the answer, since the overload treats
  // every count from four up alike.
  const int32_t count = static_cast<int32_t>(std::min<size_t>(points.size(), 4));
  for (int32_t i = 0; i < count; ++i) p[i] = points[static_cast<size_t>(i)].data();
  v normal;
  pointListNormal(p, count, normal.data());
  return normal;
}

void collectFaceCorners(const Object* object, std::vector<Vi>& faces) {
  const Mesh* mesh = host::meshOf(object);
  const int32_t faceCount = std::max<int32_t>(0, mesh->totpoly);
  try {
    faces.resize(static_cast<size_t>(faceCount));
    for (int32_t f = 0; f < faceCount; ++f) {
      const MPoly& poly = mesh->mpoly[f];
      const MLoop* corners = faceLoops(mesh->mloop, poly);
      // A face with a negative loop range gets an empty list rather than being skipped, so
      // faces[f] still matches mpoly[f].
      const int32_t k = corners != nullptr ? std::min(poly.totloop, kMaxCollectedCorners) : 0;
      Vi& entry = faces[static_cast<size_t>(f)];
      entry.resize(static_cast<size_t>(k));
      for (int32_t i = 0; i < k; ++i) entry[static_cast<size_t>(i)] = static_cast<int32_t>(corners[i].v);
    }
  } catch (...) {
    // Dropping everything keeps a half-filled list from passing for a complete one.
    faces.clear();
  }
}

void centresAndNormals(const Object* object, bool triangles, bool world, int32_t keyIndex, float* centres,
                       float* normals) {
  const Mesh* mesh = host::meshOf(object);
  const int32_t faceCount = std::max<int32_t>(0, mesh->totpoly);
  if (triangles) {
    // The list is reused whenever it has entries, without checking which object it was built from.
    // It must be built from this object before its indices are paired with this mesh's positions.
    if (triangleCorners().empty()) {
      printListSize();
      rebuildTriangleCorners(object);
    }
  } else {
    printListSize();
    console::narrow() << console::gbk("V面序Vi面点ξ= ") << faceCount << std::endl;
  }
  const PositionSource source = meshPositions(object, mesh, keyIndex);
  float matrix[4][4];
  if (world) std::copy(&object->obmat[0][0], &object->obmat[0][0] + 16, &matrix[0][0]);

  // Writes record k at floats 3k to 3k + 2, so k = 2 fills 6 to 8. The 64-bit k keeps that product
  // from overflowing on huge meshes. In world mode the centre is carried as a point and the normal
  // as a direction.
  auto emit = [&](int64_t k, const float* centre, const float* normal) {
    float* c = centres + 3 * k;
    float* n = normals + 3 * k;
    if (world) {
      math::transformByMatrix(matrix, centre, true, c);
      math::transformByMatrix(matrix, normal, false, n);
    } else {
      math::copyFloats(centre, c, 3);
      math::copyFloats(normal, n, 3);
    }
  };
  float centre[3], normal[3];
  if (triangles) {
    // This refers to the shared list itself, so nothing in the loop may rebuild it. If it is still
    // empty, neither output array is written.
    const std::vector<Triangle>& list = triangleCorners();
    for (size_t k = 0; k < list.size(); ++k) {
      const int32_t* corner = list[k].corner;
      cornerListGeometry(source, 3, [corner](int32_t i) { return static_cast<int64_t>(corner[i]); }, centre, normal);
      emit(static_cast<int64_t>(k), centre, normal);
    }
    return;
  }
  for (int32_t f = 0; f < faceCount; ++f) {
    const MPoly& poly = mesh->mpoly[f];
    const MLoop* corners = faceLoops(mesh->mloop, poly);
    // The cut keeps cornerListGeometry within its fixed array. A null corners pointer gives count
    // 0, so the lambda is never called on it and the face gets the neutral record.
    const int32_t count = corners != nullptr ? std::min(poly.totloop, kMaxCollectedCorners) : 0;
    cornerListGeometry(source, count, [corners](int32_t i) { return static_cast<int64_t>(corners[i].v); }, centre,
                       normal);
    emit(f, centre, normal);
  }
}

}  // namespace kovra::mesh

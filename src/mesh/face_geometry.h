// Face centres and normals over a mesh's own arrays, shared by the mesh exports.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "kovra/records.h"
#include "kovra/values.h"

namespace kovra::mesh {

// Faces of more corners are cut to this many in the face corner lists.
inline constexpr int32_t kMaxCollectedCorners = 5;

// The loops of one face, or null when its loop range is negative (the host never makes
// one; the loop array has no count to check a non-negative range against).
inline const MLoop* faceLoops(const MLoop* loops, const MPoly& poly) {
  if (poly.loopstart < 0 || poly.totloop < 0) return nullptr;
  return loops + poly.loopstart;
}

// Where positions come from: MVert.co (stride 20) or a key block's 3 floats per vertex,
// `count` positions either way.
struct PositionSource {
  const MVert* verts = nullptr;
  const float* keyData = nullptr;
  int64_t count = 0;

  // Position of vertex i, or null when i is outside the source.
  const float* at(int64_t i) const {
    if (i < 0 || i >= count) return nullptr;
    return keyData != nullptr ? keyData + 3 * i : verts[i].co;
  }
};

// A face's own vertex array: bounded by Mesh.totvert when the mesh is given, trusted
// without one.
inline PositionSource vertexArray(const Mesh* mesh, const MVert* verts) {
  return {verts, nullptr, mesh != nullptr ? mesh->totvert : std::numeric_limits<int64_t>::max()};
}

// Face centre: per-component sums in corner order divided by (float)totloop; (0, 0, 0) for
// a face without corners, a negative loop range or a corner outside `source`.
v faceCentre(const PositionSource& source, const MLoop* loops, const MPoly& poly);
// The same centre into out[0..2]; false (out unspecified) for a face faceCentre answers
// with (0, 0, 0) because it cannot be read.
bool readableFaceCentre(const PositionSource& source, const MLoop* loops, const MPoly& poly, float* out);

// Mesh face normal (triangle and quad by cross product, more corners by Newell's method,
// guarded normalisation); (0, 0, 1) for fewer than three corners or an unreadable face.
void faceNormal(const PositionSource& source, const MLoop* loops, const MPoly& poly, float* out);

// Point-list normal of `count` points: three by (p0 - p1) x (p1 - p2), four or more by the
// diagonals of the first four; unguarded normalisation. Fewer than three: (0, 0, 1).
void pointListNormal(const float* const* points, int32_t count, float* out);
v pointListNormal(const Vv& points);

// Face corner lists of every face, at most kMaxCollectedCorners each.
void collectFaceCorners(const Object* object, std::vector<Vi>& faces);

// Centres and normals of every face or triangle into N by 3 floats each.
void centresAndNormals(const Object* object, bool triangles, bool world, int32_t keyIndex, float* centres,
                       float* normals);

}  // namespace kovra::mesh

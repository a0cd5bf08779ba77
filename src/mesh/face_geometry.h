// Face centres and normals over a mesh's own arrays, shared by the mesh exports
// (contracts: kovra/mesh.h).
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "host/mesh_view.h"
#include "kovra/records.h"
#include "kovra/values.h"

namespace kovra::mesh {

using host::FaceCorners;
using host::PositionView;

// Faces of more corners are cut to this many in the face corner lists.
inline constexpr int32_t kMaxCollectedCorners = 5;

// A caller's vertex array: bounded by Mesh.totvert when the mesh is given, trusted
// without one.
inline PositionView vertexArray(const Mesh* mesh, const MVert* verts) {
  return host::vertexPositions(verts, mesh != nullptr ? mesh->totvert : std::numeric_limits<int64_t>::max());
}

// The corners of `poly` in a caller's loop array, bounded by Mesh.totloop when the mesh is
// given.
inline FaceCorners cornersOf(const Mesh* mesh, const MLoop* loops, const MPoly& poly) {
  return host::loopsOf(mesh, loops).corners(poly);
}

// The positions of the first `count` corners into out[0 .. count - 1]; false when one
// names a vertex outside `positions`.
bool cornerPositions(const PositionView& positions, const MLoop* loops, int32_t count, const float** out);

// Face centre: per-component sums in corner order from 0, each divided by (float)count,
// into out[0..2]; false (out unspecified) for a face without corners or with a corner
// outside `positions`.
bool readableFaceCentre(const PositionView& positions, const FaceCorners& corners, float* out);
// The box of the finite centres (all three components finite) among some written: per
// component the least and the greatest, as std::min(lo, c) and std::max(hi, c) applied in
// order give them, and how many there are.
struct FiniteBox {
  float lo[3] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                 std::numeric_limits<float>::infinity()};
  float hi[3] = {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                 -std::numeric_limits<float>::infinity()};
  int64_t count = 0;
};

// readableFaceCentre of faces first .. last - 1 of `faces` (0 <= first <= last <= faces.count)
// into out[3 (f - first) .. 3 (f - first) + 2], with NaN in all three components where it
// answers false: the same bits, many faces at a time. The finite ones are added to `box`.
void readableFaceCentres(const PositionView& positions, const host::FaceView& faces, int32_t first, int32_t last,
                         float* out, FiniteBox& box);
// The same centre, (0, 0, 0) where readableFaceCentre answers false.
v faceCentre(const PositionView& positions, const FaceCorners& corners);

// Mesh face normal (triangle and quad by cross product, more corners by Newell's method,
// guarded normalisation); (0, 0, 1) for fewer than three corners or an unreadable face.
void faceNormal(const PositionView& positions, const FaceCorners& corners, float* out);

// Point-list normal of `count` points: three by (p0 - p1) x (p1 - p2), four or more by the
// diagonals of the first four; unguarded normalisation. Fewer than three: (0, 0, 1).
void pointListNormal(const float* const* points, int32_t count, float* out);
v pointListNormal(const Vv& points);

// Face corner lists of every face, at most kMaxCollectedCorners each.
void collectFaceCorners(const Object* object, std::vector<Vi>& faces);

// How many lists the bulk pass below computes at once in blocks of equal faces: 16 where
// the processor has AVX-512 (triangles; quads 8), 8 where it has AVX2, else 4 (the same
// results either way). setBulkLanes lowers it (never
// above what the processor has), so tests can run the narrower path on any machine.
int bulkLanes();
void setBulkLanes(int lanes);

// Centres and normals of every face or triangle into N by 3 floats each.
void centresAndNormals(const Object* object, bool triangles, bool world, int32_t keyIndex, float* centres,
                       float* normals);

}  // namespace kovra::mesh

// Side directions along a line on a mesh surface: the side vector found from the face normal
// and the line's segments, and its orientation against the previous point's direction (the
// nearest face of each line point is in nearest_search.cpp).
#include "mesh/line_sides.h"

#include <algorithm>
#include <cmath>

#include "host/accessors.h"
#include "math/vector_ops.h"
#include "mesh/face_geometry.h"

namespace kovra::mesh {
namespace {

constexpr double kQuarterTurn = 1.5707963267948966;       // pi / 2
constexpr double kEighthTurn = 0.7853981633974483;        // pi / 4
constexpr double kThreeEighthsTurn = 2.356194490192345;   // 3 pi / 4

bool isZero(const float* a) { return a[0] == 0.0f && a[1] == 0.0f && a[2] == 0.0f; }

float squaredLength(const float* a) { return a[0] * a[0] + a[1] * a[1] + a[2] * a[2]; }

// Each component divided by the length (no reciprocal).
void divideByLength(const float* a, float* out) {
  const float length = std::sqrt(squaredLength(a));
  for (int c = 0; c < 3; ++c) out[c] = a[c] / length;
}

// Turns `side` (unit) to the side of `previous` (not zero) by the angle between them.
void turnToward(const float* previous, bool smooth, float* side) {
  float a[3], b[3];
  divideByLength(side, a);
  divideByLength(previous, b);
  const float cosine = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  const double angle = static_cast<double>(std::acos(cosine));
  if (angle >= kThreeEighthsTurn) {
    math::scale(-1.0f, side, side, 3);
  } else if (angle >= kQuarterTurn) {
    math::scale(-1.0f, side, side, 3);
    if (smooth) divideByLength(side, side);
  } else if (angle > kEighthTurn && smooth) {
    divideByLength(side, side);
  }
  // A NaN angle leaves the side as it is.
}

// A side for point `index` from its face: along the line from the point on, then from the
// line's start, then the face's x direction carried by Object.obmat as a point. Zero when
// the point or its face index names nothing.
void searchedSide(const Object& object, int32_t index, int32_t count, const float* points, const int32_t* faces,
                  float* out) {
  math::zero3(out);
  if (index < 0 || index >= count) return;
  const Mesh* meshRecord = host::meshOf(&object);
  const int32_t face = faces[index];
  if (face < 0 || face >= host::facesOf(meshRecord).count) return;
  const Mesh& mesh = *meshRecord;
  const MPoly& poly = mesh.mpoly[face];
  v side = sideVector(mesh, mesh.mvert, poly, points, count, index);
  if (isZero(side.data())) side = sideVector(mesh, mesh.mvert, poly, points, count, 0);
  if (isZero(side.data())) {
    const v x = faceXDirection(mesh, mesh.mvert, poly);
    return math::transformByMatrix(object.obmat, x.data(), true, out);
  }
  math::copyFloats(side.data(), out, 3);
}

}  // namespace

v sideVector(const Mesh& mesh, const MVert* verts, const MPoly& poly, const float* points, int32_t end,
             int32_t start) {
  float normal[3];
  faceNormal(vertexArray(&mesh, verts), cornersOf(&mesh, mesh.mloop, poly), normal);
  for (int64_t i = std::max<int32_t>(start, 0); i < static_cast<int64_t>(end) - 1; ++i) {
    const float* p = points + 3 * i;
    float segment[3];
    math::subtract3(p + 3, p, segment);
    v side;
    math::cross(normal, segment, side.data());
    if (!isZero(side.data())) return side;  // NaN counts as found
  }
  return v();
}

v faceXDirection(const Mesh& mesh, const MVert* verts, const MPoly& poly) {
  v x;
  const FaceCorners corners = cornersOf(&mesh, mesh.mloop, poly);
  if (corners.count < 2) return x;
  const PositionView positions = vertexArray(&mesh, verts);
  const float* c0 = positions.at(corners.loops[0].v);
  const float* c1 = positions.at(corners.loops[1].v);
  if (c0 == nullptr || c1 == nullptr) return x;
  math::subtract3(c0, c1, x.data());
  return x;
}

void orientedSide(const Object* object, int32_t index, int32_t count, const float* points, const int32_t* faces,
                  bool smooth, float* previous, v& side) {
  float s[3] = {side.x, side.y, side.z};
  if (squaredLength(s) == 0.0f) searchedSide(*object, index, count, points, faces, s);
  const float lengthSquared = squaredLength(s);
  if (lengthSquared == 0.0f) {
    // No direction to normalise: the side reads (0, 0, 0) and the previous one is kept.
    side = v();
    return;
  }
  math::scale(1.0f / std::sqrt(lengthSquared), s, s, 3);
  if (index != 0 && !isZero(previous)) turnToward(previous, smooth, s);
  math::copyFloats(s, previous, 3);
  side = v(s);
}

}  // namespace kovra::mesh

// Side directions along a line on a mesh surface: the nearest face of each line point, the
// side vector found from the face normal and the line's segments, and its orientation
// against the previous point's direction.
#include "mesh/line_sides.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "host/accessors.h"
#include "math/vector_ops.h"
#include "mesh/face_geometry.h"

namespace kovra::mesh {
namespace {

constexpr double kQuarterTurn = 1.5707963267948966;       // pi / 2
constexpr double kEighthTurn = 0.7853981633974483;        // pi / 4
constexpr double kThreeEighthsTurn = 2.356194490192345;   // 3 pi / 4

// Lines at least this long over meshes of at least this many faces search a sorted index
// of the face centres instead of every face per point.
constexpr int32_t kIndexFromPoints = 8;
constexpr int32_t kIndexFromFaces = 64;

bool isZero(const float* a) { return a[0] == 0.0f && a[1] == 0.0f && a[2] == 0.0f; }

float squaredLength(const float* a) { return a[0] * a[0] + a[1] * a[1] + a[2] * a[2]; }

// Each component divided by the length (no reciprocal).
void divideByLength(const float* a, float* out) {
  const float length = std::sqrt(squaredLength(a));
  for (int c = 0; c < 3; ++c) out[c] = a[c] / length;
}

// A face centre is kept out of a point's search when any coordinate differs by more than
// the tolerance (a NaN difference keeps it in, and its NaN distance never wins).
bool outsideBox(const float* centre, const float* point, float tolerance) {
  return std::fabs(centre[0] - point[0]) > tolerance || std::fabs(centre[1] - point[1]) > tolerance ||
         std::fabs(centre[2] - point[2]) > tolerance;
}

// The nearest face so far: a strictly smaller distance wins, and on a tie the lower face
// index, which is what a scan in index order keeping only strict improvements gives.
struct Nearest {
  float distance = kNoFaceDistance;
  int32_t face = -1;

  void offer(const float* centre, const float* point, int32_t f) {
    const float d = math::distance3(centre, point);
    if (d < distance || (face >= 0 && d == distance && f < face)) {
      distance = d;
      face = f;
    }
  }
};

// Every face in index order, centres computed on the way; a face without a readable
// centre (no corners, a broken loop range, a corner outside Mesh.totvert) has no position
// and is never taken. -1 when no face qualifies.
int32_t nearestFaceByScan(const Mesh* mesh, const float* point, float tolerance) {
  const PositionView positions = host::vertexPositions(mesh);
  const host::FaceView faces = host::facesOf(mesh);
  Nearest nearest;
  float centre[3];
  for (int32_t f = 0; f < faces.count; ++f) {
    if (!readableFaceCentre(positions, faces.corners(f), centre)) continue;
    if (outsideBox(centre, point, tolerance)) continue;
    nearest.offer(centre, point, f);
  }
  return nearest.face;
}

// Face centres computed once for a whole line, sorted by x. fl(c.x - p.x) never decreases
// as c.x grows, so the centres passing the x part of the box test form one run of the
// sorted order, found by bisection with the box test's own arithmetic: the answer is the
// same as the scan's.
class CentreIndex {
 public:
  explicit CentreIndex(const Mesh* mesh) : mesh_(mesh) {
    const PositionView positions = host::vertexPositions(mesh);
    const host::FaceView faces = host::facesOf(mesh);
    centres_.resize(3 * static_cast<size_t>(faces.count));
    byX_.reserve(static_cast<size_t>(faces.count));
    for (int32_t f = 0; f < faces.count; ++f) {
      float* centre = &centres_[3 * static_cast<size_t>(f)];
      // A NaN x would break the order; such a centre is never taken anyway.
      if (readableFaceCentre(positions, faces.corners(f), centre) && !std::isnan(centre[0]))
        byX_.push_back(f);
    }
    std::sort(byX_.begin(), byX_.end(), [this](int32_t a, int32_t b) {
      return x(a) < x(b) || (x(a) == x(b) && a < b);
    });
  }

  int32_t nearest(const float* point, float tolerance) const {
    // The bisection needs finite differences; anything else takes the scan.
    if (!(std::isfinite(point[0]) && std::isfinite(point[1]) && std::isfinite(point[2]) &&
          std::isfinite(tolerance) && tolerance >= 0.0f))
      return nearestFaceByScan(mesh_, point, tolerance);
    const auto first = std::partition_point(byX_.begin(), byX_.end(),
                                            [this, point, tolerance](int32_t f) { return x(f) - point[0] < -tolerance; });
    const auto last =
        std::partition_point(first, byX_.end(), [this, point, tolerance](int32_t f) { return !(x(f) - point[0] > tolerance); });
    Nearest nearest;
    for (auto it = first; it != last; ++it) {
      const float* centre = &centres_[3 * static_cast<size_t>(*it)];
      if (outsideBox(centre, point, tolerance)) continue;
      nearest.offer(centre, point, *it);
    }
    return nearest.face;
  }

 private:
  float x(int32_t f) const { return centres_[3 * static_cast<size_t>(f)]; }

  const Mesh* mesh_;
  std::vector<float> centres_;  // faceCount by 3 floats
  std::vector<int32_t> byX_;    // faces with a readable centre, by centre x, then index
};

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

bool nearestFaces(const Object* object, const float* points, int32_t count, float tolerance, int32_t* faces) {
  const Mesh* mesh = host::meshOf(object);
  std::optional<CentreIndex> index;
  if (count >= kIndexFromPoints && host::facesOf(mesh).count >= kIndexFromFaces) {
    try {
      index.emplace(mesh);
    } catch (...) {
      index.reset();  // out of memory: scan instead
    }
  }
  bool failed = false;
  int32_t last = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (failed) {
      faces[i] = last;
      continue;
    }
    const float* point = points + 3 * static_cast<int64_t>(i);
    const int32_t face = index ? index->nearest(point, tolerance) : nearestFaceByScan(mesh, point, tolerance);
    if (face < 0) {
      failed = true;
      continue;
    }
    faces[i] = face;
    last = face;
  }
  return failed;
}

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

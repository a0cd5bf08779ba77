// Exported names of the mesh analysis; each forwards to kovra::mesh.
#include "kovra/mesh.h"

using namespace kovra;

// ==== Face geometry =============================================================
#include "mesh/face_geometry.h"
#include "mesh/triangle_lists.h"

// Averages the corner positions. A face with no corners, or with one naming a vertex outside the
// positions, yields the zero vector. `poly` is dereferenced here, so it must not be null.
kovra::v vΔ求面位LIB(kovra::Mesh* mesh, kovra::MVert* verts, kovra::MLoop* loops, kovra::MPoly* poly) noexcept {
  return kovra::mesh::faceCentre(kovra::mesh::vertexArray(mesh, verts), kovra::mesh::cornersOf(mesh, loops, *poly));
}
// Reads at most the first four points: three give (p0 - p1) x (p1 - p2), so (0,0,0), (1,0,0),
// (0,1,0) yield (0,0,1). Fewer than three give (0,0,1), while collinear points give NaN because
// the length is not guarded.
kovra::v vΔ求面法线LIB(kovra::Vv& points) noexcept { return kovra::mesh::pointListNormal(points); }
// Takes the loops from `mesh` itself, so `mesh` must not be null. Faces of more than four corners
// use Newell's sum over all corners, unlike the point list version.
void Δ求面法线LIB(kovra::Mesh* mesh, kovra::MVert* verts, kovra::MPoly* poly, float* out) noexcept {
  kovra::mesh::faceNormal(kovra::mesh::vertexArray(mesh, verts), kovra::mesh::cornersOf(mesh, mesh->mloop, *poly), out);
}
void Δ收集面点ξLIB(kovra::Object* object, std::vector<kovra::Vi>& faces) noexcept {
  kovra::mesh::collectFaceCorners(object, faces);
}
// Refreshes the triangle list that the bulk pass and the vertex links read without naming an
// object. The bulk pass rebuilds it only when empty, so call this after switching objects or
// changing triangles.
int32_t iΔ收集三角面点ξLIB(kovra::Object* object) noexcept { return kovra::mesh::rebuildTriangleCorners(object); }
std::vector<kovra::Vi> VΔΔ得V三角面序Vi面点ξtempLIBGLIB() noexcept { return kovra::mesh::triangleCornersCopy(); }
kovra::Vv VΔΔ得V三角面序v面位tempLIBGLIB() noexcept { return kovra::mesh::triangleCentresCopy(); }
// Both outputs need three floats per face or triangle: list 2 fills floats 6 to 8. An unreadable
// list gets centre 0 and normal (0,0,1), still carried through the object matrix when `world` is
// set.
void ΔΔΔ收集面位法(kovra::Object* object, bool triangles, bool world, int32_t keyIndex, float* centres,
                  float* normals) noexcept {
  kovra::mesh::centresAndNormals(object, triangles, world, keyIndex, centres, normals);
}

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

// ==== Side directions along a line ==============================================
#include "mesh/line_sides.h"

bool GetShortestFacesF(kovra::Object* object, void*, void*, float* points, int32_t count, float tolerance,
                       int32_t* faces) noexcept {
  return kovra::mesh::nearestFaces(object, points, count, tolerance, faces);
}
void RepairFrontBackLinesCrossF(kovra::Object* object, int32_t index, int32_t count, float* points, int32_t* faces,
                                bool smooth, float* previous, kovra::v* side) noexcept {
  kovra::mesh::orientedSide(object, index, count, points, faces, smooth, previous, *side);
}
// `end` comes before `start`, and swapping them would still compile. The unnamed pointer is
// ignored.
kovra::v vΔ寻找不平行Г(kovra::Mesh* mesh, kovra::MVert* verts, kovra::MPoly* poly, float* points, int32_t*,
                       int32_t end, int32_t start) noexcept {
  return kovra::mesh::sideVector(*mesh, verts, *poly, points, end, start);
}
kovra::v vΔΔ求面x方向(kovra::Mesh* mesh, kovra::MVert* verts, kovra::MPoly* poly) noexcept {
  return kovra::mesh::faceXDirection(*mesh, verts, *poly);
}

// ==== Vertex connectivity =======================================================
#include "mesh/connectivity.h"

// Along a path 0-1-2-3-4, vertex 0 gets ViP3 {1,2,3}; in a closed triangle it also lists itself.
void ΔΔ收集连点点面LIB(kovra::Object* object, std::vector<kovra::VertexLinks>& links) noexcept {
  kovra::mesh::collectVertexLinks(object, links);
}


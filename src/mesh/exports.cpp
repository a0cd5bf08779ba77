// Exported names of the mesh analysis; each forwards to kovra::mesh.
#include "kovra/mesh.h"

// ==== Face geometry =============================================================
#include "mesh/face_geometry.h"
#include "mesh/triangle_lists.h"

kovra::v vΔ求面位LIB(kovra::Mesh* mesh, kovra::MVert* verts, kovra::MLoop* loops, kovra::MPoly* poly) noexcept {
  return kovra::mesh::faceCentre(kovra::mesh::vertexArray(mesh, verts), loops, *poly);
}
kovra::v vΔ求面法线LIB(kovra::Vv& points) noexcept { return kovra::mesh::pointListNormal(points); }
void Δ求面法线LIB(kovra::Mesh* mesh, kovra::MVert* verts, kovra::MPoly* poly, float* out) noexcept {
  kovra::mesh::faceNormal(kovra::mesh::vertexArray(mesh, verts), mesh->mloop, *poly, out);
}
void Δ收集面点ξLIB(kovra::Object* object, std::vector<kovra::Vi>& faces) noexcept {
  kovra::mesh::collectFaceCorners(object, faces);
}
int32_t iΔ收集三角面点ξLIB(kovra::Object* object) noexcept { return kovra::mesh::rebuildTriangleCorners(object); }
std::vector<kovra::Vi> VΔΔ得V三角面序Vi面点ξtempLIBGLIB() noexcept { return kovra::mesh::triangleCornersCopy(); }
kovra::Vv VΔΔ得V三角面序v面位tempLIBGLIB() noexcept { return kovra::mesh::triangleCentresCopy(); }
void ΔΔΔ收集面位法(kovra::Object* object, bool triangles, bool world, int32_t keyIndex, float* centres,
                  float* normals) noexcept {
  kovra::mesh::centresAndNormals(object, triangles, world, keyIndex, centres, normals);
}

// ==== end Face geometry =========================================================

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
kovra::v vΔ寻找不平行Г(kovra::Mesh* mesh, kovra::MVert* verts, kovra::MPoly* poly, float* points, int32_t*,
                       int32_t end, int32_t start) noexcept {
  return kovra::mesh::sideVector(*mesh, verts, *poly, points, end, start);
}
kovra::v vΔΔ求面x方向(kovra::Mesh* mesh, kovra::MVert* verts, kovra::MPoly* poly) noexcept {
  return kovra::mesh::faceXDirection(*mesh, verts, *poly);
}

// ==== end Side directions along a line ==========================================

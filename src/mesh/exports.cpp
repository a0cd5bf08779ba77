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

// ==== Vertex connectivity =======================================================
#include "mesh/connectivity.h"

void ΔΔ收集连点点面LIB(kovra::Object* object, std::vector<kovra::VertexLinks>& links) noexcept {
  kovra::mesh::collectVertexLinks(object, links);
}

// ==== end Vertex connectivity ===================================================

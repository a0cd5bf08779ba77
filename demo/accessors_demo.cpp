// Hands the library a small mesh object with shape keys, laid out as the host would, and
// prints what the accessors return. The library's messages are GBK bytes on the console.
#include <cstdio>
#include <cstring>
#include <vector>

#include "kovra/host.h"

using namespace kovra;

int main() {
  // A unit quad with a basis key and one "Lift" key that raises vertex 2.
  std::vector<MVert> verts(4);
  const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int i = 0; i < 4; ++i) std::memcpy(verts[i].co, corners[i], sizeof corners[i]);
  std::vector<MLoop> loops(4);
  for (int i = 0; i < 4; ++i) loops[i].v = static_cast<uint32_t>(i);
  MPoly poly{};
  poly.totloop = 4;

  std::vector<float> basisData(&corners[0][0], &corners[0][0] + 12);
  std::vector<float> liftData = basisData;
  liftData[3 * 2 + 2] = 0.5f;
  KeyBlock basis{}, lift{};
  std::strcpy(basis.name, "Basis");
  std::strcpy(lift.name, "Lift");
  basis.totelem = lift.totelem = 4;
  basis.data = basisData.data();
  lift.data = liftData.data();
  basis.next = &lift;
  lift.prev = &basis;

  Key key{};
  std::strcpy(key.id.name, "KEKey");
  key.refkey = &basis;
  key.block = {&basis, &lift};

  Mesh mesh{};
  std::strcpy(mesh.id.name, "MEQuad");
  mesh.key = &key;
  mesh.mvert = verts.data();
  mesh.mloop = loops.data();
  mesh.mpoly = &poly;
  mesh.totvert = 4;
  mesh.totpoly = 1;
  MSelect history[2] = {{0, ME_FSEL}, {2, ME_VSEL}};
  mesh.mselect = history;
  mesh.totselect = 2;

  Object object{};
  std::strcpy(object.id.name, "OBQuad");
  object.type = OB_MESH;
  object.data = &mesh;

  std::printf("vertex count: %d\n", iΔ返回网点数LIB(&object));
  std::printf("active vertex: %d, active face: %d\n", iΔΔBKE_mesh_mselect_active_get(&mesh, ME_VSEL),
              iΔΔBKE_mesh_mselect_active_get(&mesh, ME_FSEL));
  KeyBlock* second = kbΔ返回指定KeyBlockLIB(&object, 1);
  std::printf("key block 1: %s, reference: %s\n", second ? second->name : "(none)",
              kbΔ返回指定KeyBlockLIB(&object, -2)->name);
  std::printf("vertex 2 z in Lift: %g\n", fΔΔ根据ξ返回SK位置(2, 2, &object, 1));
  int32_t corners0[4];
  ΔΔrna_MeshPoly_vertices_get(&object, corners0);
  float flat[12];
  Δ根据SKξ返回网点coLIB(&object, 1, flat);
  for (int i = 0; i < 4; ++i) std::printf("  vertex %d: (%g, %g, %g)\n", i, flat[3 * i], flat[3 * i + 1], flat[3 * i + 2]);
  return 0;
}

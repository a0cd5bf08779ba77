// Hands the library a small mesh object with shape keys, laid out as the host would, and
// prints what the accessors return; then gives the object a custom property and builds,
// inverts and decomposes its world matrix. The library's messages are GBK bytes on the
// console.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kovra/kovra.h"

using namespace kovra;

namespace {

void printMatrix(const char* title, const float* m) {
  std::printf("%s\n", title);
  for (int i = 0; i < 4; ++i) std::printf("  %8.3f %8.3f %8.3f %8.3f\n", m[4 * i], m[4 * i + 1], m[4 * i + 2], m[4 * i + 3]);
}

// Releases a property group the way the host does (records come from the C heap).
void freeGroup(IDProperty* group) {
  for (auto* member = static_cast<IDProperty*>(group->data.group.first); member != nullptr;) {
    auto* next = member->next;
    std::free(member);
    member = next;
  }
  std::free(group);
}

}  // namespace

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

  // Custom properties: the object gets an empty group, the library adds "ip属性" to it.
  std::printf("\ncustom property:\n");
  object.id.properties = static_cast<IDProperty*>(std::calloc(1, sizeof(IDProperty)));
  object.id.properties->type = IDP_GROUP;
  ΔΔ创建字典属性(nullptr, object.id);
  IDProperty* made = idpΔΔ找字wc(object.id.properties, L"ip属性");
  std::printf("found it again: %s, type %d, value %d\n", made ? "yes" : "no", made ? made->type : -1,
              made ? made->data.val : 0);
  freeGroup(object.id.properties);
  object.id.properties = nullptr;

  // World matrix from location, a quarter turn about Z and scale 2, its inverse, and back.
  const float loc[3] = {1, 2, 3};
  const float quarterTurnZ[4] = {0.70710677f, 0, 0, 0.70710677f};
  const float size[3] = {2, 2, 2};
  ΔΔ变f3一位f4二向f3三缩为f44四(loc, quarterTurnZ, size, &object.obmat[0][0]);
  printMatrix("\nobmat:", &object.obmat[0][0]);
  float inverse[16];
  if (ΔΔ反转f44一为f44二(&object.obmat[0][0], inverse)) printMatrix("inverse:", inverse);
  float rotation[4], scale[3];
  ΔΔ变f44一为f4二向(&object.obmat[0][0], rotation);
  ΔΔ开方三轴互乘和f44一给f3二(&object.obmat[0][0], scale);
  std::printf("rotation (w x y z): %.6f %.6f %.6f %.6f, scale: %g %g %g\n", rotation[0], rotation[1], rotation[2],
              rotation[3], scale[0], scale[1], scale[2]);
  return 0;
}

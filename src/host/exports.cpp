// Exported names of the host accessors; each forwards to kovra::host.
#include "kovra/host.h"

#include "host/accessors.h"
#include "host/lists.h"

using namespace kovra;

void* kbΔBLI_findlink(ListBase* list, int32_t index) noexcept { return host::findLink(list, index); }
KeyBlock* kbΔ返回指定KeyBlockLIB(Object* object, int32_t keyIndex) noexcept { return host::keyBlock(object, keyIndex); }
ListBase* lbΔ返回KB的ListBaseLIB(Object* object) noexcept { return host::keyBlockList(object); }
int32_t iΔ返回网点数LIB(Object* object) noexcept { return host::vertexCount(object); }
int32_t iΔΔBKE_mesh_mselect_active_get(Mesh* mesh, int32_t kind) noexcept { return host::activeSelection(mesh, kind); }
int32_t iΔΔrna_MeshPolygon_index_get() noexcept { return 0; }
void ΔΔrna_MeshPoly_vertices_get(Object* object, int32_t* out) noexcept { host::firstPolygonVertices(object, out); }
float fΔΔ根据ξ返回SK位置(int32_t vertex, int32_t axis, Object* object, int32_t keyIndex) noexcept {
  return host::keyCoordinate(vertex, axis, object, keyIndex);
}
void ΔΔ根据点ξ返回网点coL(Object* object, int32_t keyIndex, float** out) noexcept { host::copyPositionsTo(object, keyIndex, out); }
void Δ根据SKξ返回网点coLIB(Object* object, int32_t keyIndex, float* out) noexcept { host::copyPositionsFlat(object, keyIndex, out); }
void ΔΔ打印SKco(Object* object, int32_t keyIndex) noexcept { host::printKeyBlock(object, keyIndex); }

// Vertex connectivity on arbitrary indices: edge ends, corners and triangle-list corners
// naming vertices the mesh does not have (huge and "negative" ones included), edges from a
// vertex to itself, repeated edges, negative counts, polygons of any corner count with
// loop ranges of any int32 loopstart and totloop (negative, overflowing, past Mesh.totloop),
// null Object.data and null arrays with positive counts, and a triangle list left over from
// the previous input's mesh. Counts are never above the arrays they describe.
// Each result is checked: lists hold only in-range indices and ViP3 is ascending.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_reader.h"
#include "kovra/mesh.h"

using namespace kovra;

using kovra::fuzz::Reader;

namespace {

uint32_t anyIndex(Reader& in) {
  const uint8_t kind = in.byte();
  if ((kind & 0xC0) == 0xC0) return 0xFFFFFFF0u + kind % 16;
  if ((kind & 0xC0) == 0x80) return static_cast<uint32_t>(in.int32());
  return in.byte() % 48;  // vertex 35 is reached often enough to trace
}

bool within(const Vi& list, int64_t bound) {
  return std::all_of(list.begin(), list.end(), [bound](int32_t x) { return x >= 0 && x < bound; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const int vertexCount = in.byte() % 44;
  const int edgeCount = in.byte() % 64;
  const int loopCount = in.byte() % 32;
  const int polyCount = in.byte() % 10;

  std::vector<MVert> verts(static_cast<size_t>(vertexCount) + 1);
  std::vector<MEdge> edges(static_cast<size_t>(edgeCount) + 1);
  for (auto& edge : edges) {
    edge.v1 = anyIndex(in);
    edge.v2 = (in.byte() & 7) == 0 ? edge.v1 : anyIndex(in);
  }
  std::vector<MLoop> loops(static_cast<size_t>(loopCount) + 1);
  for (auto& loop : loops) loop.v = anyIndex(in);
  std::vector<MPoly> polys = damagedFaces(in, polyCount, loopCount);

  Mesh mesh{};
  std::strcpy(mesh.id.name, "MEFuzz");
  const uint8_t damage = in.byte();
  mesh.mvert = verts.data();
  mesh.medge = (damage & 1) ? nullptr : edges.data();
  mesh.mloop = (damage & 2) ? nullptr : loops.data();
  mesh.mpoly = (damage & 4) ? nullptr : polys.data();
  mesh.totloop = (damage & 8) ? -1 - in.byte() % 4 : in.byte() % (loopCount + 1);
  const uint8_t counts = in.byte();
  mesh.totvert = (counts & 1) ? -1 - in.byte() % 3 : vertexCount;
  mesh.totedge = (counts & 2) ? -1 - in.byte() % 3 : edgeCount;
  mesh.totpoly = (counts & 4) ? -1 - in.byte() % 3 : polyCount;
  Object object{};
  std::strcpy(object.id.name, "OBFuzz");
  object.type = OB_MESH;
  object.data = (damage & 0x30) == 0x30 ? nullptr : &mesh;

  // Without a rebuild the list may name vertices of the previous input's mesh.
  if (in.byte() & 1) iΔ收集三角面点ξLIB(&object);
  const size_t triangles = VΔΔ得V三角面序Vi面点ξtempLIBGLIB().size();

  std::vector<VertexLinks> links(in.byte() % 4, VertexLinks{{1}, {2}, {3}, {4}});
  ΔΔ收集连点点面LIB(&object, links);

  const int32_t records = object.data != nullptr ? std::max(0, mesh.totvert) : 0;
  if (links.size() != static_cast<size_t>(records)) std::abort();
  const int64_t n = static_cast<int64_t>(links.size());
  for (const VertexLinks& l : links)
    if (!within(l.ViEdge, n) || !within(l.ViP3, n) || !within(l.ViFace, std::max(0, mesh.totpoly)) ||
        !within(l.ViTri, static_cast<int64_t>(triangles)) || !std::is_sorted(l.ViP3.begin(), l.ViP3.end()) ||
        std::adjacent_find(l.ViP3.begin(), l.ViP3.end()) != l.ViP3.end())
      std::abort();
  return 0;
}

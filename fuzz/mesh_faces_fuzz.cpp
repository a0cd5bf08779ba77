// Face geometry exports on degenerate polygons: any corner count (negative and zero
// included), negative loop starts, corners naming vertices the mesh does not have, repeated
// and non-finite positions, short key blocks and a triangle list left over from another
// mesh. Loop ranges that are not negative stay inside the loop array, as the host keeps them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_reader.h"
#include "kovra/mesh.h"

using namespace kovra;

using kovra::fuzz::Reader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const int vertexCount = in.byte() % 12;
  const int loopCount = in.byte() % 24;
  const int polyCount = in.byte() % 8;

  // Few distinct coordinates, so repeated and collinear corners are common.
  std::vector<MVert> verts(static_cast<size_t>(vertexCount) + 1);
  for (int i = 0; i < vertexCount; ++i)
    for (float& c : verts[static_cast<size_t>(i)].co) c = (in.byte() & 0x80) ? in.real() : float(in.byte() % 3);
  std::vector<MLoop> loops(static_cast<size_t>(loopCount) + 1);
  for (auto& loop : loops) loop.v = (in.byte() & 0xC0) == 0xC0 ? 0xFFFFFFF0u + in.byte() % 16 : in.byte() % 16;
  std::vector<MPoly> polys(static_cast<size_t>(polyCount) + 1);
  for (auto& poly : polys) {
    const uint8_t shape = in.byte();
    poly.loopstart = (shape & 0x80) ? -1 - in.byte() % 4 : in.byte() % (loopCount + 1);
    const int room = poly.loopstart >= 0 ? loopCount - poly.loopstart : 8;
    poly.totloop = (shape & 0x40) ? -1 - in.byte() % 4 : in.byte() % (room + 1);
  }

  const int keyElements = in.byte() % (vertexCount + 1);
  std::vector<float> keyData(static_cast<size_t>(keyElements) * 3 + 1);
  for (float& f : keyData) f = float(in.byte() % 5);
  KeyBlock block{};
  block.totelem = keyElements;
  block.data = keyData.data();
  Key key{};
  key.block = {&block, &block};
  key.refkey = &block;

  Mesh mesh{};
  std::strcpy(mesh.id.name, "MEFuzz");
  mesh.key = (in.byte() & 1) ? &key : nullptr;
  mesh.mvert = verts.data();
  mesh.mloop = loops.data();
  mesh.mpoly = polys.data();
  mesh.totvert = vertexCount;
  mesh.totpoly = polyCount;
  Object object{};
  std::strcpy(object.id.name, "OBFuzz");
  object.type = OB_MESH;
  object.data = &mesh;
  for (auto& row : object.obmat)
    for (float& e : row) e = float(in.byte() % 4);

  for (MPoly& poly : polys) {
    vΔ求面位LIB(&mesh, verts.data(), loops.data(), &poly);
    float normal[3];
    Δ求面法线LIB(&mesh, verts.data(), &poly, normal);
  }
  Vv points(in.byte() % 7);
  for (v& p : points) p = v(in.real(), in.real(), in.real());
  vΔ求面法线LIB(points);

  std::vector<Vi> faces(in.byte() % 10, Vi(3, 1));
  Δ收集面点ξLIB(&object, faces);

  // Triangle mode may run on the list of the previous input's mesh: size by what it holds.
  if (in.byte() & 1) iΔ收集三角面点ξLIB(&object);
  const size_t triangles = VΔΔ得V三角面序Vi面点ξtempLIBGLIB().size();
  const int32_t keyIndex = static_cast<int32_t>(in.byte() % 4) - 2;
  const bool world = in.byte() & 1;
  // A rebuild gives at most max(k - 2, 1) <= loopCount + 1 triangles per face.
  const size_t fanBound = static_cast<size_t>(polyCount) * static_cast<size_t>(loopCount + 1);
  std::vector<float> centres(3 * (std::max(triangles, fanBound) + 1));
  std::vector<float> normals(centres.size());
  ΔΔΔ收集面位法(&object, false, world, keyIndex, centres.data(), normals.data());
  ΔΔΔ收集面位法(&object, true, world, keyIndex, centres.data(), normals.data());
  VΔΔ得V三角面序v面位tempLIBGLIB();
  return 0;
}

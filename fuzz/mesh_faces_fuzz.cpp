// Face geometry exports on degenerate and damaged meshes: any corner count, loop ranges of
// any int32 loopstart and totloop (negative, overflowing, past Mesh.totloop), corners
// naming vertices the mesh does not have, repeated and non-finite positions, short key
// blocks, key blocks without data or in a cyclic list, null Object.data and null arrays
// with positive counts, and a triangle list left over from another mesh. Counts are never
// above the arrays they describe: those are the bounds the library reads by.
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
  std::vector<MPoly> polys = damagedFaces(in, polyCount, loopCount);

  const int keyElements = in.byte() % (vertexCount + 1);
  std::vector<float> keyData(static_cast<size_t>(keyElements) * 3 + 1);
  for (float& f : keyData) f = float(in.byte() % 5);
  const uint8_t damage = in.byte();
  KeyBlock block{};
  block.totelem = keyElements;
  block.data = (damage & 0x01) ? nullptr : keyData.data();
  if (damage & 0x02) block.next = &block;  // a cyclic block list
  Key key{};
  key.block = {&block, &block};
  key.refkey = &block;

  Mesh mesh{};
  std::strcpy(mesh.id.name, "MEFuzz");
  mesh.key = (in.byte() & 1) ? &key : nullptr;
  mesh.mvert = (damage & 0x04) ? nullptr : verts.data();
  mesh.mloop = (damage & 0x08) ? nullptr : loops.data();
  mesh.mpoly = (damage & 0x10) ? nullptr : polys.data();
  mesh.totvert = vertexCount;
  mesh.totpoly = polyCount;
  mesh.totloop = (damage & 0x20) ? -1 - in.byte() % 4 : in.byte() % (loopCount + 1);
  Object object{};
  std::strcpy(object.id.name, "OBFuzz");
  object.type = OB_MESH;
  object.data = (damage & 0xC0) == 0xC0 ? nullptr : &mesh;
  for (auto& row : object.obmat)
    for (float& e : row) e = float(in.byte() % 4);

  for (MPoly& poly : polys) {
    vΔ求面位LIB(&mesh, mesh.mvert, mesh.mloop, &poly);
    float normal[3];
    Δ求面法线LIB(&mesh, mesh.mvert, &poly, normal);
  }
  Vv points(in.byte() % 7);
  for (v& p : points) p = v{in.real(), in.real(), in.real()};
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

  // Runs of equal faces (3 or 4 corners), each face's loops right after the previous face's,
  // as the bulk pass reads them a block at a time, over the same vertices and key block;
  // a few corners, loop ranges and counts damaged.
  const int corners = 3 + (in.byte() & 1);
  const int runFaces = 64 + in.byte() % 140;
  std::vector<MLoop> runLoops(static_cast<size_t>(corners * runFaces));
  const uint8_t seed = in.byte();
  for (size_t i = 0; i < runLoops.size(); ++i)
    runLoops[i].v = static_cast<uint32_t>((i * 5 + seed) % static_cast<size_t>(vertexCount + 1));
  std::vector<MPoly> runPolys(static_cast<size_t>(runFaces));
  for (int f = 0; f < runFaces; ++f) runPolys[static_cast<size_t>(f)] = {corners * f, corners, 0, {}};
  for (int i = in.byte() % 4; i > 0; --i) runLoops[static_cast<uint32_t>(in.int32()) % runLoops.size()].v = uint32_t(in.int32());
  for (int i = in.byte() % 4; i > 0; --i) {
    MPoly& poly = runPolys[static_cast<size_t>(in.byte()) % runPolys.size()];
    (in.byte() & 1 ? poly.loopstart : poly.totloop) = in.int32();
  }
  Mesh runMesh = mesh;
  runMesh.mloop = runLoops.data();
  runMesh.mpoly = runPolys.data();
  runMesh.totpoly = runFaces;
  runMesh.totloop = static_cast<int32_t>(runLoops.size()) - in.byte() % 3;
  Object runObject = object;
  runObject.data = &runMesh;
  std::vector<float> runCentres(3 * static_cast<size_t>(runFaces));
  std::vector<float> runNormals(runCentres.size());
  ΔΔΔ收集面位法(&runObject, false, world, keyIndex, runCentres.data(), runNormals.data());
  const int32_t runTriangles = iΔ收集三角面点ξLIB(&runObject);
  runCentres.resize(3 * static_cast<size_t>(std::max(runTriangles, 1)));
  runNormals.resize(runCentres.size());
  ΔΔΔ收集面位法(&runObject, true, world, keyIndex, runCentres.data(), runNormals.data());
  return 0;
}

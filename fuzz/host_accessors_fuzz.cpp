// Shape-key and mesh accessors on meshes and key lists of arbitrary shape, and damaged the
// ways a file or another add-on can leave them: cyclic block lists, blocks shorter than the
// mesh or without data, names filling their whole field without a terminator, loop ranges
// of any int32 (negative, overflowing, past Mesh.totloop), corners naming no vertex, null
// Object.data and null arrays with positive counts. Counts are never above the arrays they
// describe: those are the bounds the library reads by.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_reader.h"
#include "kovra/host.h"

using namespace kovra;

using kovra::fuzz::Reader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const int vertexCount = in.byte() % 16;
  const int blockCount = in.byte() % 5;
  const int polygonCorners = in.byte() % 8;
  const int16_t type = static_cast<int16_t>(in.byte() % 4);

  std::vector<MVert> verts(static_cast<size_t>(vertexCount) + 1);
  for (int i = 0; i < vertexCount; ++i)
    for (float& c : verts[static_cast<size_t>(i)].co) c = in.real();
  std::vector<MLoop> loops(static_cast<size_t>(polygonCorners) + 1);
  for (auto& loop : loops) loop.v = (in.byte() & 0xF0) == 0xF0 ? 0xFFFFFFF0u + in.byte() % 16 : in.byte() % 20;
  const uint8_t damage = in.byte();
  MPoly poly{};
  poly.loopstart = (damage & 0x01) ? in.int32() : 0;
  poly.totloop = (damage & 0x02) ? in.int32() : polygonCorners;
  std::vector<MSelect> history(in.byte() % 4);
  for (auto& entry : history) entry = {in.int32(), in.byte() % 4};

  std::vector<KeyBlock> blocks(static_cast<size_t>(blockCount));
  std::vector<std::vector<float>> blockData(blocks.size());
  Key key{};
  for (size_t b = 0; b < blocks.size(); ++b) {
    blockData[b].assign(static_cast<size_t>(vertexCount) * 3 + 1, 0.0f);
    for (float& f : blockData[b]) f = in.real();
    const uint8_t shape = in.byte();
    blocks[b].totelem = (shape & 0x01) ? in.byte() % (vertexCount + 1) : vertexCount;
    blocks[b].data = (shape & 0x02) ? nullptr : blockData[b].data();
    if (shape & 0x04)
      std::memset(blocks[b].name, 'A' + int(b), sizeof blocks[b].name);  // no terminator
    else
      blocks[b].name[0] = static_cast<char>('A' + b);
    blocks[b].prev = b > 0 ? &blocks[b - 1] : nullptr;
    blocks[b].next = b + 1 < blocks.size() ? &blocks[b + 1] : nullptr;
  }
  if (!blocks.empty() && (damage & 0x04)) blocks.back().next = &blocks[in.byte() % blocks.size()];  // a cycle
  if (!blocks.empty()) {
    key.block = {&blocks.front(), &blocks.back()};
    key.refkey = &blocks[in.byte() % blocks.size()];
  }

  Mesh mesh{};
  std::strcpy(mesh.id.name, "MEFuzz");
  mesh.key = (in.byte() & 1) ? &key : nullptr;
  mesh.mvert = (damage & 0x08) ? nullptr : verts.data();
  mesh.mloop = (damage & 0x10) ? nullptr : loops.data();
  mesh.totloop = in.byte() % (polygonCorners + 2);
  mesh.mpoly = (damage & 0x20) ? nullptr : &poly;
  mesh.totpoly = in.byte() & 1;
  mesh.totvert = vertexCount;
  mesh.mselect = (damage & 0x40) ? nullptr : history.data();
  mesh.totselect = static_cast<int32_t>(history.size());
  Curve curve{};
  curve.key = mesh.key;

  Object object{};
  std::strcpy(object.id.name, "OBFuzz");
  object.type = type;
  object.data = type == OB_CURVE ? static_cast<void*>(&curve) : static_cast<void*>(&mesh);
  if ((damage & 0x80) && (in.byte() & 1)) object.data = nullptr;
  // Names filling their whole field, with the bytes after them set as well.
  if (in.byte() & 1) {
    for (ID* id : {&object.id, &mesh.id})
      std::memset(reinterpret_cast<char*>(id) + offsetof(ID, name), 'N', sizeof id->name + 8);
  }
  const int32_t keyIndex = static_cast<int32_t>(in.byte()) - 4;
  kbΔBLI_findlink(&key.block, keyIndex);
  kbΔ返回指定KeyBlockLIB(&object, keyIndex);
  lbΔ返回KB的ListBaseLIB(&object);
  iΔΔBKE_mesh_mselect_active_get(&mesh, in.byte() % 4);
  if (type != OB_MESH) return 0;  // the mesh accessors take mesh objects only
  std::vector<int32_t> corners(loops.size());
  ΔΔrna_MeshPoly_vertices_get(&object, corners.data());
  std::vector<float> flat(static_cast<size_t>(vertexCount) * 3 + 1);
  Δ根据SKξ返回网点coLIB(&object, keyIndex, flat.data());
  std::vector<float*> separate(static_cast<size_t>(vertexCount) + 1);
  for (size_t i = 0; i < separate.size(); ++i) separate[i] = flat.data() + 0;
  ΔΔ根据点ξ返回网点coL(&object, keyIndex, separate.data());
  fΔΔ根据ξ返回SK位置(static_cast<int8_t>(in.byte()), static_cast<int8_t>(in.byte()) % 5, &object, keyIndex);
  ΔΔ打印SKco(&object, keyIndex);
  return 0;
}

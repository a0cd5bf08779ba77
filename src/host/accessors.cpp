/*
 * Resolves shape-key blocks by index and reads vertex positions and selection data out of host
 * meshes. An index is turned into a block first: kReferenceKey picks the key's reference block,
 * other negative values give null, and the rest are positions in the key's list. The copy
 * functions then take each vertex from that block or, where it has no such element, from the mesh.
 * Returned pointers lead into host data, and nothing is allocated.
 */
#include "host/accessors.h"

#include <cstring>

#include "host/lists.h"
#include "text/console.h"

namespace kovra::host {
namespace {

// The shape-key datablock of a mesh or curve object; `typeKnown` is false for other types.
Key* shapeKeysOf(const Object* object, bool& typeKnown) {
  typeKnown = true;
  // data is untyped, so the type code has to be checked before the cast.
  switch (object->type) {
    case OB_MESH:
      return static_cast<const Mesh*>(object->data)->key;
    case OB_CURVE:
      return static_cast<const Curve*>(object->data)->key;
    default:
      typeKnown = false;
      console::print("error type   %d \n", object->type);
      return nullptr;
  }
}

}  // namespace

Mesh* meshOf(const Object* object) { return static_cast<Mesh*>(object->data); }

ListBase* keyBlockList(const Object* object) {
  bool typeKnown;
  Key* key = shapeKeysOf(object, typeKnown);
  return key != nullptr ? &key->block : nullptr;
}

KeyBlock* keyBlock(const Object* object, int32_t keyIndex) {
  if (object == nullptr) return nullptr;
  // This test has to precede the one for negatives, since kReferenceKey is itself -2.
  if (keyIndex == kReferenceKey) {
    bool typeKnown;
    Key* key = shapeKeysOf(object, typeKnown);
    return key != nullptr ? key->refkey : nullptr;
  }
  if (keyIndex < 0) return nullptr;
  ListBase* list = keyBlockList(object);
  return list != nullptr ? static_cast<KeyBlock*>(findLink(list, keyIndex)) : nullptr;
}

int32_t activeSelection(const Mesh* mesh, int32_t kind) {
  if (mesh->totselect <= 0 || mesh->mselect == nullptr) return -1;
  const MSelect& newest = mesh->mselect[mesh->totselect - 1];
  // Only the newest entry counts: when it is of another kind the result is -1, even if an older
  // entry would match.
  return newest.type == kind ? newest.index : -1;
}

void firstPolygonVertices(const Object* object, int32_t* out) {
  const Mesh* mesh = meshOf(object);
  if (mesh->totpoly <= 0 || mesh->mpoly == nullptr) return;
  const MPoly& poly = mesh->mpoly[0];
  for (int32_t i = 0; i < poly.totloop; ++i) {
    // A polygon's corners are consecutive: loopstart 4 with totloop 3 reads mloop[4] to mloop[6].
    // out needs totloop slots.
    out[i] = static_cast<int32_t>(mesh->mloop[poly.loopstart + i].v);
    console::print("面点ξ为=  %d \n", out[i]);
  }
}

float keyCoordinate(int32_t vertex, int32_t axis, const Object* object, int32_t keyIndex) {
  const KeyBlock* block = keyBlock(object, keyIndex);
  if (object == nullptr || block == nullptr) {
    console::print("没有!o||!kbA\n");
    return -1.0f;
  }
  // Vertex 5, axis 2 is data[17]. Widening first keeps 3 * vertex from overflowing 32 bits; the
  // caller must keep both arguments within the block.
  return block->data[3 * static_cast<int64_t>(vertex) + axis];
}

void copyPositionsTo(const Object* object, int32_t keyIndex, float** out) {
  const Mesh* mesh = meshOf(object);
  // The mesh sets the count: with 8 vertices and a block of 6 elements, vertices 6 and 7 come from
  // the mesh.
  const int32_t count = mesh->totvert;
  const KeyBlock* block = keyBlock(object, keyIndex);
  const int nameLength = block != nullptr ? static_cast<int>(strnlen(block->name, sizeof block->name)) : 0;
  console::print("返回kbA==  %.*s %s\n", nameLength, block != nullptr ? block->name : "", object->id.name);
  for (int32_t i = 0; i < count; ++i) {
    const float* from = vertexPosition(mesh, block, i);
    out[i][0] = from[0];
    out[i][1] = from[1];
    out[i][2] = from[2];
  }
}

void copyPositionsFlat(const Object* object, int32_t keyIndex, float* out) {
  const Mesh* mesh = meshOf(object);
  const int32_t count = mesh->totvert;
  const KeyBlock* block = keyIndex == kNoKey ? nullptr : keyBlock(object, keyIndex);
  console::print("id名= %s\n", mesh->id.name);
  for (int32_t i = 0; i < count; ++i) {
    const float* from = vertexPosition(mesh, block, i);
    out[3 * i + 0] = from[0];
    out[3 * i + 1] = from[1];
    out[3 * i + 2] = from[2];
  }
}

void printKeyBlock(const Object* object, int32_t keyIndex) {
  const KeyBlock* block = keyBlock(object, keyIndex);
  if (block == nullptr || block->data == nullptr) return;
  const int64_t count = 3 * static_cast<int64_t>(block->totelem);
  for (int64_t i = 0; i < count; ++i) console::print("C__kb->data=%f\n", block->data[i]);
}

}  // namespace kovra::host

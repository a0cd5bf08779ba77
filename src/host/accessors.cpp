#include "host/accessors.h"

#include <algorithm>
#include <cstring>

#include "host/lists.h"
#include "text/console.h"

namespace kovra::host {
namespace {

// The shape-key datablock of a mesh or curve object (null without one or without
// Object.data); another type prints "error type   %d \n".
Key* shapeKeysOf(const Object* object) {
  switch (object->type) {
    case OB_MESH:
      return object->data != nullptr ? static_cast<const Mesh*>(object->data)->key : nullptr;
    case OB_CURVE:
      return object->data != nullptr ? static_cast<const Curve*>(object->data)->key : nullptr;
    default:
      text::console::print("error type   %d \n", object->type);
      return nullptr;
  }
}

}  // namespace

Mesh* meshOf(const Object* object) { return object != nullptr ? static_cast<Mesh*>(object->data) : nullptr; }

ListBase* keyBlockList(const Object* object) {
  Key* key = shapeKeysOf(object);
  return key != nullptr ? &key->block : nullptr;
}

KeyBlock* keyBlock(const Object* object, int32_t keyIndex) {
  if (object == nullptr) return nullptr;
  if (keyIndex == kReferenceKey) {
    Key* key = shapeKeysOf(object);
    return key != nullptr ? key->refkey : nullptr;
  }
  if (keyIndex < 0) return nullptr;
  ListBase* list = keyBlockList(object);
  return list != nullptr ? static_cast<KeyBlock*>(findLink(list, keyIndex)) : nullptr;
}

int idNameLength(const ID& id) { return static_cast<int>(strnlen(id.name, sizeof id.name)); }

int32_t vertexCount(const Object* object) {
  const Mesh* mesh = meshOf(object);
  return mesh != nullptr ? mesh->totvert : 0;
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
  const FaceView faces = facesOf(mesh);
  if (faces.count == 0) return;
  const FaceCorners corners = faces.corners(0);
  // A face naming a vertex the mesh does not have is not handed out in part.
  const PositionView positions = vertexPositions(mesh);
  for (int32_t i = 0; i < corners.count; ++i)
    if (!positions.contains(corners.loops[i].v)) return;
  for (int32_t i = 0; i < corners.count; ++i) {
    out[i] = static_cast<int32_t>(corners.loops[i].v);
    text::console::print("面点ξ为=  %d \n", out[i]);
  }
}

float keyCoordinate(int32_t vertex, int32_t axis, const Object* object, int32_t keyIndex) {
  const KeyBlock* block = keyBlock(object, keyIndex);
  const float* position = keyPositions(block).at(vertex);
  if (object == nullptr || position == nullptr || axis < 0 || axis > 2) {
    text::console::print("没有!o||!kbA\n");
    return -1.0f;
  }
  return position[axis];
}

void copyPositionsTo(const Object* object, int32_t keyIndex, float** out) {
  const Mesh* mesh = meshOf(object);
  const int32_t count = mesh != nullptr ? mesh->totvert : 0;
  const KeyBlock* block = keyBlock(object, keyIndex);
  const int nameLength = block != nullptr ? static_cast<int>(strnlen(block->name, sizeof block->name)) : 0;
  text::console::print("返回kbA==  %.*s %.*s\n", nameLength, block != nullptr ? block->name : "",
                 idNameLength(object->id), object->id.name);
  for (int32_t i = 0; i < count; ++i) {
    const float* from = vertexPosition(mesh, block, i);
    if (from == nullptr) continue;
    out[i][0] = from[0];
    out[i][1] = from[1];
    out[i][2] = from[2];
  }
}

void copyPositionsFlat(const Object* object, int32_t keyIndex, float* out) {
  const Mesh* mesh = meshOf(object);
  if (mesh == nullptr) return;
  const int64_t count = std::max<int32_t>(0, mesh->totvert);
  const KeyBlock* block = keyIndex == kNoKey ? nullptr : keyBlock(object, keyIndex);
  text::console::print("id名= %.*s\n", idNameLength(mesh->id), mesh->id.name);
  // The rows the block holds are its data as it lies (12 bytes a row, like `out`): one
  // copy. The rows past them come from the mesh, where it has them.
  const PositionView fromBlock = keyPositions(block).prefix(count);
  if (fromBlock.size() > 0) std::memcpy(out, fromBlock.row(0), static_cast<size_t>(fromBlock.size()) * 12);
  const PositionView fromMesh = vertexPositions(mesh).prefix(count);
  for (int64_t i = fromBlock.size(); i < fromMesh.size(); ++i) std::memcpy(out + 3 * i, fromMesh.row(i), 12);
}

void printKeyBlock(const Object* object, int32_t keyIndex) {
  const PositionView positions = keyPositions(keyBlock(object, keyIndex));
  for (int64_t i = 0; i < positions.size(); ++i)
    for (int c = 0; c < 3; ++c) text::console::print("C__kb->data=%f\n", positions.row(i)[c]);
}

}  // namespace kovra::host

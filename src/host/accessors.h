// Shape-key and mesh accessors shared by the areas that read shape keys and meshes
// (contracts: kovra/host.h).
#pragma once

#include <cstdint>

#include "host/mesh_view.h"
#include "kovra/records.h"

namespace kovra::host {

inline constexpr int32_t kReferenceKey = -2;
inline constexpr int32_t kNoKey = -1;

// The Mesh of a mesh object: null for a null object or a null Object.data.
Mesh* meshOf(const Object* object);

// Key.block of a mesh or curve object's shape keys; null when it has none (a null
// Object.data included); an object of another type prints "error type   %d \n".
ListBase* keyBlockList(const Object* object);

// The key block of the key-block index convention (see kovra/host.h), or null.
KeyBlock* keyBlock(const Object* object, int32_t keyIndex);

// The whole ID.name field as printf's "%.*s" length: never past its 66 bytes.
int idNameLength(const ID& id);

// Position of vertex i: from the key block when it holds element i, else from the mesh;
// null when neither holds it.
inline const float* vertexPosition(const Mesh* mesh, const KeyBlock* block, int64_t i) {
  const float* fromBlock = keyPositions(block).at(i);
  return fromBlock != nullptr ? fromBlock : vertexPositions(mesh).at(i);
}

int32_t vertexCount(const Object* object);
int32_t activeSelection(const Mesh* mesh, int32_t kind);
void firstPolygonVertices(const Object* object, int32_t* out);
float keyCoordinate(int32_t vertex, int32_t axis, const Object* object, int32_t keyIndex);
void copyPositionsTo(const Object* object, int32_t keyIndex, float** out);
void copyPositionsFlat(const Object* object, int32_t keyIndex, float* out);
void printKeyBlock(const Object* object, int32_t keyIndex);

}  // namespace kovra::host

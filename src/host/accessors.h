// Shape-key and mesh accessors shared by the areas that read shape keys and meshes.
#pragma once

#include <cstdint>

#include "kovra/records.h"

namespace kovra::host {

inline constexpr int32_t kReferenceKey = -2;
inline constexpr int32_t kNoKey = -1;

Mesh* meshOf(const Object* object);

// Key.block of a mesh or curve object's shape keys; null when it has none; an object of
// another type prints "error type   %d \n".
ListBase* keyBlockList(const Object* object);

// The key block of the key-block index convention (see kovra/host.h), or null.
KeyBlock* keyBlock(const Object* object, int32_t keyIndex);

int32_t activeSelection(const Mesh* mesh, int32_t kind);
void firstPolygonVertices(const Object* object, int32_t* out);
float keyCoordinate(int32_t vertex, int32_t axis, const Object* object, int32_t keyIndex);

// Position of vertex i: from the key block when it holds element i, else from the mesh (a
// block with fewer elements than the mesh has vertices is never read past its end).
inline const float* vertexPosition(const Mesh* mesh, const KeyBlock* block, int32_t i) {
  const bool inBlock = block != nullptr && block->data != nullptr && i < block->totelem;
  return inBlock ? block->data + 3 * static_cast<int64_t>(i) : mesh->mvert[i].co;
}
void copyPositionsTo(const Object* object, int32_t keyIndex, float** out);
void copyPositionsFlat(const Object* object, int32_t keyIndex, float* out);
void printKeyBlock(const Object* object, int32_t keyIndex);

}  // namespace kovra::host

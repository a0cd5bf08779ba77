#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/accessors.h"
#include "shapekey/shapekey_internal.h"
#include "text/console.h"

namespace kovra::shapekey {

void applyRecordedPosition(const Object* object, int32_t vertex, const float* position, int32_t keyIndex) {
  float* to = host::keyPositions(host::keyBlock(object, keyIndex)).at(vertex);
  if (to == nullptr) {
    console::print("C==没有f3SK位置\n");
    return;
  }
  to[0] = position[0];
  to[1] = position[1];
  to[2] = position[2];
}

void applyActivePreset(const Object* object, int32_t keyIndex) {
  const IDProperty* presets = memberOf(host::meshOf(object)->id.properties, "MESH_BONE_PRESET");
  const IDProperty* settings = memberOf(presets, "MESH_MT");
  const IDProperty* byName = memberOf(settings, "MT");
  const IDProperty* active = memberOf(settings, "sActive");
  if (settings == nullptr) {
    console::print("C=没有idpMeshS\n");
    return;
  }
  std::string activeName;
  if (!stringOf(active, activeName)) {
    console::print("C=没有idp激活的设置名\n");
    return;
  }
  const IDProperty* recorded = memberOf(memberOf(byName, activeName.c_str()), "sDict");

  KeyBlock* block = host::keyBlock(object, keyIndex);
  if (block == nullptr) return;
  console::print("SK=%.*s\n", static_cast<int>(strnlen(block->name, sizeof block->name)), block->name);
  if (recorded == nullptr || block->data == nullptr || object->type != OB_MESH) return;

  int32_t recordedCount;
  const IDProperty* items = collectionItems(recorded, recordedCount);
  const host::Positions<float> rows = host::keyPositions(block).prefix(std::min(host::vertexCount(object), recordedCount));
  for (int32_t i = 0; i < rows.size(); ++i) {
    double x, y, z;
    if (!numberAt(items[i], 0, x) || !numberAt(items[i], 1, y) || !numberAt(items[i], 2, z)) continue;
    float* to = rows.row(i);
    to[0] = static_cast<float>(x);
    to[1] = static_cast<float>(y);
    to[2] = static_cast<float>(z);
  }
}

}  // namespace kovra::shapekey

/*
 * Writes stored coordinates into a shape key, either for one vertex given by the caller or for a
 * run of vertices from the active preset in the mesh's properties. The preset path finds the
 * settings, reads the active name, looks up that name's list and copies item i to vertex i.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "host/accessors.h"
#include "properties/readers.h"
#include "shapekey/shapekey_internal.h"
#include "text/console.h"

namespace kovra::shapekey {

void applyRecordedPosition(const Object* object, int32_t vertex, const float* position, int32_t keyIndex) {
  float* to = host::keyPositions(host::keyBlock(object, keyIndex)).at(vertex);
  if (to == nullptr) {
    text::console::print("C==没有f3SK位置\n");
    return;
  }
  // position must point to three floats; it is read only once the key's row has been found.
  to[0] = position[0];
  to[1] = position[1];
  to[2] = position[2];
}

void applyActivePreset(const Object* object, int32_t keyIndex) {
  using properties::memberOf;
  // An object without data takes the path of a mesh without properties.
  const Mesh* mesh = host::meshOf(object);
  const IDProperty* presets = memberOf(mesh != nullptr ? mesh->id.properties : nullptr, "MESH_BONE_PRESET");
  const IDProperty* settings = memberOf(presets, "MESH_MT");
  const IDProperty* byName = memberOf(settings, "MT");
  const IDProperty* active = memberOf(settings, "sActive");
  // Tested after the lookups that start from it, which therefore rely on memberOf accepting a null
  // group.
  if (settings == nullptr) {
    text::console::print("C=没有idpMeshS\n");
    return;
  }
  std::string_view activeName;
  if (!properties::stringOf(active, activeName)) {
    text::console::print("C=没有idp激活的设置名\n");
    return;
  }
  // Copied into a string because a string_view does not promise the terminator that c_str()
  // supplies.
  const IDProperty* recorded = memberOf(memberOf(byName, std::string(activeName).c_str()), "sDict");

  KeyBlock* block = host::keyBlock(object, keyIndex);
  if (block == nullptr) return;
  // The length is bounded because a name that fills its array has no terminator. The line is
  // printed even when the checks below then stop the call.
  text::console::print("SK=%.*s\n", static_cast<int>(strnlen(block->name, sizeof block->name)), block->name);
  if (recorded == nullptr || block->data == nullptr || object->type != OB_MESH) return;

  const properties::Collection items = properties::collectionOf(recorded);
  // The shorter side decides: with 10 vertices and 4 items, no row past the fourth is written.
  const host::Positions<float> rows = host::keyPositions(block).prefix(std::min(host::vertexCount(object), items.count));
  for (int32_t i = 0; i < rows.size(); ++i) {
    const IDProperty* item = &items.items[i];
    double x, y, z;
    // All three numbers are read before any is stored, so an incomplete item leaves its vertex as
    // it was and later items keep their index.
    if (!properties::numberAt(item, 0, x) || !properties::numberAt(item, 1, y) || !properties::numberAt(item, 2, z))
      continue;
    float* to = rows.row(i);
    to[0] = static_cast<float>(x);
    to[1] = static_cast<float>(y);
    to[2] = static_cast<float>(z);
  }
}

}  // namespace kovra::shapekey

/*
 * Reads property records whose contents may not match expectations: each reader checks the type,
 * and where needed the buffer and length, before following a pointer. Callers nest memberOf calls
 * and test only the final result.
 */
#include <cstring>

#include "properties/properties.h"
#include "shapekey/shapekey_internal.h"

namespace kovra::shapekey {

IDProperty* memberOf(const IDProperty* parent, const char* name) {
  if (parent != nullptr && parent->type != IDP_GROUP) return nullptr;
  return properties::findByName(parent, name);
}

bool stringOf(const IDProperty* property, std::string& out) {
  if (property == nullptr || property->type != IDP_STRING || property->data.pointer == nullptr) return false;
  const auto* text = static_cast<const char*>(property->data.pointer);
  // A negative len yields an empty string instead of a huge size_t. With len 5 and the bytes "ab",
  // zero, "xy", the result is "ab".
  out.assign(text, property->len > 0 ? strnlen(text, static_cast<size_t>(property->len)) : 0);
  return true;
}

bool numberAt(const IDProperty& array, int32_t index, double& out) {
  if (array.type != IDP_ARRAY || array.data.pointer == nullptr || index < 0 || index >= array.len) return false;
  const auto* bytes = static_cast<const unsigned char*>(array.data.pointer);
  switch (array.subtype) {
    case IDP_INT: {
      int32_t value;
      // memcpy makes no demand on the buffer's alignment; index 2 starts at byte 8.
      std::memcpy(&value, bytes + sizeof value * static_cast<size_t>(index), sizeof value);
      out = value;
      return true;
    }
    case IDP_FLOAT: {
      float value;
      std::memcpy(&value, bytes + sizeof value * static_cast<size_t>(index), sizeof value);
      out = value;
      return true;
    }
    case IDP_DOUBLE:
      std::memcpy(&out, bytes + sizeof out * static_cast<size_t>(index), sizeof out);
      return true;
    default:
      // On failure `out` keeps its old value.
      return false;
  }
}

IDProperty* collectionItems(const IDProperty* collection, int32_t& count) {
  // Set before the checks, so a caller may use the count even when null comes back.
  count = 0;
  if (collection == nullptr || collection->type != IDP_IDPARRAY || collection->data.pointer == nullptr) return nullptr;
  count = collection->len > 0 ? collection->len : 0;
  return static_cast<IDProperty*>(collection->data.pointer);
}

}  // namespace kovra::shapekey

#include "chain/node_properties.h"

#include "properties/properties.h"

namespace kovra::chain {

bool isKeyNode(const bNode* node) {
  return isKind(node, kNodePSR) || isKind(node, kNodeLocation) || isKind(node, kNodeRotate);
}

bool leavesFromNoStop(const bNodeLink* link) {
  return link->fromsock != nullptr && nameIs(link->fromsock->identifier, kSocketNoStop);
}

IDProperty* nodeInt(bNode* node, const wchar_t* name) {
  IDProperty* found = nullptr;
  properties::findOrCreateProperty(node, &node->prop, name, &found, true, IDP_INT);
  return found;
}

IDProperty* socketInt(bNode* node, bNodeSocket* socket, const wchar_t* name) {
  IDProperty* found = nullptr;
  properties::findOrCreateProperty(node, &socket->prop, name, &found, true, IDP_INT);
  return found;
}

IDProperty* collectionElement(const IDProperty* collection, int32_t index) {
  if (collection == nullptr || collection->type != IDP_IDPARRAY || collection->data.pointer == nullptr) return nullptr;
  if (index < 0 || index >= collection->len) return nullptr;
  return static_cast<IDProperty*>(collection->data.pointer) + index;
}

bool readFloat3(const IDProperty* member, float out[3]) {
  if (member == nullptr || member->type != IDP_ARRAY || member->subtype != IDP_FLOAT) return false;
  if (member->len < 3 || member->data.pointer == nullptr) return false;
  std::memcpy(out, member->data.pointer, 3 * sizeof(float));
  return true;
}

}  // namespace kovra::chain

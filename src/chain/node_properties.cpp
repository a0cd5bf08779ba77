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

}  // namespace kovra::chain

#include "chain/node_properties.h"

#include "kernel/CLIB_prop.h"
#include "properties/properties.h"

namespace kovra::chain {

bool isKeyNode(const bNode* node) {
  return isKind(node, kNodePSR) || isKind(node, kNodeLocation) || isKind(node, kNodeRotate);
}

bool leavesFromNoStop(const bNodeLink* link) {
  return link->fromsock != nullptr && nameIs(link->fromsock->identifier, kSocketNoStop);
}

namespace {

// find-or-create in the group at `slot`: a member the group holds is found by its stored
// name, as find-or-create would find it (the names are short of the 64-byte field); only a
// missing one goes through find-or-create, which creates it.
IDProperty* findOrCreateInt(bNode* node, IDProperty** slot, const PropertyName& name, bool* created) {
  if (*slot != nullptr)
    if (IDProperty* found = kernel::findMember(*slot, name.stored)) return found;
  if (created != nullptr) *created = true;
  IDProperty* found = nullptr;
  properties::findOrCreateProperty(node, slot, name.wide, &found, true, IDP_INT);
  return found;
}

}  // namespace

IDProperty* nodeInt(bNode* node, const PropertyName& name, bool* created) {
  return findOrCreateInt(node, &node->prop, name, created);
}

IDProperty* socketInt(bNode* node, bNodeSocket* socket, const PropertyName& name, bool* created) {
  return findOrCreateInt(node, &socket->prop, name, created);
}

}  // namespace kovra::chain

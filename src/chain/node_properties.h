// The add-on's node schema as the chain area reads it: node kinds and socket identifiers,
// the integer frame properties of nodes and sockets, and the key collections.
#pragma once

#include <cstdint>
#include <cstring>

#include "host/lists.h"
#include "kovra/records.h"
#include "properties/properties.h"
#include "properties/readers.h"
#include "properties/values.h"

namespace kovra::chain {

// ---- node kinds and socket identifiers (bNode.idname, bNodeSocket.identifier) -----------
inline constexpr char kNodeStart[] = "KOVRA_NodeStart";
inline constexpr char kNodePSR[] = "KOVRA_NodePSR";
inline constexpr char kNodeLocation[] = "KOVRA_NodeLocation";
inline constexpr char kNodeRotate[] = "KOVRA_NodeRotate";
inline constexpr char kNodeOutputGroup[] = "KOVRA_NodeOutPutGroup";

inline constexpr char kSocketInput[] = "INPUT";
inline constexpr char kSocketStartFrame[] = "start_frame";
inline constexpr char kSocketNoStop[] = "NO_STOP";

// ---- property names ---------------------------------------------------------------------

// A property name in both spellings: UTF-8 as the records store it, so that the passes
// find a member without converting its name on every look-up, and wide as find-or-create
// takes it (and traces a creation with it). Converts to the wide spelling.
struct PropertyName {
  const wchar_t* wide;
  const char* stored;
  constexpr operator const wchar_t*() const { return wide; }
};

inline constexpr PropertyName kNodeTime{L"ip节点时间", "ip节点时间"};  // key node: frames of the move; start: start frame
inline constexpr PropertyName kStopTime{L"ip停止时间", "ip停止时间"};  // frames held at the node's key
inline constexpr PropertyName kActualFrame{L"ip实际帧", "ip实际帧"};   // frame at which the node's span ends
inline constexpr PropertyName kNodeIndex{L"ip从开始第几个节点", "ip从开始第几个节点"};  // position of the key node in the walk
inline constexpr PropertyName kInterfaceStart{L"ip接口开始时刻", "ip接口开始时刻"};  // on the INPUT socket: the move begins
inline constexpr PropertyName kKeyRecord{L"cp物序此节点关键帧记录", "cp物序此节点关键帧记录"};  // one element per object
inline constexpr PropertyName kKeyLocation{L"fvp3loc", "fvp3loc"};
inline constexpr PropertyName kKeyEuler{L"fvp3euler", "fvp3euler"};

// The curve cache of a chain, on the node that holds it: written by the chain curve, read by
// the keyframe interpolation in cache mode. The collections are the caller's; their members
// are created on demand.
inline constexpr wchar_t kNodeClock[] = L"cp节点序时刻ξ";  // [node index].idx: clock at which the key node begins
inline constexpr wchar_t kClockValue[] = L"idx";
inline constexpr wchar_t kCurveCache[] = L"C物序cp曲线缓存";  // [object index].cpPSR[point index]
inline constexpr wchar_t kCurvePoints[] = L"cpPSR";           // elements hold fvp3loc and fvp3euler

// Whether a 64-byte name field holds exactly `literal`, terminator included. `literal` is
// shorter than the field.
template <size_t N>
bool nameIs(const char (&field)[64], const char (&literal)[N]) {
  static_assert(N <= 64, "the literal must fit the field");
  return std::memcmp(field, literal, N) == 0;
}

template <size_t N>
bool isKind(const bNode* node, const char (&idname)[N]) {
  return nameIs(node->idname, idname);
}

// KOVRA_NodePSR, KOVRA_NodeLocation or KOVRA_NodeRotate (KOVRA_NodeScale is not one).
bool isKeyNode(const bNode* node);

// Whether `link` leaves its node from the "NO_STOP" output (a link without a source socket
// does not).
bool leavesFromNoStop(const bNodeLink* link);

// A link the passes follow: one with a node at both ends. The host never leaves an end
// null; a damaged file may.
inline bool joinsTwoNodes(const bNodeLink* link) { return link->fromnode != nullptr && link->tonode != nullptr; }

// The link into `socket` when it comes from a node; null for an unlinked socket.
inline bNodeLink* feedOf(const bNodeSocket* socket) {
  bNodeLink* link = socket != nullptr ? socket->link : nullptr;
  return link != nullptr && link->fromnode != nullptr ? link : nullptr;
}

// The first socket of node->inputs with `identifier`, or null.
template <size_t N>
bNodeSocket* firstInput(const bNode* node, const char (&identifier)[N]) {
  for (bNodeSocket* s : host::linksOf<bNodeSocket>(&node->inputs))
    if (nameIs(s->identifier, identifier)) return s;
  return nullptr;
}

// The integer value record of an integer socket; null when the socket has none.
inline bNodeSocketValueInt* intSocketValue(const bNodeSocket* socket) {
  return static_cast<bNodeSocketValueInt*>(socket->default_value);
}

// ---- integer frame properties -----------------------------------------------------------

// Finds or creates the integer property `name` of the node (findOrCreateProperty with its
// trace, relabel and log line). Null only when the record cannot be allocated.
// `created`, when given, is set when the property was not found (find-or-create then
// traced, created and logged it, or ran out of memory).
IDProperty* nodeInt(bNode* node, const PropertyName& name, bool* created = nullptr);
// The same in the property group of `socket`, a socket of `node`.
IDProperty* socketInt(bNode* node, bNodeSocket* socket, const PropertyName& name, bool* created = nullptr);

// The member `name` of `group` (properties::findByName: a null group prints
// "  idp==NULL %d  \n").
inline IDProperty* findNamed(const IDProperty* group, const PropertyName& name) {
  return properties::findByName(group, name.stored);
}

// The frame a property holds (properties::intValue: an int, or a float or double holding
// exactly a whole int32); 0 for a missing property or one holding anything else.
inline int32_t valueOf(const IDProperty* property) {
  int32_t value = 0;
  return properties::intValue(property, value) ? value : 0;
}
// Writes into an integer property only: one of another type under the name is left as it is.
inline void setValue(IDProperty* property, int32_t value) { properties::setIntValue(property, value); }

// Frame arithmetic on 32-bit whole frames, wrapping like the host's ints on overflow.
inline int32_t framesPlus(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t framesMinus(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// ---- collections and keys ---------------------------------------------------------------

// Collection elements and float vectors are read through the bounded property views.
using properties::collectionElement;
using properties::readFloat3;

// The low 32 bits of an address as a signed int, as debug lines print records.
inline int32_t low32(const void* address) {
  return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)));
}

}  // namespace kovra::chain

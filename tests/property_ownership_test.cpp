// Property blocks the library hands to the host, taken through what the host's allocator
// does with them (the stand-in of support/host_allocator.h): every creation path, every
// record type, each record freed, duplicated and resized, values intact in the copies; and
// a long run of creations that leaves the heap where it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes its allocator has handed out and not had back.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__) || defined(_WIN32)
#include <malloc.h>
#endif

#include "kernel/CLIB_prop.h"
#include "kovra/chain.h"
#include "kovra/properties.h"
#include "kovra/shapekey.h"
#include "properties/properties.h"
#include "support/console_capture.h"
#include "support/debug_log.h"
#include "support/host_allocator.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::ConsoleCapture;
using kovra::test::HostFixture;
using kovra::test::Vec3;
namespace host_allocator = kovra::test::host_allocator;

namespace {

// ---- the records of a tree, with where each one is held ---------------------------------

// A record and the pointer that holds it: a slot (ID.properties, bNode.prop) or a link of a
// group's member list (`list` then names that list).
struct Held {
  IDProperty* record;
  IDProperty** holder;
  ListBase* list;
};

void collect(IDProperty** holder, ListBase* list, std::vector<Held>& out);

void collectMembers(IDProperty& group, std::vector<Held>& out) {
  IDProperty** holder = reinterpret_cast<IDProperty**>(&group.data.group.first);
  for (IDProperty* m = *holder; m != nullptr; m = m->next) {
    collect(holder, &group.data.group, out);
    holder = &m->next;
  }
}

void collect(IDProperty** holder, ListBase* list, std::vector<Held>& out) {
  IDProperty* record = *holder;
  if (record == nullptr) return;
  out.push_back({record, holder, list});
  if (record->type == IDP_GROUP) collectMembers(*record, out);
  if (record->type == IDP_IDPARRAY && record->data.pointer != nullptr)
    for (int32_t i = 0; i < record->len; ++i) {
      IDProperty& element = static_cast<IDProperty*>(record->data.pointer)[i];
      if (element.type == IDP_GROUP) collectMembers(element, out);
    }
}

std::vector<Held> recordsOf(const std::vector<IDProperty**>& slots) {
  std::vector<Held> out;
  for (IDProperty** slot : slots) collect(slot, nullptr, out);
  return out;
}

// Puts `moved` where `old` was held.
void replace(const Held& held, IDProperty* moved) {
  *held.holder = moved;
  if (held.list == nullptr) return;
  if (moved->next != nullptr) moved->next->prev = moved;
  if (held.list->last == held.record) held.list->last = moved;
}

// ---- what a record holds, compared with its copies ----------------------------------------

size_t bufferPayload(const IDProperty& p) {
  if (p.type == IDP_STRING) return 64;
  if (p.type != IDP_ARRAY || p.data.pointer == nullptr) return 0;
  const size_t element = p.subtype == IDP_GROUP ? 16 : p.subtype == IDP_DOUBLE ? 8 : 4;
  return element * static_cast<size_t>(p.totallen);
}

// The fields of the layout and the buffer's bytes; for a group the members, in order.
std::string contentOf(const IDProperty& p) {
  std::string text(reinterpret_cast<const char*>(&p.type), offsetof(IDProperty, data) - offsetof(IDProperty, type));
  text.append(reinterpret_cast<const char*>(&p.data.val), sizeof p.data.val + sizeof p.data.val2);
  text.append(reinterpret_cast<const char*>(&p.len), sizeof p.len + sizeof p.totallen);
  if (const size_t bytes = bufferPayload(p)) text.append(static_cast<const char*>(p.data.pointer), bytes);
  if (p.type == IDP_GROUP)
    for (auto* m = static_cast<const IDProperty*>(p.data.group.first); m != nullptr; m = m->next)
      text += "{" + contentOf(*m) + "}";
  return text;
}

// ---- the creation paths -------------------------------------------------------------------

// A fixture with the slots whose trees the path extends.
struct Scenario {
  HostFixture host;
  std::vector<IDProperty**> slots;
  test::TemporaryDebugLog debugLog;
};

IDProperty* element(IDProperty* collection, int32_t i) { return HostFixture::element(collection, i); }

// Every record type the kernel makes, linked into a host group.
void kernelRecords(Scenario& s) {
  Object* object = s.host.object("OBCube");
  IDProperty* group = s.host.properties(&object->id);
  s.slots.push_back(&object->id.properties);
  struct Make {
    char type;
    char element;
    int32_t count;
  } makes[] = {{IDP_STRING, 0, 0}, {IDP_INT, 0, 0},       {IDP_FLOAT, 0, 0},       {IDP_DOUBLE, 0, 0},
               {IDP_GROUP, 0, 0},  {IDP_ID, 0, 0},        {IDP_ARRAY, IDP_INT, 3}, {IDP_ARRAY, IDP_FLOAT, 5},
               {IDP_ARRAY, IDP_GROUP, 2}, {IDP_ARRAY, IDP_DOUBLE, 7}, {IDP_ARRAY, IDP_FLOAT, 0}};
  int serial = 0;
  for (const Make& m : makes) {
    kernel::IDPropertyTemplate value;
    value.i = 41 + serial;
    value.f = 0.5f + static_cast<float>(serial);
    value.d = 1.25 + serial;
    value.array.type = m.element;
    value.array.len = m.count;
    IDProperty* p = kernel::IDP_New(m.type, value, ("p" + std::to_string(serial++)).c_str());
    ASSERT_NE(p, nullptr);
    if (m.type == IDP_STRING) std::memcpy(p->data.pointer, "text", 5);
    if (m.type == IDP_ARRAY && m.count > 0)
      for (size_t b = 0; b < bufferPayload(*p); ++b) static_cast<unsigned char*>(p->data.pointer)[b] = static_cast<unsigned char>(b + 1);
    ASSERT_TRUE(kernel::IDP_AddToGroup(group, p));
  }
}

// findOrCreateProperty of every type code into a node without a group (the group is made).
void findOrCreateEveryType(Scenario& s) {
  bNode* node = s.host.node("KOVRA_NodePSR", "PSR", "PSR");
  s.slots.push_back(&node->prop);
  for (int32_t type = 0; type <= 9; ++type) {
    IDProperty* made = nullptr;
    properties::findOrCreateProperty(node, &node->prop, (L"m" + std::to_wstring(type)).c_str(), &made, true, type);
  }
}

// The timing pass on a start node and a key node that hold no properties yet.
void timingPass(Scenario& s) {
  bNodeTree* tree = s.host.nodeTree();
  bNode* start = s.host.node("KOVRA_NodeStart", "Start");
  bNode* key = s.host.node("KOVRA_NodePSR", "Key");
  bNodeSocket* input = s.host.addInput(key, "INPUT");
  s.host.link(tree, start, s.host.socket("OUTPUT"), key, input);
  s.slots = {&start->prop, &key->prop, &input->prop};
  ΔΔUPDATE本链节点时刻(tree, key);
}

// The walk of a chain Start -> A (which numbers A in a property it creates), then its curve
// stored into the start node's cache collections.
void curveCache(Scenario& s) {
  HostFixture& host = s.host;
  bNodeTree* tree = host.nodeTree();
  auto keyNode = [&host](const char* idname, const std::string& name, int32_t time, Vec3 at) {
    bNode* n = host.node(idname, name, name);
    n->prop = host.group("");
    host.add(n->prop, host.intProperty("ip节点时间", time));
    IDProperty* keys = host.add(n->prop, host.collection("cp物序此节点关键帧记录", 1));
    for (const char* name3 : {"fvp3loc", "fvp3euler"})
      std::memcpy(host.add(element(keys, 0), host.arrayProperty(name3, IDP_FLOAT, 3))->data.pointer, at.data(), sizeof at);
    return n;
  };
  bNode* start = keyNode("KOVRA_NodeStart", "Start", 1, {0, 0, 0});
  host.intValue(host.addInput(start, "start_frame"), 0);
  bNode* a = keyNode("KOVRA_NodePSR", "A", 4, {4, 8, 12});
  host.link(tree, start, host.socket("OUTPUT"), a, host.addInput(a, "INPUT"));
  int32_t counted[2] = {0, 0};
  ΔΔ计算链节点数与路径点数(tree, start, 1, counted);
  ASSERT_EQ(counted[1], 4);
  host.add(start->prop, host.collection("cp节点序时刻ξ", 2));
  IDProperty* curves = host.add(start->prop, host.collection("C物序cp曲线缓存", 1));
  host.add(element(curves, 0), host.collection("cpPSR", 5));
  std::vector<float> keysOut(6), curveOut(15);
  ΔΔ计算本链节点曲线loc(start, host.object("OBCube"), 0, 4, keysOut.data(), curveOut.data(), keysOut.data(),
                     curveOut.data());
  s.slots = {&start->prop, &a->prop};
}

// Distance weights into the entries of a node's group collection.
void distanceWeights(Scenario& s) {
  HostFixture& host = s.host;
  Scene* scene = host.scene();
  for (const auto& [name, x] : {std::pair{"OB锚", 0.0f}, std::pair{"OB甲", 1.0f}, std::pair{"OB乙", 3.0f}}) {
    Object* o = host.object(name);
    o->obmat[3][0] = x;
    host.addBase(scene, o);
  }
  bNode* node = host.node("KOVRA_NodeOutPutGroup", "组");
  node->prop = host.group("");
  IDProperty* entries = host.add(node->prop, host.collection("cp群组物体", 2));
  host.add(element(entries, 0), host.stringProperty("name", "甲"));
  host.add(element(entries, 1), host.stringProperty("name", "乙"));
  host.add(node->prop, host.stringProperty("sp计算距离物体", "锚"));
  s.slots = {&node->prop};
  ΔΔ计算V距离权重(host.context(scene), node);
}

// The dictionary export on a datablock with a group.
void dictionaryProperty(Scenario& s) {
  Object* object = s.host.object("OBCube");
  s.host.properties(&object->id);
  s.slots = {&object->id.properties};
  ΔΔ创建字典属性(nullptr, object->id);
}

struct Path {
  const char* name;
  std::function<void(Scenario&)> run;
  size_t made;  // the records the path makes
  std::set<int> types;  // their type codes
};

// ---- every library-made record through the host's free, duplicate and resize ---------------

TEST(PropertyOwnership, EveryMadeBlockPassesTheHostsFreeDuplicateAndResize) {
  const Path paths[] = {
      {"kernel records", kernelRecords, 11, {IDP_STRING, IDP_INT, IDP_FLOAT, IDP_DOUBLE, IDP_GROUP, IDP_ID, IDP_ARRAY}},
      {"find-or-create", findOrCreateEveryType, 11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"timing pass", timingPass, 8, {IDP_GROUP, IDP_INT}},
      {"chain walk and curve cache", curveCache, 12, {IDP_INT, IDP_ARRAY}},
      {"distance weights", distanceWeights, 2, {IDP_FLOAT}},
      {"dictionary export", dictionaryProperty, 1, {IDP_INT}},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    Scenario s;
    ConsoleCapture quiet;
    path.run(s);
    quiet.stop();
    // The fixture's records carry the stand-in's record length, the library's their own:
    // a library record without the header is missed here and fails the count.
    std::vector<Held> made;
    for (const Held& held : recordsOf(s.slots))
      if (host_allocator::lengthOf(held.record) == kernel::kRecordBytes) made.push_back(held);
    ASSERT_EQ(made.size(), path.made);
    std::set<int> types;
    for (const Held& held : made) types.insert(held.record->type);
    EXPECT_EQ(types, path.types);

    // Members before their group and later members before earlier ones, so that every
    // holder is still in place when its record moves.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
      const Held& held = *it;
      IDProperty* p = held.record;
      SCOPED_TRACE(p->name);
      // The blocks as the host reads them: the record's zero tail, the buffer's exact length.
      const auto* bytes = reinterpret_cast<const unsigned char*>(p);
      for (size_t b = sizeof(IDProperty); b < kernel::kRecordBytes; ++b) ASSERT_EQ(bytes[b], 0) << "tail byte " << b;
      const size_t payload = bufferPayload(*p);
      if (payload != 0) {
        EXPECT_EQ(host_allocator::lengthOf(p->data.pointer), (payload + 3) / 4 * 4);
      }
      if (p->type == IDP_ARRAY && p->len == 0) {
        EXPECT_EQ(p->data.pointer, nullptr);
      }

      // Duplicate (with everything hanging off it), compare, free the copy.
      const std::string content = contentOf(*p);
      IDProperty* copy = host_allocator::copyProperty(p);
      EXPECT_EQ(contentOf(*copy), content);
      host_allocator::freeProperty(copy);

      // Resize the buffer (an edit) and the record itself; the tree then holds the moved
      // blocks, which the fixture frees with the tree.
      if (payload != 0) p->data.pointer = host_allocator::resize(p->data.pointer, 2 * payload);
      auto* moved = static_cast<IDProperty*>(host_allocator::resize(p, kernel::kRecordBytes + 40));
      replace(held, moved);
      EXPECT_EQ(contentOf(*moved), content);
    }
  }
}

// ---- many creations into a group the host then frees whole: the heap stays flat ---------

size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
  return mallinfo2().uordblks;
#elif defined(_WIN32)
  size_t used = 0;
  _HEAPINFO entry{};
  while (_heapwalk(&entry) == _HEAPOK)
    if (entry._useflag == _USEDENTRY) used += entry._size;
  return used;
#else
  return 0;
#endif
}

TEST(PropertyOwnership, CreationsIntoAFreedGroupLeaveTheHeapFlat) {
#ifdef _WIN32
  // Under wine every creation's log line and console lines cost about 0.7 ms: 10^4 calls
  // here, and the stand-in host executables repeat the check with their own runtimes.
  constexpr int kRounds = 100, kMembers = 100;
#else
  constexpr int kRounds = 1000, kMembers = 100;  // 10^5 find-or-create calls
#endif
  std::vector<std::wstring> names;
  for (int m = 0; m < kMembers; ++m) names.push_back(L"ip" + std::to_wstring(m));
  test::TemporaryDebugLog debugLog;
  ConsoleCapture quiet;
  auto round = [&names] {
    IDProperty* group = nullptr;
    for (const std::wstring& name : names) {
      IDProperty* made = nullptr;
      properties::findOrCreateProperty(nullptr, &group, name.c_str(), &made, true, IDP_INT);
    }
    const int32_t members = group->len;
    host_allocator::freeProperty(group);
    return members;
  };
  ASSERT_EQ(round(), kMembers);  // the first round fills the library's caches
  const size_t before = heapInUse();
  for (int r = 1; r < kRounds; ++r) ASSERT_EQ(round(), kMembers);
  const size_t after = heapInUse();
  quiet.stop();
  // One record left behind per round would be more than 16 kB.
  EXPECT_LT(after > before ? after - before : 0, 4u * 1024) << before << " -> " << after;
}

}  // namespace

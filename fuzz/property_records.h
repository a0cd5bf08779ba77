// Builds property trees the way a damaged file or another add-on may leave them, from fuzz
// input: member lists that loop, len and totallen that disagree (one of them always within
// the real buffer, which is all a reader can go by), null buffers, records of unexpected
// types, names that fill their 64 bytes without a terminator.
//
// Every record and buffer it makes is a block of the host allocator's stand-in, kept and
// freed with the builder, whatever the lists look like afterwards; records the library
// linked into its groups are freed as the host frees them (host_allocator::freeProperty),
// so every record the library made passes the host's checks.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "kovra/records.h"
#include "support/host_allocator.h"

#include "fuzz_reader.h"

namespace kovra::fuzz {

class PropertyRecords {
 public:
  // Names the exports look for, so that lookups find something to read.
  static constexpr const char* kNames[] = {
      "iO",      "oA",      "oS", "sO",   "f_oA", "fWeight", "1",        "test",           "MESH_BONE_PRESET",
      "MESH_MT", "sActive", "MT", "sDict", "P",   "name",    "ip属性", "fp距离权重", "cp群组物体",
      "sp计算距离物体", "SHAPEKEY", "MESH", "A", "B"};

  explicit PropertyRecords(Reader& in) : in_(in) {}
  ~PropertyRecords() {
    // Members the library created and linked into the groups made here.
    std::vector<IDProperty*> foreign;
    for (IDProperty* group : groups_) {
      std::set<IDProperty*> seen;
      for (auto* m = static_cast<IDProperty*>(group->data.group.first); m != nullptr && seen.insert(m).second;
           m = m->next)
        if (owned_.count(m) == 0) foreign.push_back(m);
    }
    std::set<IDProperty*> unique(foreign.begin(), foreign.end());
    for (IDProperty* p : unique) test::host_allocator::freeProperty(p);
    for (void* block : blocks_) test::host_allocator::release(block);
  }
  PropertyRecords(const PropertyRecords&) = delete;
  PropertyRecords& operator=(const PropertyRecords&) = delete;

  // A zeroed block of `bytes` that lives as long as the builder.
  void* block(size_t bytes) {
    void* p = test::host_allocator::allocate(bytes);
    blocks_.push_back(p);
    return p;
  }

  // A fixed-width name: one of kNames, or the field filled without a terminator.
  void name(char* field, size_t width) {
    const uint8_t pick = in_.byte();
    if (pick == 0xFF) {
      std::memset(field, 'a' + in_.byte() % 26, width);
      return;
    }
    const char* chosen = kNames[pick % (sizeof kNames / sizeof kNames[0])];
    std::strncpy(field, chosen, width - 1);
  }

  // A group of up to 8 members, nested `depth` levels at most; its list may loop.
  IDProperty* group(int depth) {
    IDProperty* g = record(IDP_GROUP);
    groups_.push_back(g);
    const int members = in_.byte() % 9;
    std::vector<IDProperty*> list;
    for (int i = 0; i < members; ++i) list.push_back(member(depth));
    for (size_t i = 0; i < list.size(); ++i) {
      list[i]->next = i + 1 < list.size() ? list[i + 1] : nullptr;
      list[i]->prev = i > 0 ? list[i - 1] : nullptr;
    }
    if (!list.empty()) {
      g->data.group.first = list.front();
      g->data.group.last = list.back();
      const uint8_t loop = in_.byte();
      if (loop % 4 == 0) list.back()->next = list[loop / 4 % list.size()];  // a loop back
    }
    g->len = static_cast<int32_t>(list.size());
    return g;
  }

 private:
  IDProperty* record(char type) {
    auto* p = static_cast<IDProperty*>(block(test::host_allocator::kRecordBytes));
    owned_.insert(p);
    p->type = type;
    name(p->name, sizeof p->name);
    return p;
  }

  // len and totallen around a buffer of `real` elements: one of them never exceeds it.
  void lengths(IDProperty* p, int32_t real) {
    const int32_t other = in_.byte() % 3 == 0 ? in_.int32() : real + in_.byte() % 4 - 2;
    const int32_t within = real - in_.byte() % 2;
    if (in_.byte() % 2 == 0) {
      p->len = other;
      p->totallen = within;
    } else {
      p->len = within;
      p->totallen = other;
    }
  }

  IDProperty* member(int depth) {
    static const char kTypes[] = {IDP_STRING, IDP_INT, IDP_FLOAT, IDP_ARRAY, IDP_GROUP, IDP_DOUBLE, IDP_IDPARRAY, 3};
    const char type = kTypes[in_.byte() % sizeof kTypes];
    IDProperty* p = record(type == IDP_GROUP && depth <= 0 ? IDP_INT : type);
    switch (p->type) {
      case IDP_GROUP: {
        IDProperty* inner = group(depth - 1);
        std::memcpy(inner->name, p->name, sizeof p->name);
        inner->next = nullptr;
        owned_.insert(inner);
        *p = *inner;  // the member itself is the group; `inner` stays as an unused record
        groups_.push_back(p);
        break;
      }
      case IDP_STRING: {
        const int32_t size = in_.byte() % 12;
        auto* text = static_cast<char*>(block(static_cast<size_t>(size)));
        for (int32_t i = 0; i < size; ++i) text[i] = static_cast<char>(in_.byte() % 2 == 0 ? 'A' + in_.byte() % 3 : 0);
        p->data.pointer = in_.byte() % 8 == 0 ? nullptr : text;
        lengths(p, size);
        break;
      }
      case IDP_ARRAY: {
        static const char kElements[] = {IDP_INT, IDP_FLOAT, IDP_DOUBLE, IDP_GROUP};
        p->subtype = kElements[in_.byte() % sizeof kElements];
        const int32_t count = in_.byte() % 6;
        p->data.pointer = in_.byte() % 8 == 0 ? nullptr : block(8 * static_cast<size_t>(count));
        if (p->data.pointer != nullptr)
          for (int32_t i = 0; i < 2 * count; ++i) static_cast<int32_t*>(p->data.pointer)[i] = in_.int32();
        lengths(p, count);
        break;
      }
      case IDP_IDPARRAY: {
        const int32_t count = in_.byte() % 4;
        auto* items = static_cast<IDProperty*>(block(sizeof(IDProperty) * static_cast<size_t>(count)));
        for (int32_t i = 0; i < count; ++i) {
          IDProperty* element = depth > 0 && in_.byte() % 2 == 0 ? group(depth - 1) : member(0);
          items[i] = *element;
          items[i].next = items[i].prev = nullptr;
          if (items[i].type == IDP_GROUP) groups_.push_back(&items[i]);
        }
        p->data.pointer = in_.byte() % 8 == 0 ? nullptr : items;
        lengths(p, count);
        break;
      }
      default:
        p->data.val = in_.int32();
        p->data.val2 = in_.int32();
        break;
    }
    return p;
  }

  Reader& in_;
  std::vector<void*> blocks_;
  std::set<IDProperty*> owned_;
  std::vector<IDProperty*> groups_;
};

}  // namespace kovra::fuzz

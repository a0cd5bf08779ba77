// The parent/child registry written out as the plain algorithm: the parent's list scanned
// for a duplicate on every add, the nesting recursive with the path kept in a list that is
// searched at every record (the record that meets an object of its path again gets an empty
// list). The tests hold the library's registry to it record for record, and the benchmark
// measures the library against it. No console output.
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "kovra/records.h"

namespace kovra::test {

struct ReferenceRecord {
  Object* o = nullptr;
  Object* parent = nullptr;
  float matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  std::vector<ReferenceRecord> Vpare;
};
using ReferenceList = std::vector<ReferenceRecord>;

class ReferenceRegistry {
 public:
  std::map<Object*, ReferenceList> keys;

  void add(Object* child) {
    Object* parent = child->parent;
    if (parent == nullptr) return;
    ReferenceRecord record;
    record.o = child;
    record.parent = parent;
    const auto entry = keys.find(parent);
    if (entry == keys.end()) {
      keys[parent].push_back(record);
      return;
    }
    for (const ReferenceRecord& r : entry->second)
      if (r.o == child) return;
    entry->second.push_back(record);
  }

  void clear() { keys.clear(); }

  void remove(const Object* object) {
    for (auto entry = keys.begin(); entry != keys.end();)
      entry = entry->first == object ? keys.erase(entry) : std::next(entry);
  }

  void rebuild() {
    for (auto& entry : keys) {
      std::vector<const Object*> path{entry.first};
      for (ReferenceRecord& record : entry.second) nest(record, path);
    }
  }

  // Bases with a null object are skipped.
  void build(const Scene* scene) {
    clear();
    for (auto* base = static_cast<const Base*>(scene->base.first); base != nullptr; base = base->next)
      if (base->object != nullptr && base->object->parent != nullptr) add(base->object);
    rebuild();
  }

 private:
  void nest(ReferenceRecord& record, std::vector<const Object*>& path) {
    const auto entry = keys.find(record.o);
    if (entry == keys.end()) return;
    if (std::find(path.begin(), path.end(), record.o) != path.end()) {
      record.Vpare.clear();
      return;
    }
    const ReferenceList& current = entry->second;
    bool keep = false;
    for (const ReferenceRecord& a : current)
      for (const ReferenceRecord& b : record.Vpare)
        if (a.o == b.o && a.Vpare.size() == b.Vpare.size()) keep = true;
    if (!keep) record.Vpare = current;
    path.push_back(record.o);
    for (ReferenceRecord& nested : record.Vpare) nest(nested, path);
    path.pop_back();
  }
};

}  // namespace kovra::test

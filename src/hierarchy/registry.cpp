// The parent/child registry and its editing operations.
#include "hierarchy/registry.h"

#include <algorithm>
#include <ostream>

#include "text/console.h"

namespace kovra::hierarchy {

namespace {

Registry gRegistry;

int keyCount() { return static_cast<int>(gRegistry.size()); }

// The keep rule of the rebuild: an old nested list that still shares a child, with as many
// nested records, with the registry's list is left as it is.
bool stillMatches(const ChildList& current, const ChildList& nested) {
  return std::any_of(current.begin(), current.end(), [&](const ChildRecord& a) {
    return std::any_of(nested.begin(), nested.end(),
                       [&](const ChildRecord& b) { return a.o == b.o && a.Vpare.size() == b.Vpare.size(); });
  });
}

// Refills record.Vpare from the registry's list of record.o and descends into it. `path`
// holds the key and the objects of the enclosing records: meeting one of them again means
// the parent links loop, and the record closes the loop with an empty list instead of
// nesting for ever.
void nest(ChildRecord& record, std::vector<const Object*>& path) {
  const auto entry = gRegistry.find(record.o);
  if (entry == gRegistry.end()) return;
  if (std::find(path.begin(), path.end(), record.o) != path.end()) {
    record.Vpare.clear();
    return;
  }
  if (!stillMatches(entry->second, record.Vpare)) record.Vpare = entry->second;
  path.push_back(record.o);
  for (ChildRecord& nested : record.Vpare) nest(nested, path);
  path.pop_back();
}

}  // namespace

const Registry& registry() { return gRegistry; }

const ChildList* childRecords(const Object* parent) {
  const auto entry = gRegistry.find(const_cast<Object*>(parent));
  return entry != gRegistry.end() ? &entry->second : nullptr;
}

void addChild(Object* child) {
  Object* parent = child->parent;
  if (parent == nullptr) return;
  ChildRecord record;
  record.o = child;
  record.parent = parent;
  const auto entry = gRegistry.find(parent);
  if (entry != gRegistry.end()) {
    ChildList& children = entry->second;
    if (std::any_of(children.begin(), children.end(), [&](const ChildRecord& r) { return r.o == child; })) return;
    children.push_back(std::move(record));
    console::print("在原来子物,再添加一个 =%s    父=%s   size= %d\n", child->id.name, parent->id.name, keyCount());
    return;
  }
  gRegistry.emplace(parent, ChildList{std::move(record)});
  console::print("添加了一个子物体=%s   父=%s   size= %d\n", child->id.name, parent->id.name, keyCount());
}

void clear() {
  console::print("ΔΔ清空父子层级GGLIB  size=%d  \n", keyCount());
  gRegistry.clear();
}

void removeParent(const Object* object) {
  for (auto entry = gRegistry.begin(); entry != gRegistry.end();) {
    console::print("总父=%s   \n", entry->first->id.name);
    if (entry->first == object) {
      entry = gRegistry.erase(entry);
      console::print("删除这个物件从父子层级   %s   \n", object->id.name);
    } else {
      ++entry;
    }
  }
}

void rebuildNesting() {
  console::narrow() << console::gbk("ΔΔ再建父子嵌套关系 Do父Vpare子相对父ιGG.size") << gRegistry.size() << std::endl;
  std::vector<const Object*> path;
  for (auto& [parent, children] : gRegistry) {
    path.assign(1, parent);
    for (ChildRecord& record : children) nest(record, path);
  }
}

void buildFromScene(const bContext* context) {
  console::print(" ΔΔ场景建立父子LIB   \n");
  clear();
  for (auto* base = static_cast<Base*>(context->data.scene->base.first); base != nullptr; base = base->next)
    if (base->object->parent != nullptr) addChild(base->object);
  rebuildNesting();
}

}  // namespace kovra::hierarchy

// The parent/child registry kept between calls (contracts: include/kovra/hierarchy.h).
//
// The keyframe interpolation reads it after moving an object:
//
//   if (const ChildList* children = hierarchy::childRecords(object))
//     for (const ChildRecord& child : *children) ...  // child.o, then child.Vpare, recursively
//
// The nesting is finite even when the host's parent links loop, so such a walk terminates;
// a record kept from an earlier nesting may still name an object again further down after
// the host reparented. Readers never change it. A deep chain nests as deep as it is long:
// records copy and destroy their nested lists without recursing per level.
//
// registry() and childRecords() are internal: the test suite, linked with the library's
// objects, inspects the registry through them; the host interface does not depend on them.
#pragma once

#include <map>
#include <vector>

#include "kovra/records.h"

namespace kovra::hierarchy {

struct ChildRecord;
using ChildList = std::vector<ChildRecord>;

// One child of a registered parent. A value: copying copies the nested list deeply (may
// throw std::bad_alloc); copying and destroying take no stack per nesting level. The fields
// walks read (o, Vpare) come first, so a large nesting is walked with fewer cache lines.
struct ChildRecord {
  Object* o = nullptr;       // the child
  Object* parent = nullptr;  // the child's Object.parent when the record was made
  ChildList Vpare;           // nested copy of o's own records; empty until a rebuild
  float matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};  // identity, kept as is

  ChildRecord() = default;
  ChildRecord(const ChildRecord& other);
  ChildRecord(ChildRecord&& other) noexcept = default;
  ChildRecord& operator=(const ChildRecord& other);
  ChildRecord& operator=(ChildRecord&& other) noexcept;
  ~ChildRecord();
};

// Parent -> its child records, keys in ascending pointer order; every key has a record.
using Registry = std::map<Object*, ChildList>;

// The registry (empty at load, emptied at unload).
const Registry& registry();

// The child records of `parent`, or null when it is not a registered parent.
const ChildList* childRecords(const Object* parent);

// ---- Editing (the registry exports) ------------------------------------------------------

// ΔΔ场景建立父子LIB: clear, add every parented object of the active scene, rebuild.
void buildFromScene(const bContext* context) noexcept;
// ΔΔ场景添加单个o子到父GGLIB: a record for `child` in its parent's list.
void addChild(Object* child) noexcept;
// ΔΔ清空父子层级GGLIB: removes every key.
void clear() noexcept;
// ΔΔ删除这个物从父子层级GG: removes `object`'s entry as a parent.
void removeParent(const Object* object) noexcept;
// ΔΔ再建父子嵌套关系: refills the nested copies of every record.
void rebuildNesting() noexcept;

}  // namespace kovra::hierarchy

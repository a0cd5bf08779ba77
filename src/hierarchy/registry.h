// The parent/child registry: the library's own picture of the scene's hierarchy, kept
// between calls.
//
// Each registered parent maps to the records of its children; each record carries a nested
// copy of its child's own records, so a walk from a parent reaches every descendant without
// reading the host. The keyframe interpolation reads it after moving an object:
//
//   if (const ChildList* children = hierarchy::childRecords(object))
//     for (const ChildRecord& child : *children) ...  // child.o, then child.Vpare, recursively
//
// The nesting is finite even when the host's parent links loop (see rebuildNesting), so such
// a walk terminates; a record kept from an earlier nesting may still name an object again
// further down after the host reparented. Readers never change it.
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

// One child of a registered parent. A value: copying copies the nested list deeply.
struct ChildRecord {
  Object* o = nullptr;       // the child
  Object* parent = nullptr;  // the child's Object.parent when the record was made
  float matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};  // identity, kept as is
  ChildList Vpare;           // nested copy of o's own records; empty until a rebuild
};

// Parent -> its child records, keys in ascending pointer order; every key has a record.
using Registry = std::map<Object*, ChildList>;

// The registry (empty at load, emptied at unload).
const Registry& registry();

// The child records of `parent`, or null when it is not a registered parent.
const ChildList* childRecords(const Object* parent);

// ---- editing (the registry exports) ------------------------------------------------------

// " ΔΔ场景建立父子LIB   \n", then clear(), addChild() for every parented object of the
// context's active scene in base order, and rebuildNesting().
void buildFromScene(const bContext* context);

// Adds a record for `child` to the list of its Object.parent (the key is created when
// missing) and prints the new-parent or existing-parent line. Nothing happens, silently,
// for an object without a parent or one already in its parent's list.
void addChild(Object* child);

// "ΔΔ清空父子层级GGLIB  size=%d  \n" with the key count, then removes every key.
void clear();

// Prints "总父=%s   \n" for every key in order and removes the entry of `object` as a
// parent ("删除这个物件从父子层级   %s   \n"); records in which it is a child stay.
void removeParent(const Object* object);

// Writes the key count to the narrow stream, then refills the nested copies of every
// record from the registry's lists, recursively.
void rebuildNesting();

}  // namespace kovra::hierarchy

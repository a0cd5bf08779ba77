// Object hierarchy: the library's parent/child registry and direct scene queries.
//
// The registry maps each parent object to the records of its children, each record holding
// a nested copy of its child's own records; the node-chain animation reads it to carry an
// object's move down to its descendants. It keeps host object pointers between calls and is
// valid only while those objects exist unchanged: after objects are deleted or reparented,
// rebuild it (ΔΔ场景建立父子LIB) or clear it. Names are printed as whole ID.name values
// (type code included); messages go to standard output in GBK.
#pragma once

#include <vector>

#include "kovra/api.h"
#include "kovra/records.h"

KOVRA_BEGIN_DECL

/// Builds the registry from the context's active scene.
/// Inputs: context (not null, with an active scene). Prints " ΔΔ场景建立父子LIB   \n", then
/// clears the registry (with its line), adds every object of Scene.base that has a parent in
/// base order (with their lines) and rebuilds the nested copies (with its line). A scene
/// without parented objects leaves the registry empty.
KOVRA_API void ΔΔ场景建立父子LIB(kovra::bContext* context) KOVRA_NOEXCEPT;

/// Adds a record for `child` to the list of its Object.parent.
/// Inputs: scene (not used, may be null), child (not null). A new parent key prints
/// "添加了一个子物体=%s   父=%s   size= %d\n" (child, parent, key count with the new key);
/// a further child of a known parent "在原来子物,再添加一个 =%s    父=%s   size= %d\n". An
/// object without a parent, or already in its parent's list, changes nothing and prints
/// nothing. Nested copies follow only at the next rebuild.
KOVRA_API void ΔΔ场景添加单个o子到父GGLIB(kovra::Scene* scene, kovra::Object* child) KOVRA_NOEXCEPT;

/// Empties the registry. Prints "ΔΔ清空父子层级GGLIB  size=%d  \n" with the key count
/// before (0 when already empty).
KOVRA_API void ΔΔ清空父子层级GGLIB() KOVRA_NOEXCEPT;

/// Removes `object`'s entry as a parent, with all its records.
/// Inputs: object (compared only, may be null). Prints "总父=%s   \n" for every key in
/// ascending order and "删除这个物件从父子层级   %s   \n" after the removed one. Records in
/// which the object is a child stay; an object that is no key changes nothing.
KOVRA_API void ΔΔ删除这个物从父子层级GG(kovra::Object* object) KOVRA_NOEXCEPT;

/// Refills the nested copies of every record from the registry's lists, recursively.
/// Writes "ΔΔ再建父子嵌套关系 Do父Vpare子相对父ιGG.size", the key count and a line end.
/// A nested list that still shares a child (with as many nested records) with the
/// registry's list is kept as it is. Where parent links loop, the record that meets an
/// object again along its path gets an empty nested list, so the nesting stays finite.
KOVRA_API void ΔΔ再建父子嵌套关系() KOVRA_NOEXCEPT;

/// The direct children of `parent` among the scene's objects.
/// Inputs: scene (not null); parent (null selects the objects without a parent).
/// Output: a new vector (caller deletes it) of the objects of Scene.base, in base order,
/// whose Object.parent is `parent`; each printed as "添加了一个物体  %s\n". Empty, with no
/// line, when there is none.
KOVRA_API std::vector<kovra::Object*>* VoΔΔ找子级(kovra::Scene* scene, kovra::Object* parent) KOVRA_NOEXCEPT;

/// The scene's objects whose whole ID.name ("OBCube") is the name of a member of `group`.
/// Inputs: group (may be null), scene (not null). Output: a new vector (caller deletes it)
/// in base order, each object at most once; members' types and values are ignored. Prints
/// "场景物名=  %s\n" per base, "s属性名=  %s\n" per member compared and "找到了一个物体  %s\n"
/// per match (the member walk stops there). A null group prints "找不到属性" (no line end)
/// and gives null; an empty group gives an empty vector.
KOVRA_API std::vector<kovra::Object*>* VoΔΔ找属性里所有物(kovra::IDProperty* group, kovra::Scene* scene) KOVRA_NOEXCEPT;

/// No effect: changes no record and prints nothing, whatever its arguments context, scene
/// and base (all may be null).
KOVRA_API void outline_delete_hierarchy(kovra::bContext* context, kovra::Scene* scene, kovra::Base* base) KOVRA_NOEXCEPT;

KOVRA_END_DECL

// Scene queries that read the host's objects directly (not the registry).
#pragma once

#include <vector>

#include "kovra/records.h"

namespace kovra::hierarchy {

// The objects of the scene's bases whose Object.parent is `parent` (null: the root
// objects), in base order, each printed as "添加了一个物体  %s\n". The caller deletes the
// new vector.
std::vector<Object*>* childrenOf(const Scene* scene, const Object* parent);

// The objects of the scene whose whole ID.name is the name of a member of `group`, in base
// order, each at most once; prints every base and every member compared. A null group
// prints "找不到属性" and gives null. The caller deletes the new vector.
std::vector<Object*>* objectsNamedIn(const IDProperty* group, const Scene* scene);

}  // namespace kovra::hierarchy

// Scene queries that read the host's objects directly, not the registry (contracts:
// include/kovra/hierarchy.h).
#pragma once

#include <vector>

#include "kovra/records.h"

namespace kovra::hierarchy {

// VoΔΔ找子级: the direct children of `parent` (null: the root objects) in base order.
std::vector<Object*>* childrenOf(const Scene* scene, const Object* parent) noexcept;

// VoΔΔ找属性里所有物: the scene's objects named by a member of `group`, in base order.
std::vector<Object*>* objectsNamedIn(const IDProperty* group, const Scene* scene) noexcept;

}  // namespace kovra::hierarchy

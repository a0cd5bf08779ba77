// Exported names of the hierarchy area; each forwards to kovra::hierarchy.
#include "kovra/hierarchy.h"

#include "hierarchy/registry.h"
#include "hierarchy/scene_queries.h"

using namespace kovra;

void ΔΔ场景建立父子LIB(bContext* context) noexcept { hierarchy::buildFromScene(context); }
// The scene argument is ignored: the child's own parent pointer decides where the record goes, so
// child must not be null.
void ΔΔ场景添加单个o子到父GGLIB(Scene*, Object* child) noexcept { hierarchy::addChild(child); }
void ΔΔ清空父子层级GGLIB() noexcept { hierarchy::clear(); }
void ΔΔ删除这个物从父子层级GG(Object* object) noexcept { hierarchy::removeParent(object); }
void ΔΔ再建父子嵌套关系() noexcept { hierarchy::rebuildNesting(); }
// The vector comes from new inside the library, and an empty one is returned when nothing matches,
// so the caller deletes it either way.
std::vector<Object*>* VoΔΔ找子级(Scene* scene, Object* parent) noexcept { return hierarchy::childrenOf(scene, parent); }
std::vector<Object*>* VoΔΔ找属性里所有物(IDProperty* group, Scene* scene) noexcept {
  return hierarchy::objectsNamedIn(group, scene);
}
void outline_delete_hierarchy(bContext*, Scene*, Base*) noexcept {}

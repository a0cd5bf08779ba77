// Scene queries: direct children of an object, objects named by a property group's members.
#include "hierarchy/scene_queries.h"

#include <exception>
#include <memory>

#include "hierarchy/names.h"
#include "host/lists.h"
#include "text/console.h"

namespace kovra::hierarchy {

std::vector<Object*>* childrenOf(const Scene* scene, const Object* parent) noexcept {
  try {
    auto found = std::make_unique<std::vector<Object*>>();
    for (const Base* base : host::linksOf<const Base>(&scene->base)) {
      Object* object = base->object;
      if (object == nullptr || object->parent != parent) continue;
      found->push_back(object);
      text::console::print("添加了一个物体  %.*s\n", printedLength(object->id.name), object->id.name);
    }
    return found.release();
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::vector<Object*>* objectsNamedIn(const IDProperty* group, const Scene* scene) noexcept {
  if (group == nullptr) {
    text::console::print("找不到属性");
    return nullptr;
  }
  try {
    auto found = std::make_unique<std::vector<Object*>>();
    for (const Base* base : host::linksOf<const Base>(&scene->base)) {
      Object* object = base->object;
      if (object == nullptr) continue;
      text::console::print("场景物名=  %.*s\n", printedLength(object->id.name), object->id.name);
      for (const IDProperty* member : host::linksOf<const IDProperty>(&group->data.group)) {
        text::console::print("s属性名=  %.*s\n", printedLength(member->name), member->name);
        if (nameIn(member->name) == nameIn(object->id.name)) {
          found->push_back(object);
          text::console::print("找到了一个物体  %.*s\n", printedLength(object->id.name), object->id.name);
          break;
        }
      }
    }
    return found.release();
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace kovra::hierarchy

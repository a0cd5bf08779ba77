// Scene queries: direct children of an object, objects named by a property group's members.
#include "hierarchy/scene_queries.h"

#include <cstring>
#include <string_view>

#include "text/console.h"

namespace kovra::hierarchy {

namespace {

// A name field up to its terminator, never past the field.
template <size_t N>
std::string_view nameIn(const char (&field)[N]) {
  // A name that fills its array without a terminator yields all N characters.
  return std::string_view(field, strnlen(field, N));
}

}  // namespace

std::vector<Object*>* childrenOf(const Scene* scene, const Object* parent) {
  auto* found = new std::vector<Object*>;
  for (auto* base = static_cast<const Base*>(scene->base.first); base != nullptr; base = base->next) {
    Object* object = base->object;
    // Pointers are compared, so only direct children pass; a grandchild's parent is a different
    // object.
    if (object->parent != parent) continue;
    found->push_back(object);
    console::print("添加了一个物体  %s\n", object->id.name);
  }
  return found;
}

std::vector<Object*>* objectsNamedIn(const IDProperty* group, const Scene* scene) {
  // Null is settled before the allocation, so a null result means no group, while a group without
  // matches gives an empty vector.
  if (group == nullptr) {
    console::print("找不到属性");
    return nullptr;
  }
  auto* found = new std::vector<Object*>;
  for (auto* base = static_cast<const Base*>(scene->base.first); base != nullptr; base = base->next) {
    Object* object = base->object;
    console::print("场景物名=  %s\n", object->id.name);
    for (auto* member = static_cast<const IDProperty*>(group->data.group.first); member != nullptr;
         member = member->next) {
      console::print("s属性名=  %s\n", member->name);
      // Whole names must agree: a member "Cube" does not select "Cube.001".
      if (nameIn(member->name) == nameIn(object->id.name)) {
        found->push_back(object);
        console::print("找到了一个物体  %s\n", object->id.name);
        // One match is enough; without the stop, two members of the same name would add the object
        // twice.
        break;
      }
    }
  }
  return found;
}

}  // namespace kovra::hierarchy

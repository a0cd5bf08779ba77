// Builds zero-filled host records in memory, laid out as the host hands them over: objects,
// a scene with its bases and a context, a node tree with nodes, sockets and links, custom
// properties, and a screen with areas and regions.
//
// The builder owns every record it makes and frees them when it goes away, together with
// the property trees hanging off its nodes, sockets and objects, the members the library
// created in them included. Property records and their buffers come from calloc, as the
// host's do, because the library links its own calloc'd records into the same trees.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kovra/records.h"

namespace demo {

using Float3 = std::array<float, 3>;

class SceneBuilder {
 public:
  SceneBuilder() = default;
  ~SceneBuilder();
  SceneBuilder(const SceneBuilder&) = delete;
  SceneBuilder& operator=(const SceneBuilder&) = delete;

  // ---- datablocks and scene ---------------------------------------------------------------
  // `name` is the whole ID.name, type code included ("OBCube"). The object starts at the
  // origin with unit scale, identity world matrix and identity parent inverse.
  kovra::Object* object(const char* name, kovra::Object* parent = nullptr);
  kovra::Scene* scene(const char* name);
  kovra::Base* addBase(kovra::Scene* scene, kovra::Object* object);
  kovra::bContext* context(kovra::Scene* activeScene);

  // ---- custom properties ------------------------------------------------------------------
  // Each adds a new member at the tail of `group` and counts it in group->len.
  kovra::IDProperty* addInt(kovra::IDProperty* group, const char* name, int32_t value);
  kovra::IDProperty* addFloat3(kovra::IDProperty* group, const char* name, const Float3& value);
  // A collection: `count` empty property groups in one array buffer.
  kovra::IDProperty* addCollection(kovra::IDProperty* group, const char* name, int32_t count);
  // Element i of a collection (a property group).
  static kovra::IDProperty* element(kovra::IDProperty* collection, int32_t i);

  // ---- node trees -------------------------------------------------------------------------
  kovra::bNodeTree* nodeTree(const char* name);
  // A node with an empty property group; its label starts as its name.
  kovra::bNode* node(const char* idname, const char* name);
  // An input socket appended to node->inputs, without a property group.
  kovra::bNodeSocket* addInput(kovra::bNode* node, const char* identifier);
  // An output socket (the library reads only its identifier).
  kovra::bNodeSocket* output(const char* identifier);
  kovra::bNodeSocketValueInt* intValue(kovra::bNodeSocket* socket, int32_t value);
  // Appends a link to tree->links and, as the host does, sets toSocket->link.
  kovra::bNodeLink* link(kovra::bNodeTree* tree, kovra::bNode* from, kovra::bNodeSocket* fromSocket, kovra::bNode* to,
                         kovra::bNodeSocket* toSocket);

  // ---- screens ----------------------------------------------------------------------------
  kovra::bScreen* screen(const char* name);
  kovra::ScrArea* addArea(kovra::bScreen* screen, char spacetype);
  kovra::ARegion* addRegion(kovra::ScrArea* area, int16_t regiontype);

 private:
  void* allocate(size_t bytes);
  template <typename T>
  T* make() {
    return static_cast<T*>(allocate(sizeof(T)));
  }
  kovra::IDProperty* addMember(kovra::IDProperty* group, const char* name, char type);

  std::vector<void*> records_;                  // every non-property record, freed last
  std::vector<kovra::IDProperty**> propertySlots_;  // every field that may hold a property tree
};

}  // namespace demo

// Builds zero-filled host records of the host's layout, as the host would hand them over.
//
// The fixture owns every record it makes and frees them when it dies. Property records
// (IDProperty and their buffers) are blocks of the host allocator's stand-in
// (host_allocator.h), as in the host's trees; the fixture frees every property tree hanging
// off the records it made with the stand-in, so trees the library extended are released
// the way the host releases them.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kovra/records.h"

namespace kovra::test {

using Vec3 = std::array<float, 3>;

class HostFixture {
 public:
  HostFixture() = default;
  ~HostFixture();
  HostFixture(const HostFixture&) = delete;
  HostFixture& operator=(const HostFixture&) = delete;

  // ---- datablocks and scene -------------------------------------------------------------
  // `name` is the whole ID.name, type code included ("OBCube").
  Object* object(const std::string& name, int16_t type = OB_EMPTY, Object* parent = nullptr);
  Scene* scene(const std::string& name = "SCScene");
  Base* addBase(Scene* scene, Object* object);
  bContext* context(Scene* scene);

  // ---- meshes ---------------------------------------------------------------------------
  struct MeshLayout {
    std::vector<Vec3> positions;
    std::vector<std::vector<uint32_t>> polygons;  // corner vertex indices per polygon
    std::vector<std::array<uint32_t, 2>> edges;
  };
  Mesh* mesh(const std::string& name, const MeshLayout& layout);
  // A mesh object "OB<name>" with mesh "ME<name>".
  Object* meshObject(const std::string& name, const MeshLayout& layout);
  void setSelectionHistory(Mesh* mesh, std::initializer_list<MSelect> entries);

  // ---- curves and shape keys ------------------------------------------------------------
  Curve* curve(const std::string& name);
  Object* curveObject(const std::string& name);
  // Creates the Key of a mesh or curve object (object->data's key) when missing.
  Key* shapeKeys(Object* object);
  // Appends a key block; `values` are its floats (3 per mesh vertex, 4 per curve point),
  // totelem = values.size() / floatsPerElement. The first block added becomes the refkey.
  KeyBlock* addKeyBlock(Object* object, const std::string& name, const std::vector<float>& values,
                        int floatsPerElement = 3);

  // ---- custom properties ----------------------------------------------------------------
  IDProperty* group(const std::string& name);
  IDProperty* intProperty(const std::string& name, int32_t value);
  IDProperty* floatProperty(const std::string& name, float value);
  IDProperty* doubleProperty(const std::string& name, double value);
  IDProperty* stringProperty(const std::string& name, const std::string& value);
  // IDP_ARRAY of `count` zeroed elements of `elementType` (1, 2, 6 or 8).
  IDProperty* arrayProperty(const std::string& name, char elementType, int32_t count);
  // IDP_ARRAY of IDP_FLOAT holding `values`.
  IDProperty* floatArray(const std::string& name, const std::vector<float>& values);
  // IDP_IDPARRAY of `count` empty groups (a collection).
  IDProperty* collection(const std::string& name, int32_t count);
  // Element i of a collection (a property group in the collection's one buffer).
  static IDProperty* element(IDProperty* collection, int32_t i);
  // The member of `group` named `name` (first in list order), or null; null group: null.
  static IDProperty* member(const IDProperty* group, const std::string& name);
  // Appends `member` to `group` (tail rule) and counts it in group->len.
  IDProperty* add(IDProperty* group, IDProperty* member);
  // Gives a datablock a property group (created empty when none) and returns it.
  IDProperty* properties(ID* id);
  // Gives a node a property group (created empty when none) and returns it.
  IDProperty* properties(bNode* node);

  // ---- node trees -----------------------------------------------------------------------
  bNodeTree* nodeTree(const std::string& name = "NTTree");
  bNode* node(const std::string& idname, const std::string& name, const std::string& label = "");
  bNodeSocket* addInput(bNode* node, const std::string& identifier);
  // A chain node labelled with its name, with "ip节点时间" = nodeTime, "ip实际帧" = 0 and one
  // key record whose "fvp3loc" and "fvp3euler" are (x, 0, 0).
  bNode* keyedNode(const std::string& idname, const std::string& name, int32_t nodeTime, float x);
  // An output socket (not kept in any list the library reads).
  bNodeSocket* socket(const std::string& identifier);
  bNodeSocketValueInt* intValue(bNodeSocket* socket, int32_t value);
  bNodeSocketValueVector* vectorValue(bNodeSocket* socket, Vec3 value);
  // Appends a link to tree->links and, like the host, sets tosock->link.
  bNodeLink* link(bNodeTree* tree, bNode* from, bNodeSocket* fromSocket, bNode* to, bNodeSocket* toSocket);

  // ---- screens --------------------------------------------------------------------------
  bScreen* screen(const std::string& name = "SRScreen");
  ScrArea* addArea(bScreen* screen, char spacetype);
  ARegion* addRegion(ScrArea* area, int16_t regiontype);

  // Frees a property record, its buffers and its members as the host does
  // (host_allocator::freeProperty).
  static void freeProperty(IDProperty* property);

 private:
  template <typename T>
  T* make();
  void* allocate(size_t bytes);
  IDProperty* property(const std::string& name, char type);

  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
  std::vector<IDProperty**> propertySlots_;  // every slot that may hold a property tree
  std::vector<IDProperty*> looseProperties_;  // made but not yet linked anywhere
};

// The mesh of a mesh object (its data).
inline Mesh* meshOf(const Object* object) { return static_cast<Mesh*>(object->data); }

}  // namespace kovra::test

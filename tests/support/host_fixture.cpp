#include "support/host_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

#include "support/host_allocator.h"

namespace kovra::test {
namespace {

// Zeroes the whole field, then copies at most width - 1 bytes so a terminator always remains:
// "Cube" in a 4-byte field becomes "Cub".
void setName(char* field, size_t width, const std::string& name) {
  std::memset(field, 0, width);
  std::memcpy(field, name.data(), std::min(name.size(), width - 1));
}

template <size_t N>
void setName(char (&field)[N], const std::string& name) {
  setName(field, N, name);
}

// Views the element as a Link, so its struct has to begin with the next and prev pointers. Both
// are overwritten, which means an element can sit in one list at a time.
void appendLink(ListBase* list, void* element) {
  auto* link = static_cast<Link*>(element);
  auto* last = static_cast<Link*>(list->last);
  link->next = nullptr;
  link->prev = last;
  if (last) last->next = link; else list->first = link;
  list->last = link;
}

// Property records and buffers are the host allocator's blocks, as in the host's trees.
void* zeroed(size_t bytes) { return host_allocator::allocate(bytes); }

}  // namespace

HostFixture::~HostFixture() {
  // Free each tree once from its top: a loose property may since have been linked into a
  // slot's tree or into another loose group.
  std::vector<IDProperty*> tops = looseProperties_;
  for (IDProperty** slot : propertySlots_) {
    if (*slot) tops.push_back(*slot);
    *slot = nullptr;
  }
  std::sort(tops.begin(), tops.end());
  tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
  std::set<IDProperty*> members;
  std::vector<IDProperty*> stack;
  auto pushMembers = [&stack](IDProperty* group) {
    for (auto* m = static_cast<IDProperty*>(group->data.group.first); m; m = m->next) stack.push_back(m);
  };
  // Members of a group, and members of the group elements of a collection.
  auto pushChildren = [&pushMembers](IDProperty* p) {
    if (p->type == IDP_GROUP) pushMembers(p);
    if (p->type == IDP_IDPARRAY && p->data.pointer != nullptr)
      for (int32_t i = 0; i < p->len; ++i) {
        IDProperty& item = static_cast<IDProperty*>(p->data.pointer)[i];
        if (item.type == IDP_GROUP) pushMembers(&item);
      }
  };
  for (IDProperty* top : tops) {
    stack.clear();
    pushChildren(top);
    while (!stack.empty()) {
      IDProperty* p = stack.back();
      stack.pop_back();
      if (!members.insert(p).second) continue;
      pushChildren(p);
    }
  }
  for (IDProperty* top : tops)
    if (!members.count(top)) freeProperty(top);
}

// The trailing parentheses zero the bytes. Growth of blocks_ moves only the owning pointers, so
// addresses handed out earlier stay valid.
void* HostFixture::allocate(size_t bytes) {
  blocks_.emplace_back(new unsigned char[bytes]());
  return blocks_.back().get();
}

// No constructor runs: a T starts as zero bytes, so its pointers are null and its lists empty
// until a builder fills them.
template <typename T>
T* HostFixture::make() {
  return static_cast<T*>(allocate(sizeof(T)));
}

// ---- datablocks and scene ---------------------------------------------------------------
Object* HostFixture::object(const std::string& name, int16_t type, Object* parent) {
  auto* o = make<Object>();
  setName(o->id.name, name);
  o->type = type;
  o->parent = parent;
  // Sets the diagonals of the zeroed matrices, which makes all three the identity.
  for (int i = 0; i < 4; ++i) o->obmat[i][i] = o->parentinv[i][i] = o->imat[i][i] = 1.0f;
  o->size[0] = o->size[1] = o->size[2] = 1.0f;
  // Registers the address, not the current null value, so a property tree attached later is still
  // found by the destructor.
  propertySlots_.push_back(&o->id.properties);
  return o;
}

Scene* HostFixture::scene(const std::string& name) {
  auto* s = make<Scene>();
  setName(s->id.name, name);
  propertySlots_.push_back(&s->id.properties);
  return s;
}

// Bases keep the order of the calls, as each is appended at the tail of the scene's list.
Base* HostFixture::addBase(Scene* scene, Object* object) {
  auto* b = make<Base>();
  b->object = object;
  appendLink(&scene->base, b);
  return b;
}

bContext* HostFixture::context(Scene* scene) {
  auto* c = make<bContext>();
  c->data.scene = scene;
  return c;
}

// ---- meshes -----------------------------------------------------------------------------
Mesh* HostFixture::mesh(const std::string& name, const MeshLayout& layout) {
  auto* me = make<Mesh>();
  setName(me->id.name, name);
  propertySlots_.push_back(&me->id.properties);
  me->totvert = static_cast<int32_t>(layout.positions.size());
  me->mvert = static_cast<MVert*>(allocate(sizeof(MVert) * std::max<size_t>(1, layout.positions.size())));
  for (size_t i = 0; i < layout.positions.size(); ++i)
    std::memcpy(me->mvert[i].co, layout.positions[i].data(), sizeof(float) * 3);

  size_t loops = 0;
  for (const auto& polygon : layout.polygons) loops += polygon.size();
  me->totpoly = static_cast<int32_t>(layout.polygons.size());
  me->mpoly = static_cast<MPoly*>(allocate(sizeof(MPoly) * std::max<size_t>(1, layout.polygons.size())));
  me->mloop = static_cast<MLoop*>(allocate(sizeof(MLoop) * std::max<size_t>(1, loops)));
  me->totloop = static_cast<int32_t>(loops);
  int32_t loop = 0;
  for (size_t p = 0; p < layout.polygons.size(); ++p) {
    me->mpoly[p].loopstart = loop;
    me->mpoly[p].totloop = static_cast<int32_t>(layout.polygons[p].size());
    for (uint32_t v : layout.polygons[p]) me->mloop[loop++].v = v;
  }

  me->totedge = static_cast<int32_t>(layout.edges.size());
  me->medge = static_cast<MEdge*>(allocate(sizeof(MEdge) * std::max<size_t>(1, layout.edges.size())));
  for (size_t e = 0; e < layout.edges.size(); ++e) {
    me->medge[e].v1 = layout.edges[e][0];
    me->medge[e].v2 = layout.edges[e][1];
  }
  return me;
}

// Adds the two-letter type prefixes itself, so "Cube" yields "OBCube" and "MECube". object() and
// mesh() store the name as given, so direct callers supply the prefix.
Object* HostFixture::meshObject(const std::string& name, const MeshLayout& layout) {
  Object* o = object("OB" + name, OB_MESH);
  o->data = mesh("ME" + name, layout);
  return o;
}

// Points the mesh at a new array on each call; an earlier one stays allocated until the fixture
// ends.
void HostFixture::setSelectionHistory(Mesh* mesh, std::initializer_list<MSelect> entries) {
  mesh->totselect = static_cast<int32_t>(entries.size());
  mesh->mselect = static_cast<MSelect*>(allocate(sizeof(MSelect) * std::max<size_t>(1, entries.size())));
  std::copy(entries.begin(), entries.end(), mesh->mselect);
}

// ---- curves and shape keys --------------------------------------------------------------
Curve* HostFixture::curve(const std::string& name) {
  auto* cu = make<Curve>();
  setName(cu->id.name, name);
  propertySlots_.push_back(&cu->id.properties);
  return cu;
}

Object* HostFixture::curveObject(const std::string& name) {
  Object* o = object("OB" + name, OB_CURVE);
  o->data = curve("CU" + name);
  return o;
}

// Creates the key block owner on first use and returns the same one afterwards. Any type other
// than OB_MESH is treated as a curve, so object->data must already point to a matching Mesh or
// Curve.
Key* HostFixture::shapeKeys(Object* object) {
  Key** slot = object->type == OB_MESH ? &static_cast<Mesh*>(object->data)->key
                                       : &static_cast<Curve*>(object->data)->key;
  if (*slot == nullptr) {
    *slot = make<Key>();
    setName((*slot)->id.name, "KEKey");
    propertySlots_.push_back(&(*slot)->id.properties);
  }
  return *slot;
}

KeyBlock* HostFixture::addKeyBlock(Object* object, const std::string& name, const std::vector<float>& values,
                                   int floatsPerElement) {
  Key* key = shapeKeys(object);
  auto* kb = make<KeyBlock>();
  setName(kb->name, name);
  // Counts elements, not floats: 12 values at 3 per element give 4. floatsPerElement must not be
  // zero.
  kb->totelem = static_cast<int32_t>(values.size() / static_cast<size_t>(floatsPerElement));
  kb->data = static_cast<float*>(allocate(sizeof(float) * std::max<size_t>(1, values.size())));
  std::copy(values.begin(), values.end(), kb->data);
  appendLink(&key->block, kb);
  // The first block added becomes the reference key, and later ones leave it alone.
  if (key->refkey == nullptr) key->refkey = kb;
  return kb;
}

// ---- custom properties ------------------------------------------------------------------
IDProperty* HostFixture::property(const std::string& name, char type) {
  auto* p = static_cast<IDProperty*>(zeroed(host_allocator::kRecordBytes));
  p->type = type;
  setName(p->name, name);
  looseProperties_.push_back(p);
  return p;
}

IDProperty* HostFixture::group(const std::string& name) { return property(name, IDP_GROUP); }

IDProperty* HostFixture::intProperty(const std::string& name, int32_t value) {
  IDProperty* p = property(name, IDP_INT);
  p->data.val = value;
  return p;
}

IDProperty* HostFixture::floatProperty(const std::string& name, float value) {
  IDProperty* p = property(name, IDP_FLOAT);
  // Stores the float's bit pattern in the integer field; assigning it would convert 1.5 to 1.
  std::memcpy(&p->data.val, &value, sizeof value);
  return p;
}

IDProperty* HostFixture::doubleProperty(const std::string& name, double value) {
  IDProperty* p = property(name, IDP_DOUBLE);
  // Copies eight bytes starting at val, so the value runs on into the space after an int-sized
  // field.
  std::memcpy(&p->data.val, &value, sizeof value);
  return p;
}

IDProperty* HostFixture::stringProperty(const std::string& name, const std::string& value) {
  IDProperty* p = property(name, IDP_STRING);
  // The length includes the terminator: "abc" gives 4.
  p->len = static_cast<int32_t>(value.size() + 1);
  p->totallen = p->len;
  p->data.pointer = zeroed(value.size() + 1);
  std::memcpy(p->data.pointer, value.c_str(), value.size() + 1);
  return p;
}

IDProperty* HostFixture::arrayProperty(const std::string& name, char elementType, int32_t count) {
  static const size_t kElementSize[] = {1, 4, 4, 12, 64, 0, 16, 8, 8};
  IDProperty* p = property(name, IDP_ARRAY);
  p->subtype = elementType;
  p->len = p->totallen = count;
  // The element type indexes the table, and the range check keeps other values from reading
  // outside it. Type 8 with a count of 3 gives 24 bytes.
  const size_t size = elementType >= 0 && elementType < 9 ? kElementSize[static_cast<int>(elementType)] : 0;
  // A count of zero leaves the pointer null, which std::free accepts.
  if (count > 0) p->data.pointer = zeroed(size * static_cast<size_t>(count));
  return p;
}

IDProperty* HostFixture::floatArray(const std::string& name, const std::vector<float>& values) {
  IDProperty* p = arrayProperty(name, IDP_FLOAT, static_cast<int32_t>(values.size()));
  if (!values.empty()) std::memcpy(p->data.pointer, values.data(), sizeof(float) * values.size());
  return p;
}

// Puts all elements in one buffer and marks each as a group. They are not loose properties, so
// they are released with the collection; add() can fill them like any other group.
IDProperty* HostFixture::collection(const std::string& name, int32_t count) {
  IDProperty* p = property(name, IDP_IDPARRAY);
  p->len = p->totallen = count;
  // Clamping before the cast keeps a negative count from turning into a huge size.
  auto* items = static_cast<IDProperty*>(zeroed(sizeof(IDProperty) * static_cast<size_t>(std::max(count, 1))));
  for (int32_t i = 0; i < count; ++i) items[i].type = IDP_GROUP;
  p->data.pointer = items;
  return p;
}

IDProperty* HostFixture::element(IDProperty* collection, int32_t i) {
  return &static_cast<IDProperty*>(collection->data.pointer)[i];
}

IDProperty* HostFixture::member(const IDProperty* group, const std::string& name) {
  if (group == nullptr) return nullptr;
  for (auto* m = static_cast<IDProperty*>(group->data.group.first); m != nullptr; m = m->next)
    if (name == m->name) return m;
  return nullptr;
}

// The member stays in looseProperties_ as well; the destructor sees that it has a parent and does
// not free it separately.
IDProperty* HostFixture::add(IDProperty* group, IDProperty* member) {
  appendLink(&group->data.group, member);
  ++group->len;
  return member;
}

// Creates the root group on first use, so repeated calls add to the same tree.
IDProperty* HostFixture::properties(ID* id) {
  if (id->properties == nullptr) id->properties = group("");
  return id->properties;
}

IDProperty* HostFixture::properties(bNode* node) {
  if (node->prop == nullptr) node->prop = group("");
  return node->prop;
}

void HostFixture::freeProperty(IDProperty* property) { host_allocator::freeProperty(property); }

// ---- node trees -------------------------------------------------------------------------
bNodeTree* HostFixture::nodeTree(const std::string& name) {
  auto* t = make<bNodeTree>();
  setName(t->id.name, name);
  propertySlots_.push_back(&t->id.properties);
  return t;
}

// The node stands alone: it is not put into any tree's list here.
bNode* HostFixture::node(const std::string& idname, const std::string& name, const std::string& label) {
  auto* n = make<bNode>();
  setName(n->idname, idname);
  setName(n->name, name);
  setName(n->label, label);
  propertySlots_.push_back(&n->prop);
  return n;
}

bNode* HostFixture::keyedNode(const std::string& idname, const std::string& name, int32_t nodeTime, float x) {
  bNode* n = node(idname, name, name);
  n->prop = group("");
  add(n->prop, intProperty("ip节点时间", nodeTime));
  add(n->prop, intProperty("ip实际帧", 0));
  IDProperty* record = add(n->prop, collection("cp物序此节点关键帧记录", 1));
  for (const char* member : {"fvp3loc", "fvp3euler"}) {
    IDProperty* floats = add(element(record, 0), arrayProperty(member, IDP_FLOAT, 3));
    static_cast<float*>(floats->data.pointer)[0] = x;
  }
  return n;
}

bNodeSocket* HostFixture::socket(const std::string& identifier) {
  auto* s = make<bNodeSocket>();
  setName(s->identifier, identifier);
  propertySlots_.push_back(&s->prop);
  return s;
}

bNodeSocket* HostFixture::addInput(bNode* node, const std::string& identifier) {
  bNodeSocket* s = socket(identifier);
  appendLink(&node->inputs, s);
  return s;
}

bNodeSocketValueInt* HostFixture::intValue(bNodeSocket* socket, int32_t value) {
  // Takes a fixed block size instead of make(), and the bytes beyond value stay zero.
  auto* v = static_cast<bNodeSocketValueInt*>(allocate(16));
  v->value = value;
  socket->default_value = v;
  return v;
}

bNodeSocketValueVector* HostFixture::vectorValue(bNodeSocket* socket, Vec3 value) {
  auto* v = static_cast<bNodeSocketValueVector*>(allocate(32));
  std::memcpy(v->value, value.data(), sizeof(float) * 3);
  socket->default_value = v;
  return v;
}

// Adds only the link to the tree; the nodes and sockets are merely pointed at.
bNodeLink* HostFixture::link(bNodeTree* tree, bNode* from, bNodeSocket* fromSocket, bNode* to,
                             bNodeSocket* toSocket) {
  auto* l = make<bNodeLink>();
  l->fromnode = from;
  l->fromsock = fromSocket;
  l->tonode = to;
  l->tosock = toSocket;
  appendLink(&tree->links, l);
  // The socket holds one link, so the last link made to it wins. A null target socket is accepted.
  if (toSocket) toSocket->link = l;
  return l;
}

// ---- screens ----------------------------------------------------------------------------
bScreen* HostFixture::screen(const std::string& name) {
  auto* s = make<bScreen>();
  setName(s->id.name, name);
  return s;
}

// Areas keep call order on the screen, as regions do within their area.
ScrArea* HostFixture::addArea(bScreen* screen, char spacetype) {
  auto* a = make<ScrArea>();
  a->spacetype = spacetype;
  appendLink(&screen->areabase, a);
  return a;
}

ARegion* HostFixture::addRegion(ScrArea* area, int16_t regiontype) {
  auto* r = make<ARegion>();
  r->regiontype = regiontype;
  appendLink(&area->regionbase, r);
  return r;
}

}  // namespace kovra::test

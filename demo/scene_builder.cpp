/*
 * Produces zeroed host-style records and wires them together through raw pointers and intrusive
 * lists. Ownership runs along two paths: plain records go into records_ as they are allocated,
 * while property trees are found through propertySlots_, which holds the addresses of fields
 * inside those records. The property functions register nothing themselves, so a group passed to
 * them has to hang below a registered slot for its new members to be freed. Teardown walks the
 * slots first and releases the records afterwards.
 */
#include "scene_builder.h"

#include <cstdlib>
#include <cstring>
#include <new>

using namespace kovra;

namespace demo {
namespace {

// A fixed-width name field: the bytes that fit, zero-terminated.
template <size_t N>
void setName(char (&field)[N], const char* name) {
  // strncpy writes at most N - 1 bytes, so the zero set here in the last byte is what terminates a
  // long name. With N = 4, "Cubes" is stored as "Cub" plus the zero.
  std::memset(field, 0, N);
  std::strncpy(field, name, N - 1);
}

// The host's tail rule for a ListBase: every element starts with next and prev.
void appendToList(ListBase* list, void* element) {
  auto* item = static_cast<Link*>(element);
  auto* last = static_cast<Link*>(list->last);
  // Both links are overwritten, so the element must not be on another list at this moment.
  // Appending B to a list holding only A sets A.next = B, B.prev = A and last = B, while first
  // stays A.
  item->next = nullptr;
  item->prev = last;
  if (last != nullptr) {
    last->next = item;
  } else {
    list->first = item;
  }
  list->last = item;
}

void* zeroed(size_t bytes) {
  // calloc may return null for a size of zero, which the next line would take for exhausted
  // memory. Asking for one byte instead gives an empty collection a real buffer.
  void* block = std::calloc(1, bytes == 0 ? 1 : bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

// Declared early because groups and their members are freed by mutual recursion.
void freeProperty(IDProperty* property);

// The members of a group; the group record itself belongs to its owner.
void freeMembers(IDProperty* group) {
  for (auto* member = static_cast<IDProperty*>(group->data.group.first); member != nullptr;) {
    // Read before the call, since freeProperty releases the record that holds the link.
    IDProperty* next = member->next;
    freeProperty(member);
    member = next;
  }
  group->data.group.first = group->data.group.last = nullptr;
}

// What the host's free of a property does: buffers, members, collection elements, the record.
void freeProperty(IDProperty* property) {
  switch (property->type) {
    case IDP_GROUP:
      freeMembers(property);
      break;
    case IDP_IDPARRAY: {
      auto* elements = static_cast<IDProperty*>(property->data.pointer);
      // Elements lie by value inside one buffer, so only their members are freed one by one.
      // Passing an element to freeProperty would free a pointer into the middle of that buffer.
      for (int32_t i = 0; elements != nullptr && i < property->len; ++i)
        if (elements[i].type == IDP_GROUP) freeMembers(&elements[i]);
      std::free(elements);
      break;
    }
    case IDP_STRING:
    case IDP_ARRAY:
      std::free(property->data.pointer);
      break;
    // An integer keeps its value inside the record, so there is no buffer to release.
    default:
      break;
  }
  std::free(property);
}

}  // namespace

// The slots point into blocks listed in records_, so the trees must go before the records. Each
// slot is read only now, which is why trees attached or extended after the record was made are
// freed too. Records are released with free, so no destructor runs for them.
SceneBuilder::~SceneBuilder() {
  for (IDProperty** slot : propertySlots_) {
    if (*slot != nullptr) freeProperty(*slot);
    *slot = nullptr;
  }
  for (void* record : records_) std::free(record);
}

void* SceneBuilder::allocate(size_t bytes) {
  records_.push_back(nullptr);  // the slot first: a block is never made without an owner
  // If this throws, the entry stays null, and free ignores null in the destructor.
  records_.back() = zeroed(bytes);
  return records_.back();
}

// ---- datablocks and scene -------------------------------------------------------------------
Object* SceneBuilder::object(const char* name, Object* parent) {
  auto* o = make<Object>();
  setName(o->id.name, name);
  o->type = OB_EMPTY;
  o->parent = parent;
  // Only the diagonals need writing, because the zeroed block already holds the other elements of
  // the three identity matrices.
  for (int i = 0; i < 4; ++i) o->obmat[i][i] = o->parentinv[i][i] = o->imat[i][i] = 1.0f;
  o->size[0] = o->size[1] = o->size[2] = 1.0f;
  // Registered while still null, so a tree hung here later is found. The address stays valid as
  // the vectors grow, since the record is a heap block of its own.
  propertySlots_.push_back(&o->id.properties);
  return o;
}

Scene* SceneBuilder::scene(const char* name) {
  auto* s = make<Scene>();
  setName(s->id.name, name);
  propertySlots_.push_back(&s->id.properties);
  return s;
}

Base* SceneBuilder::addBase(Scene* scene, Object* object) {
  auto* b = make<Base>();
  // The base merely refers to the object; both are freed through records_, whichever scene lists
  // them.
  b->object = object;
  appendToList(&scene->base, b);
  return b;
}

bContext* SceneBuilder::context(Scene* activeScene) {
  auto* c = make<bContext>();
  c->data.scene = activeScene;
  return c;
}

// ---- custom properties ----------------------------------------------------------------------
IDProperty* SceneBuilder::addMember(IDProperty* group, const char* name, char type) {
  // Taken from zeroed rather than make: the member belongs to its group's tree, and an entry in
  // records_ would free it a second time.
  auto* p = static_cast<IDProperty*>(zeroed(sizeof(IDProperty)));
  p->type = type;
  setName(p->name, name);
  appendToList(&group->data.group, p);
  // The count has to move with the list. Names are not compared, so adding the same name twice
  // gives two members.
  ++group->len;
  return p;
}

IDProperty* SceneBuilder::addInt(IDProperty* group, const char* name, int32_t value) {
  IDProperty* p = addMember(group, name, IDP_INT);
  p->data.val = value;
  return p;
}

IDProperty* SceneBuilder::addFloat3(IDProperty* group, const char* name, const Float3& value) {
  IDProperty* p = addMember(group, name, IDP_ARRAY);
  p->subtype = IDP_FLOAT;
  p->len = p->totallen = 3;
  // The member is already in the tree at this point, so if the buffer cannot be had, the
  // destructor still frees the record with its null pointer.
  p->data.pointer = zeroed(sizeof value);
  std::memcpy(p->data.pointer, value.data(), sizeof value);
  return p;
}

IDProperty* SceneBuilder::addCollection(IDProperty* group, const char* name, int32_t count) {
  IDProperty* p = addMember(group, name, IDP_IDPARRAY);
  // A negative count becomes zero before it is widened; cast directly, -1 would turn into a huge
  // size.
  const size_t elements = count > 0 ? static_cast<size_t>(count) : 0;
  auto* items = static_cast<IDProperty*>(zeroed(sizeof(IDProperty) * elements));
  // freeProperty descends only into elements marked as groups, so an unmarked one would leak its
  // members.
  for (size_t i = 0; i < elements; ++i) items[i].type = IDP_GROUP;
  p->data.pointer = items;
  p->len = p->totallen = static_cast<int32_t>(elements);
  return p;
}

IDProperty* SceneBuilder::element(IDProperty* collection, int32_t i) {
  // The index is not checked: i must lie from 0 to len - 1.
  return &static_cast<IDProperty*>(collection->data.pointer)[i];
}

// ---- node trees -----------------------------------------------------------------------------
bNodeTree* SceneBuilder::nodeTree(const char* name) {
  auto* t = make<bNodeTree>();
  setName(t->id.name, name);
  propertySlots_.push_back(&t->id.properties);
  return t;
}

bNode* SceneBuilder::node(const char* idname, const char* name) {
  auto* n = make<bNode>();
  setName(n->idname, idname);
  setName(n->name, name);
  setName(n->label, name);
  // The slot comes before the group, so the group has an owner from the moment it is stored.
  propertySlots_.push_back(&n->prop);
  n->prop = static_cast<IDProperty*>(zeroed(sizeof(IDProperty)));
  n->prop->type = IDP_GROUP;
  return n;
}

bNodeSocket* SceneBuilder::output(const char* identifier) {
  auto* s = make<bNodeSocket>();
  setName(s->identifier, identifier);
  propertySlots_.push_back(&s->prop);
  return s;
}

bNodeSocket* SceneBuilder::addInput(bNode* node, const char* identifier) {
  // Inputs and outputs share one record layout; being on node->inputs is what makes this one an
  // input.
  bNodeSocket* s = output(identifier);
  appendToList(&node->inputs, s);
  return s;
}

bNodeSocketValueInt* SceneBuilder::intValue(bNodeSocket* socket, int32_t value) {
  auto* v = make<bNodeSocketValueInt>();
  v->value = value;
  // A second call for the same socket replaces the pointer, while the earlier value record lives
  // on in records_ until teardown.
  socket->default_value = v;
  return v;
}

bNodeLink* SceneBuilder::link(bNodeTree* tree, bNode* from, bNodeSocket* fromSocket, bNode* to,
                              bNodeSocket* toSocket) {
  auto* l = make<bNodeLink>();
  l->fromnode = from;
  l->fromsock = fromSocket;
  l->tonode = to;
  l->tosock = toSocket;
  appendToList(&tree->links, l);
  // The socket remembers a single link. When two links enter the same socket, both stay in
  // tree->links and the socket points to the later one.
  toSocket->link = l;
  return l;
}

// ---- screens --------------------------------------------------------------------------------
bScreen* SceneBuilder::screen(const char* name) {
  auto* s = make<bScreen>();
  setName(s->id.name, name);
  return s;
}

ScrArea* SceneBuilder::addArea(bScreen* screen, char spacetype) {
  auto* a = make<ScrArea>();
  a->spacetype = spacetype;
  appendToList(&screen->areabase, a);
  return a;
}

ARegion* SceneBuilder::addRegion(ScrArea* area, int16_t regiontype) {
  auto* r = make<ARegion>();
  r->regiontype = regiontype;
  appendToList(&area->regionbase, r);
  return r;
}

}  // namespace demo

// Host record layouts (64-bit build of the host).
//
// Each record declares only the fields the library touches, at their fixed byte offsets;
// the `pad*_` members stand for bytes of the host record that the library never reads or
// writes. The host's records are larger than these declarations: never allocate, copy or
// take sizeof of a host record except where a layout says its full size (ListBase, ID,
// IDProperty and the mesh element strides).
//
// Lists: every element kept in a ListBase starts with `next` at 0 and `prev` at 8. Walk from
// `first` along `next` until null; append at the tail (see kovra::host::appendToList).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kovra {

struct IDProperty;
struct Key;
struct KeyBlock;
struct Object;
struct Scene;
struct bNodeLink;

// ---- list heads -----------------------------------------------------------------------
struct ListBase {
  void* first;  // first element, null for an empty list
  void* last;   // last element
};

// The common head of every list element.
struct Link {
  Link* next;
  Link* prev;
};

// ---- datablock header -----------------------------------------------------------------
struct ID {
  void* next;
  void* prev;
  char pad0_[16];
  char name[66];  // two type-code characters ("OB", "ME", ...) then the user's name
  char pad1_[14];
  IDProperty* properties;  // custom-property group, null when none
};

// ---- context and scene ----------------------------------------------------------------
struct bContext {
  char pad0_[80];
  struct {
    Scene* scene;  // the active scene
  } data;
};

struct Scene {
  ID id;
  char pad0_[32];
  ListBase base;  // of Base, in scene order
};

struct Base {
  Base* next;
  Base* prev;
  char pad0_[16];
  Object* object;
};

// ---- object ---------------------------------------------------------------------------
enum ObjectType : int16_t { OB_EMPTY = 0, OB_MESH = 1, OB_CURVE = 2 };

struct Object {
  ID id;
  char pad0_[16];
  int16_t type;  // ObjectType
  char pad1_[78];
  Object* parent;
  char pad2_[72];
  void* data;  // Mesh* for a mesh object, Curve* for a curve object
  char pad3_[160];
  float loc[3];
  char pad4_[24];
  float size[3];
  char pad5_[24];
  float rot[3];  // euler, radians
  char pad6_[76];
  float obmat[4][4];      // world matrix, row 3 = translation
  float parentinv[4][4];  // inverse of the parent's world matrix at parenting time
  char pad7_[64];
  float imat[4][4];  // inverse of obmat as last stored by the host
};

// ---- mesh and its element arrays ------------------------------------------------------
struct MVert {
  float co[3];
  int16_t no[3];
  uint8_t flag;  // bit 0 = selected
  char bweight;
};

struct MEdge {
  uint32_t v1;
  uint32_t v2;
  char pad0_[4];
};

struct MPoly {
  int32_t loopstart;
  int32_t totloop;
  int16_t mat_nr;
  char pad0_[2];
};

struct MLoop {
  uint32_t v;
  uint32_t e;
};

enum MSelectType : int32_t { ME_VSEL = 0, ME_ESEL = 1, ME_FSEL = 2 };

struct MSelect {
  int32_t index;
  int32_t type;  // MSelectType
};

struct Mesh {
  ID id;
  char pad0_[24];
  Key* key;
  char pad1_[8];
  MSelect* mselect;  // totselect entries, oldest first
  MPoly* mpoly;      // totpoly entries
  char pad2_[8];
  MLoop* mloop;      // totloop entries, the corners of every face
  char pad3_[40];
  MVert* mvert;  // totvert entries
  MEdge* medge;  // totedge entries
  char pad4_[1072];
  int32_t totvert;
  int32_t totedge;
  char pad5_[4];
  int32_t totselect;
  int32_t totpoly;  // number of polygons in mpoly
  int32_t totloop;  // number of loops in mloop: every face's loopstart + totloop lies within it
};

// ---- curve and shape keys -------------------------------------------------------------
struct Curve {
  ID id;
  char pad0_[72];
  Key* key;
};

struct Key {
  ID id;
  char pad0_[8];
  KeyBlock* refkey;  // the reference (basis) block
  char pad1_[40];
  ListBase block;  // of KeyBlock
};

struct KeyBlock {
  KeyBlock* next;
  KeyBlock* prev;
  char pad0_[16];
  int32_t totelem;
  char pad1_[4];
  float* data;  // 3 floats per mesh vertex, 4 per curve point
  char name[64];
};

// ---- custom properties ----------------------------------------------------------------
enum IDPropertyType : char {
  IDP_STRING = 0,
  IDP_INT = 1,
  IDP_FLOAT = 2,
  IDP_ARRAY = 5,
  IDP_GROUP = 6,
  IDP_ID = 7,
  IDP_DOUBLE = 8,
  IDP_IDPARRAY = 9,
};

struct IDPropertyData {
  void* pointer;   // string bytes, array buffer, or IDProperty[len] for IDP_IDPARRAY
  ListBase group;  // members of an IDP_GROUP
  int32_t val;     // integer value, or a float's bits
  int32_t val2;    // with val, the 8 bytes of a double
};

struct IDProperty {
  IDProperty* next;
  IDProperty* prev;
  char type;     // IDPropertyType
  char subtype;  // element type of an array; string kind of a string
  int16_t flag;
  char name[64];  // UTF-8, at most 63 bytes and a terminator
  int32_t saved;
  IDPropertyData data;
  int32_t len;
  int32_t totallen;
};

// ---- nodes ----------------------------------------------------------------------------
struct bNodeTree {
  ID id;
  char pad0_[120];
  ListBase links;  // of bNodeLink
};

enum : int32_t { NODE_CUSTOM_COLOR = 0x8000 };

struct bNode {
  bNode* next;
  bNode* prev;
  char pad0_[8];
  IDProperty* prop;  // the node's property group, null when none
  char pad1_[8];
  char idname[64];
  char name[64];
  int32_t flag;
  char pad2_[16];
  float color[3];
  ListBase inputs;  // of bNodeSocket
  char pad3_[104];
  char label[64];
};

struct bNodeSocket {
  bNodeSocket* next;
  bNodeSocket* prev;
  char pad0_[8];
  IDProperty* prop;
  char identifier[64];
  char pad1_[160];
  void* default_value;  // bNodeSocketValueInt / bNodeSocketValueVector of an unlinked socket
  char pad2_[32];
  bNodeLink* link;  // the link into this input socket
};

struct bNodeSocketValueInt {
  int32_t subtype;
  int32_t value;
};

struct bNodeSocketValueVector {
  int32_t subtype;
  float value[3];
};

struct bNodeLink {
  bNodeLink* next;
  bNodeLink* prev;
  bNode* fromnode;
  bNode* tonode;
  bNodeSocket* fromsock;
  bNodeSocket* tosock;
};

// ---- screen layout --------------------------------------------------------------------
struct rcti {
  int32_t xmin, xmax, ymin, ymax;
};

enum : char { SPACE_NODE = 16 };
enum : int16_t { RGN_TYPE_WINDOW = 0 };
enum : int16_t { RGN_DRAW = 1, RGN_DRAW_PARTIAL = 2, RGN_DRAWING = 4 };

struct bScreen {
  ID id;
  char pad0_[32];
  ListBase areabase;  // of ScrArea
};

struct ScrArea {
  ScrArea* next;
  ScrArea* prev;
  char pad0_[56];
  char spacetype;
  char pad1_[7];
  int16_t do_refresh;
  char pad2_[30];
  ListBase regionbase;  // of ARegion
};

struct ARegion {
  ARegion* next;
  ARegion* prev;
  char pad0_[176];
  rcti drawrct;  // all zero: the whole region
  char pad1_[6];
  int16_t regiontype;
  char pad2_[12];
  int16_t do_draw;
};

// ---- the fixed layout, checked ----------------------------------------------------------
#define KOVRA_FIELD_AT(record, field, offset) \
  static_assert(offsetof(record, field) == (offset), #record "." #field " must sit at byte " #offset)
#define KOVRA_FIELD_WIDTH(record, field, width) \
  static_assert(sizeof(record::field) == (width), #record "." #field " must be " #width " bytes wide")

static_assert(sizeof(void*) == 8, "the host records are those of a 64-bit build");

static_assert(sizeof(ListBase) == 16, "ListBase is 16 bytes");
KOVRA_FIELD_AT(ListBase, first, 0);
KOVRA_FIELD_AT(ListBase, last, 8);
KOVRA_FIELD_AT(Link, next, 0);
KOVRA_FIELD_AT(Link, prev, 8);

static_assert(sizeof(ID) == 120, "ID is 120 bytes");
KOVRA_FIELD_AT(ID, next, 0);
KOVRA_FIELD_AT(ID, prev, 8);
KOVRA_FIELD_AT(ID, name, 32);
KOVRA_FIELD_WIDTH(ID, name, 66);
KOVRA_FIELD_AT(ID, properties, 112);

static_assert(offsetof(bContext, data) + offsetof(decltype(bContext::data), scene) == 80,
              "bContext.data.scene must sit at byte 80");
KOVRA_FIELD_AT(Scene, id, 0);
KOVRA_FIELD_AT(Scene, base, 152);
KOVRA_FIELD_AT(Base, next, 0);
KOVRA_FIELD_AT(Base, prev, 8);
KOVRA_FIELD_AT(Base, object, 32);

KOVRA_FIELD_AT(Object, id, 0);
KOVRA_FIELD_AT(Object, type, 136);
KOVRA_FIELD_WIDTH(Object, type, 2);
KOVRA_FIELD_AT(Object, parent, 216);
KOVRA_FIELD_AT(Object, data, 296);
KOVRA_FIELD_AT(Object, loc, 464);
KOVRA_FIELD_WIDTH(Object, loc, 12);
KOVRA_FIELD_AT(Object, size, 500);
KOVRA_FIELD_WIDTH(Object, size, 12);
KOVRA_FIELD_AT(Object, rot, 536);
KOVRA_FIELD_WIDTH(Object, rot, 12);
KOVRA_FIELD_AT(Object, obmat, 624);
KOVRA_FIELD_WIDTH(Object, obmat, 64);
KOVRA_FIELD_AT(Object, parentinv, 688);
KOVRA_FIELD_WIDTH(Object, parentinv, 64);
KOVRA_FIELD_AT(Object, imat, 816);
KOVRA_FIELD_WIDTH(Object, imat, 64);

KOVRA_FIELD_AT(Mesh, id, 0);
KOVRA_FIELD_AT(Mesh, key, 144);
KOVRA_FIELD_AT(Mesh, mselect, 160);
KOVRA_FIELD_AT(Mesh, mpoly, 168);
KOVRA_FIELD_AT(Mesh, mloop, 184);
KOVRA_FIELD_AT(Mesh, mvert, 232);
KOVRA_FIELD_AT(Mesh, medge, 240);
KOVRA_FIELD_AT(Mesh, totvert, 1320);
KOVRA_FIELD_AT(Mesh, totedge, 1324);
KOVRA_FIELD_AT(Mesh, totselect, 1332);
KOVRA_FIELD_AT(Mesh, totpoly, 1336);
KOVRA_FIELD_AT(Mesh, totloop, 1340);

static_assert(sizeof(MVert) == 20, "MVert stride is 20 bytes");
KOVRA_FIELD_AT(MVert, co, 0);
KOVRA_FIELD_WIDTH(MVert, co, 12);
KOVRA_FIELD_AT(MVert, no, 12);
KOVRA_FIELD_WIDTH(MVert, no, 6);
KOVRA_FIELD_AT(MVert, flag, 18);
KOVRA_FIELD_WIDTH(MVert, flag, 1);
KOVRA_FIELD_AT(MVert, bweight, 19);
static_assert(sizeof(MEdge) == 12, "MEdge stride is 12 bytes");
KOVRA_FIELD_AT(MEdge, v1, 0);
KOVRA_FIELD_AT(MEdge, v2, 4);
KOVRA_FIELD_WIDTH(MEdge, v1, 4);
KOVRA_FIELD_WIDTH(MEdge, v2, 4);
static_assert(sizeof(MPoly) == 12, "MPoly stride is 12 bytes");
KOVRA_FIELD_AT(MPoly, loopstart, 0);
KOVRA_FIELD_AT(MPoly, totloop, 4);
KOVRA_FIELD_AT(MPoly, mat_nr, 8);
KOVRA_FIELD_WIDTH(MPoly, mat_nr, 2);
static_assert(sizeof(MLoop) == 8, "MLoop stride is 8 bytes");
KOVRA_FIELD_AT(MLoop, v, 0);
KOVRA_FIELD_AT(MLoop, e, 4);
static_assert(sizeof(MSelect) == 8, "MSelect stride is 8 bytes");
KOVRA_FIELD_AT(MSelect, index, 0);
KOVRA_FIELD_AT(MSelect, type, 4);

KOVRA_FIELD_AT(Curve, key, 192);
KOVRA_FIELD_AT(Key, refkey, 128);
KOVRA_FIELD_AT(Key, block, 176);
KOVRA_FIELD_AT(KeyBlock, next, 0);
KOVRA_FIELD_AT(KeyBlock, prev, 8);
KOVRA_FIELD_AT(KeyBlock, totelem, 32);
KOVRA_FIELD_WIDTH(KeyBlock, totelem, 4);
KOVRA_FIELD_AT(KeyBlock, data, 40);
KOVRA_FIELD_AT(KeyBlock, name, 48);
KOVRA_FIELD_WIDTH(KeyBlock, name, 64);

static_assert(sizeof(IDProperty) == 128, "IDProperty is 128 bytes, also the IDP_IDPARRAY stride");
KOVRA_FIELD_AT(IDProperty, next, 0);
KOVRA_FIELD_AT(IDProperty, prev, 8);
KOVRA_FIELD_AT(IDProperty, type, 16);
KOVRA_FIELD_WIDTH(IDProperty, type, 1);
KOVRA_FIELD_AT(IDProperty, subtype, 17);
KOVRA_FIELD_WIDTH(IDProperty, subtype, 1);
KOVRA_FIELD_AT(IDProperty, flag, 18);
KOVRA_FIELD_WIDTH(IDProperty, flag, 2);
KOVRA_FIELD_AT(IDProperty, name, 20);
KOVRA_FIELD_WIDTH(IDProperty, name, 64);
KOVRA_FIELD_AT(IDProperty, saved, 84);
KOVRA_FIELD_AT(IDProperty, data.pointer, 88);
KOVRA_FIELD_AT(IDProperty, data.group, 96);
KOVRA_FIELD_AT(IDProperty, data.group.first, 96);
KOVRA_FIELD_AT(IDProperty, data.group.last, 104);
KOVRA_FIELD_AT(IDProperty, data.val, 112);
KOVRA_FIELD_AT(IDProperty, data.val2, 116);
KOVRA_FIELD_AT(IDProperty, len, 120);
KOVRA_FIELD_AT(IDProperty, totallen, 124);

KOVRA_FIELD_AT(bNodeTree, links, 240);
KOVRA_FIELD_AT(bNode, next, 0);
KOVRA_FIELD_AT(bNode, prop, 24);
KOVRA_FIELD_AT(bNode, idname, 40);
KOVRA_FIELD_WIDTH(bNode, idname, 64);
KOVRA_FIELD_AT(bNode, name, 104);
KOVRA_FIELD_WIDTH(bNode, name, 64);
KOVRA_FIELD_AT(bNode, flag, 168);
KOVRA_FIELD_WIDTH(bNode, flag, 4);
KOVRA_FIELD_AT(bNode, color, 188);
KOVRA_FIELD_WIDTH(bNode, color, 12);
KOVRA_FIELD_AT(bNode, inputs, 200);
KOVRA_FIELD_AT(bNode, label, 320);
KOVRA_FIELD_WIDTH(bNode, label, 64);
KOVRA_FIELD_AT(bNodeSocket, next, 0);
KOVRA_FIELD_AT(bNodeSocket, prop, 24);
KOVRA_FIELD_AT(bNodeSocket, identifier, 32);
KOVRA_FIELD_WIDTH(bNodeSocket, identifier, 64);
KOVRA_FIELD_AT(bNodeSocket, default_value, 256);
KOVRA_FIELD_AT(bNodeSocket, link, 296);
KOVRA_FIELD_AT(bNodeSocketValueInt, value, 4);
KOVRA_FIELD_WIDTH(bNodeSocketValueInt, value, 4);
KOVRA_FIELD_AT(bNodeSocketValueVector, value, 4);
KOVRA_FIELD_WIDTH(bNodeSocketValueVector, value, 12);
KOVRA_FIELD_AT(bNodeLink, next, 0);
KOVRA_FIELD_AT(bNodeLink, fromnode, 16);
KOVRA_FIELD_AT(bNodeLink, tonode, 24);
KOVRA_FIELD_AT(bNodeLink, fromsock, 32);
KOVRA_FIELD_AT(bNodeLink, tosock, 40);

KOVRA_FIELD_AT(bScreen, areabase, 152);
KOVRA_FIELD_AT(ScrArea, next, 0);
KOVRA_FIELD_AT(ScrArea, spacetype, 72);
KOVRA_FIELD_WIDTH(ScrArea, spacetype, 1);
KOVRA_FIELD_AT(ScrArea, do_refresh, 80);
KOVRA_FIELD_WIDTH(ScrArea, do_refresh, 2);
KOVRA_FIELD_AT(ScrArea, regionbase, 112);
static_assert(sizeof(rcti) == 16, "rcti is four int32");
KOVRA_FIELD_AT(ARegion, next, 0);
KOVRA_FIELD_AT(ARegion, drawrct, 192);
KOVRA_FIELD_AT(ARegion, regiontype, 214);
KOVRA_FIELD_WIDTH(ARegion, regiontype, 2);
KOVRA_FIELD_AT(ARegion, do_draw, 228);
KOVRA_FIELD_WIDTH(ARegion, do_draw, 2);

#undef KOVRA_FIELD_AT
#undef KOVRA_FIELD_WIDTH

}  // namespace kovra

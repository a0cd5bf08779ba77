// Shape-key editing, the record prints and the property lookups on corrupted records: property
// trees with looping lists, len/totallen mismatches, null buffers, wrong types and
// unterminated names (see property_records.h); key-block lists that loop; objects without
// data; meshes whose arrays are missing; scenes whose bases loop or hold no object. Every
// export must end without reading outside what it was given.
#include <cstddef>
#include <cstdint>

#include "kovra/diagnostics.h"
#include "kovra/properties.h"
#include "kovra/shapekey.h"
#include "properties/properties.h"

#include "fuzz_reader.h"
#include "property_records.h"

using namespace kovra;

namespace {

// A mesh object whose vertex array and key blocks hold what their counts say, unless the
// input takes the array away; the key-block list may loop.
Object* meshObject(fuzz::Reader& in, fuzz::PropertyRecords& records) {
  auto* object = static_cast<Object*>(records.block(sizeof(Object)));
  records.name(object->id.name, sizeof object->id.name);
  object->type = OB_MESH;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) object->obmat[i][j] = static_cast<float>(in.byte() % 5);
  object->loc[0] = in.real();
  if (in.byte() % 8 == 0) return object;  // no data

  auto* mesh = static_cast<Mesh*>(records.block(sizeof(Mesh)));
  object->data = mesh;
  mesh->totvert = in.byte() % 5;
  mesh->totedge = in.byte() % 3;
  mesh->totpoly = in.byte() % 2;
  if (in.byte() % 4 != 0) mesh->mvert = static_cast<MVert*>(records.block(sizeof(MVert) * 5));
  if (in.byte() % 4 != 0) mesh->medge = static_cast<MEdge*>(records.block(sizeof(MEdge) * 3));
  if (in.byte() % 4 != 0) mesh->mpoly = static_cast<MPoly*>(records.block(sizeof(MPoly) * 2));
  if (in.byte() % 2 == 0) mesh->id.properties = records.group(4);

  if (in.byte() % 4 == 0) return object;  // no shape keys
  auto* key = static_cast<Key*>(records.block(sizeof(Key)));
  mesh->key = key;
  KeyBlock* blocks[3];
  for (KeyBlock*& kb : blocks) {
    kb = static_cast<KeyBlock*>(records.block(sizeof(KeyBlock)));
    kb->totelem = in.byte() % 6;
    if (in.byte() % 6 != 0) kb->data = static_cast<float*>(records.block(sizeof(float) * 3 * kb->totelem));
    records.name(kb->name, sizeof kb->name);
  }
  blocks[0]->next = blocks[1];
  blocks[1]->next = blocks[2];
  if (in.byte() % 4 == 0) blocks[2]->next = blocks[in.byte() % 3];  // a loop
  key->block.first = blocks[0];
  key->block.last = blocks[2];
  key->refkey = in.byte() % 4 == 0 ? nullptr : blocks[0];
  return object;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  properties::setDebugLogPath("/dev/null");
  fuzz::Reader in{data, size};
  fuzz::PropertyRecords records(in);

  Object* objects[3];
  for (Object*& o : objects) {
    o = meshObject(in, records);
    if (in.byte() % 4 != 0) o->id.properties = records.group(4);
  }

  // A scene of the three objects; a base may hold no object, the list may loop.
  auto* scene = static_cast<Scene*>(records.block(sizeof(Scene)));
  Base* bases[3];
  for (int i = 0; i < 3; ++i) {
    bases[i] = static_cast<Base*>(records.block(sizeof(Base)));
    bases[i]->object = in.byte() % 6 == 0 ? nullptr : objects[i];
    if (i > 0) bases[i - 1]->next = bases[i];
  }
  if (in.byte() % 4 == 0) bases[2]->next = bases[in.byte() % 3];
  scene->base.first = bases[0];
  scene->base.last = bases[2];
  auto* context = static_cast<bContext*>(records.block(sizeof(bContext)));
  context->data.scene = in.byte() % 8 == 0 ? nullptr : scene;
  auto* node = static_cast<bNode*>(records.block(sizeof(bNode)));
  node->prop = in.byte() % 8 == 0 ? nullptr : records.group(4);

  const float position[3] = {1, 2, 3};
  for (Object* o : objects) {
    const int32_t keyIndex = static_cast<int32_t>(in.byte() % 6) - 2;
    bΔΔ网格点是否改变(o);
    ΔΔ物记录点数(o);
    oΔΔ返回记录另一物体指针(o);
    ΔΔ打印数组属性记录(o);
    ΔΔ把记录的位置应用到SK(o, in.byte() % 6, position, keyIndex);
    ΔΔ把记录的位置应用到SK2(o, keyIndex);
    ΔΔ物体笔刷应用到SK(objects[0], keyIndex, in.real(), o);
    ΔΔ删除记录点数(o);
    ΔΔ打印另物名(o);
    ΔΔ打印物f44(o);
    ΔΔ打印多边形(o);
    ΔΔ创建字典属性(nullptr, o->id);
    idpΔΔ找所有字(o->id.properties);
    ΔΔidp打字(o->id.properties);
    idpΔΔ找字wcDB(o->id.properties, L"iO");
  }
  ΔΔ计算V距离权重(context, node);
  return 0;
}

#include "chain/shapekey_interpolation.h"

#include <algorithm>

#include "chain/ease.h"
#include "chain/node_properties.h"
#include "host/accessors.h"
#include "properties/properties.h"
#include "properties/readers.h"

namespace kovra::chain {
namespace {

// The three numbers of a point record (a collection element holding an array of at least
// three ints, floats or doubles); false when the element holds fewer.
bool readPoint(const IDProperty& element, double out[3]) {
  return properties::numberAt(&element, 0, out[0]) && properties::numberAt(&element, 1, out[1]) &&
         properties::numberAt(&element, 2, out[2]);
}

}  // namespace

void interpolateShapeKey(int32_t pointCount, const Segment& segment, bool hold, const wchar_t* startName,
                         const wchar_t* endName, const Object* object) {
  if (hold) return;
  // A missing property group prints "  idp==NULL 0  \n"; every other missing step is silent.
  const IDProperty* shapeKeyGroup = properties::memberOf(object->id.properties, "SHAPEKEY");
  if (shapeKeyGroup == nullptr) return;
  const char* kindName = object->type == OB_MESH ? "MESH" : object->type == OB_CURVE ? "CURVE" : nullptr;
  if (kindName == nullptr) return;
  const IDProperty* kindGroup = properties::memberOf(shapeKeyGroup, kindName);
  if (kindGroup == nullptr) return;
  const IDProperty* startSet = properties::findByWideName(kindGroup, startName);
  const IDProperty* endSet = properties::findByWideName(kindGroup, endName);
  if (startSet == nullptr || endSet == nullptr) return;

  // The first shape key after the basis.
  KeyBlock* target = host::keyBlock(object, 1);
  if (target == nullptr || target->data == nullptr) return;
  const int64_t stride = object->type == OB_CURVE ? 4 : 3;

  const properties::Collection starts = properties::collectionOf(startSet);
  const properties::Collection ends = properties::collectionOf(endSet);
  const int32_t count = std::min({pointCount, starts.count, ends.count, target->totelem});
  for (int32_t j = 0; j < count; ++j) {
    double a[3], b[3];
    if (!readPoint(starts.items[j], a) || !readPoint(ends.items[j], b)) continue;
    float difference[3];
    for (int c = 0; c < 3; ++c) difference[c] = static_cast<float>(b[c] - a[c]);
    float offset[3];
    easeSegment(segment, difference, offset);
    float* point = target->data + stride * j;
    for (int c = 0; c < 3; ++c) point[c] = static_cast<float>(static_cast<double>(offset[c]) + a[c]);
  }
}

}  // namespace kovra::chain

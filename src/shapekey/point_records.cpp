#include <cstdint>
#include <cstring>
#include <string>

#include "host/accessors.h"
#include "shapekey/shapekey_internal.h"
#include "text/console.h"

namespace kovra::shapekey {
namespace {

// The recorded vertex count "iO", printing "没有idp找\n" when it is missing.
IDProperty* recordedCount(const Object* object) {
  IDProperty* count = memberOf(object->id.properties, "iO");
  if (count == nullptr) console::print("没有idp找\n");
  return count;
}

// Puts `text` and its terminator into the string's own buffer; a string too small for it
// is left as it is, since a cut number would record a wrong count.
void writeString(IDProperty& property, const std::string& text) {
  if (property.type != IDP_STRING || property.data.pointer == nullptr) return;
  const size_t size = text.size() + 1;
  if (property.totallen < 0 || size > static_cast<size_t>(property.totallen)) return;
  std::memcpy(property.data.pointer, text.c_str(), size);
  property.len = static_cast<int32_t>(size);
}

}  // namespace

bool meshPointsChanged(const Object* object) {
  const IDProperty* count = recordedCount(object);
  return count != nullptr && host::meshOf(object)->totvert != count->data.val;
}

void forgetPointCount(const Object* object) {
  if (IDProperty* count = recordedCount(object)) count->data.val = -1;
}

void recordPointCount(const Object* object) {
  const IDProperty* group = object->id.properties;
  if (memberOf(memberOf(memberOf(group, "f_oA"), "fWeight"), "1") == nullptr) {
    console::print("C__ΔΔ物记录点数没有idp找\n");
    return;
  }
  if (IDProperty* record = memberOf(group, "sO")) writeString(*record, std::to_string(host::meshOf(object)->totvert));
}

Object* otherRecordedObject(const Object* object) {
  const IDProperty* group = object->id.properties;
  if (const IDProperty* other = memberOf(group, "oA"))
    return reinterpret_cast<Object*>(static_cast<intptr_t>(other->data.val));  // sign-extended
  memberOf(group, "oS");  // looked for as well; what it holds changes nothing
  console::print("C__oΔΔ返回物体指针没有idp找\n");
  return nullptr;
}

void printArrayRecord(const Object* object) {
  const IDProperty* test = memberOf(memberOf(object->id.properties, "f_oA"), "test");
  if (test == nullptr) {
    console::print("C_ΔΔ打印记录idp没有找到\n");
    return;
  }
  double value;
  int32_t count;
  if (const IDProperty* items = collectionItems(test, count)) {
    for (int32_t k = 0; k < count; ++k)
      for (int32_t i = 0; numberAt(items[k], i, value); ++i) console::print("C_ΔΔ打印记录pointer2＝%f\n", value);
    return;
  }
  for (int32_t k = 0; numberAt(*test, k, value); ++k) console::print("C_ΔΔ打印记录i维＝%f %d\n", value, 8);
}

void printAndSelectVertices(const Object* object) {
  Mesh* mesh = host::meshOf(object);
  const int64_t count = host::vertexPositions(mesh).size();
  for (int64_t i = 0; i < count; ++i) {
    MVert& vertex = mesh->mvert[i];
    console::print("此点i旗%d %f\n", vertex.flag, vertex.co[0]);
    vertex.flag = 1;
  }
  console::print("－－－－－－－－－－－－－－－\n");
}

}  // namespace kovra::shapekey

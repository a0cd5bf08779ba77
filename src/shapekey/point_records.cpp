/*
 * Works on small records kept in an object's custom properties: a vertex count, a reference to
 * another object and a numeric array, with console output for inspection. Lookups go down by
 * member name, and a record that is not found ends the call with a printed message or without a
 * change. The last function reads mesh vertices instead and changes their flags.
 */
#include <cstdint>
#include <string>

#include "host/accessors.h"
#include "properties/readers.h"
#include "properties/values.h"
#include "shapekey/shapekey_internal.h"
#include "text/console.h"

namespace kovra::shapekey {
namespace {

using properties::memberOf;

// The recorded vertex count "iO", printing "没有idp找\n" when it is missing or holds no
// whole number.
IDProperty* recordedCount(const Object* object, int32_t& value) {
  IDProperty* count = memberOf(object->id.properties, "iO");
  if (properties::intValue(count, value)) return count;
  text::console::print("没有idp找\n");
  return nullptr;
}

}  // namespace

bool meshPointsChanged(const Object* object) {
  int32_t recorded;
  // A missing count gives the same false as an unchanged mesh; only the printed message tells them
  // apart.
  if (recordedCount(object, recorded) == nullptr) return false;
  const Mesh* mesh = host::meshOf(object);
  return mesh != nullptr && mesh->totvert != recorded;
}

void forgetPointCount(const Object* object) {
  int32_t recorded;
  // No mesh has -1 vertices, so meshPointsChanged then returns true for an object with a mesh.
  // Without a readable count the null result makes setWholeValue do nothing.
  properties::setWholeValue(recordedCount(object, recorded), -1);
}

void recordPointCount(const Object* object) {
  const IDProperty* group = object->id.properties;
  // This nested member serves only as a condition: its value is not used, but without it nothing
  // is recorded.
  if (memberOf(memberOf(memberOf(group, "f_oA"), "fWeight"), "1") == nullptr) {
    text::console::print("C__ΔΔ物记录点数没有idp找\n");
    return;
  }
  IDProperty* record = memberOf(group, "sO");
  const Mesh* mesh = host::meshOf(object);
  // A buffer too small for the text is left as it is: a cut number would record a wrong count.
  if (record != nullptr && mesh != nullptr) properties::setString(record, std::to_string(mesh->totvert));
}

Object* otherRecordedObject(const Object* object) {
  const IDProperty* group = object->id.properties;
  int32_t address;
  if (properties::intValue(memberOf(group, "oA"), address))
    return reinterpret_cast<Object*>(static_cast<intptr_t>(address));  // sign-extended
  memberOf(group, "oS");  // looked for as well; what it holds changes nothing
  text::console::print("C__oΔΔ返回物体指针没有idp找\n");
  return nullptr;
}

void printArrayRecord(const Object* object) {
  const IDProperty* test = memberOf(memberOf(object->id.properties, "f_oA"), "test");
  if (test == nullptr) {
    text::console::print("C_ΔΔ打印记录idp没有找到\n");
    return;
  }
  double value;
  if (test->type == IDP_IDPARRAY) {
    // An element that yields no number at index 0 prints nothing, and the loop goes on to the next
    // element.
    for (const IDProperty& element : properties::collectionOf(test))
      for (int32_t i = 0; properties::numberAt(&element, i, value); ++i) text::console::print("C_ΔΔ打印记录pointer2＝%f\n", value);
    return;
  }
  // No length is read: the loop ends at the first index numberAt refuses.
  for (int32_t k = 0; properties::numberAt(test, k, value); ++k) text::console::print("C_ΔΔ打印记录i维＝%f %d\n", value, 8);
}

void printAndSelectVertices(const Object* object) {
  Mesh* mesh = host::meshOf(object);
  const int64_t count = host::vertexPositions(mesh).size();
  for (int64_t i = 0; i < count; ++i) {
    MVert& vertex = mesh->mvert[i];
    text::console::print("此点i旗%d %f\n", vertex.flag, vertex.co[0]);
    // Replaces the whole flag, not one bit, and comes after the print so that the console shows
    // the old value.
    vertex.flag = 1;
  }
  text::console::print("－－－－－－－－－－－－－－－\n");
}

}  // namespace kovra::shapekey

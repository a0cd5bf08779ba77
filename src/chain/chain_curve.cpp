// The chain curve of one object: the spline through its location keys and through its
// euler keys, kept in the curve tables, handed to the caller (in world space under a
// parent) and stored into the cache node's collections.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "chain/chain_curve.h"
#include "chain/chain_tables.h"
#include "chain/curve_tables.h"
#include "chain/node_properties.h"
#include "diagnostics/diagnostics.h"
#include "math/vector_ops.h"
#include "properties/properties.h"
#include "properties/readers.h"
#include "properties/values.h"
#include "text/console.h"

namespace kovra::chain {
namespace {

// p as a point through the parent's world matrix, or p itself without a parent:
// out[j] = ((p0 m0j + p1 m1j) + p2 m2j) + m3j.
void toWorld(const Object* object, const v& p, float* out) {
  if (object->parent == nullptr) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    return;
  }
  const auto& m = object->parent->obmat;
  for (int j = 0; j < 3; ++j) out[j] = p.x * m[0][j] + p.y * m[1][j] + p.z * m[2][j] + m[3][j];
}

// Finds or creates the member `name` of a collection element; null when it cannot be had.
IDProperty* elementMember(bNode* node, IDProperty* element, const wchar_t* name, int32_t type) {
  IDProperty* found = nullptr;
  properties::findOrCreateProperty(node, &element, name, &found, true, type);
  return found;
}

int32_t keyCountOf(const Vv& keys) {
  return static_cast<int32_t>(std::min<size_t>(keys.size(), static_cast<size_t>(std::numeric_limits<int32_t>::max())));
}

// Each walked key node's start clock into "idx" of its element of "cp节点序时刻ξ".
void storeNodeStartTimes(bNode* node) {
  IDProperty* starts = properties::findByWideName(node->prop, kNodeClock);
  if (starts == nullptr) return;
  const Vi& times = chainStartTime();
  for (size_t j = 0; j < times.size(); ++j) {
    IDProperty* element = collectionElement(starts, static_cast<int32_t>(j));
    if (element == nullptr) {
      text::console::print("没有这个 idx   %d   \n", 0);
      continue;
    }
    IDProperty* idx = elementMember(node, element, kClockValue, IDP_INT);
    if (!properties::setIntValue(idx, times[j])) continue;  // a member of another type is left alone
    text::console::print(" idp2=  %d \n", low32(idx));
    text::console::print("  Liξ开始时刻 L= %d   \n", times[j]);
  }
}

// The curve points of object index i: into the caller's arrays (world space) and into the
// elements of the object's "cpPSR" (as kept). Nothing at all without that collection.
void storeCurvePoints(bNode* node, const Object* object, size_t i, float* curveLocations, float* curveRotations) {
  IDProperty* cache = properties::findByWideName(node->prop, kCurveCache);
  if (cache == nullptr) return;
  IDProperty* element = collectionElement(cache, static_cast<int32_t>(i));
  if (element == nullptr) {
    text::console::print("  idp==NULL %d  \n", 0);
    return;
  }
  IDProperty* points = properties::findByWideName(element, kCurvePoints);
  if (points == nullptr) return;
  const Vv& locations = locCurve(i);
  const Vv& rotations = eulerCurve(i);
  for (size_t j = 0; j < locations.size(); ++j) {
    toWorld(object, locations[j], curveLocations + 3 * j);
    toWorld(object, rotations[j], curveRotations + 3 * j);
    IDProperty* point = collectionElement(points, static_cast<int32_t>(j));
    if (point == nullptr) {
      text::console::print("没有  fvp3loc 属性  idp3= %d   idp4=%d   i曲线点序=%d    \n", 0, 0, static_cast<int32_t>(j));
      continue;
    }
    properties::writeFloat3(elementMember(node, point, kKeyLocation, IDP_ARRAY), locations[j].data());
    properties::writeFloat3(elementMember(node, point, kKeyEuler, IDP_ARRAY), rotations[j].data());
  }
}

}  // namespace

int32_t curveSampleLimit(const Vi& nodeTimes, int32_t keyCount) {
  if (nodeTimes.empty()) return 0;
  float best = -1.0e8f;
  int64_t largest = -100000000;  // kept when no node time exceeds the starting value
  for (const int time : nodeTimes) {
    if (static_cast<float>(time) > best) {
      best = static_cast<float>(time);
      largest = time;
    }
  }
  const int64_t limit = largest * (static_cast<int64_t>(keyCount) - 1);
  return static_cast<int32_t>(std::clamp<int64_t>(limit, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

void computeChainCurve(bNode* node, const Object* object, int32_t objectIndex, int32_t pointCount,
                       float* keyLocations, float* curveLocations, float* keyRotations, float* curveRotations) {
  // An object index without keys, or outside the tables, has no curve.
  const std::vector<Vv>& locTable = chainLoc();
  if (objectIndex < 0 || static_cast<size_t>(objectIndex) >= locTable.size()) return;
  const size_t i = static_cast<size_t>(objectIndex);
  const Vv& keys = locTable[i];
  if (keys.empty()) return;
  // Both key lists of an index have the same length; a missing euler list counts as empty.
  static const Vv kNoKeys;
  const Vv& eulers = i < chainEuler().size() ? chainEuler()[i] : kNoKeys;
  const Vi& nodeTimes = chainNodeTime();
  const int32_t limit = curveSampleLimit(nodeTimes, keyCountOf(keys));

  try {
    prepareCurveEntry(i, pointCount > 0 ? static_cast<size_t>(pointCount) : 0);
    sampleBSpline(keyCountOf(keys), limit, &keys, &nodeTimes, &locCurve(i));
    locCurve(i).push_back(keys.back());
    diagnostics::printV(text::console::gbk("最后一个 LOC="), keys.back());
    sampleBSpline(keyCountOf(eulers), limit, &eulers, &nodeTimes, &eulerCurve(i));
    eulerCurve(i).push_back(eulers.empty() ? v() : eulers.back());
  } catch (...) {  // no memory for the curve lists: nothing more is done
    return;
  }

  for (size_t j = 0; j < keys.size(); ++j) {
    toWorld(object, keys[j], keyLocations + 3 * j);
    if (j < eulers.size()) toWorld(object, eulers[j], keyRotations + 3 * j);
  }
  storeNodeStartTimes(node);
  storeCurvePoints(node, object, i, curveLocations, curveRotations);
}

void positionBetweenNodes(const float* a, const float* b, const float* c, const float* d, float t, float* out) {
  float m1[2];
  float m2[2];
  math::midpoint(a, b, m1, 2);
  math::midpoint(c, d, m2, 2);
  if (t == 0.0f) {
    out[0] = m1[0];
    out[1] = m1[1];
  } else if (t == 1.0f) {
    out[0] = m2[0];
    out[1] = m2[1];
  } else {
    for (int k = 0; k < 2; ++k) out[k] = (m2[k] - m1[k]) * t + m1[k];
  }
}

}  // namespace kovra::chain

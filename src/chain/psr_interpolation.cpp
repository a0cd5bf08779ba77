// Keyframe PSR interpolation: the eased value of a segment, its write into the object's
// location, rotation or scale and world matrix, and the curve-cache reads of cache mode.
#include "chain/psr_interpolation.h"

#include <cmath>
#include <cstring>

#include "chain/ease.h"
#include "chain/node_properties.h"
#include "math/vector_ops.h"
#include "properties/properties.h"
#include "properties/values.h"
#include "text/console.h"

namespace kovra::chain {
namespace {

enum class Target { Location, Scale, Rotation, Nothing };

// A two-letter mode acts as its first letter alone; only the listed strings count.
Target targetOf(const char* mode) {
  for (const char* location : {"P", "PS", "PR"})
    if (std::strcmp(mode, location) == 0) return Target::Location;
  for (const char* scale : {"S", "SR"})
    if (std::strcmp(mode, scale) == 0) return Target::Scale;
  return std::strcmp(mode, "R") == 0 ? Target::Rotation : Target::Nothing;
}

// `value` as a point in world space: through Object.parentinv, then the parent's
// Object.obmat; `value` itself without a parent.
void throughParent(const Object* object, const float* value, float* out) {
  if (object->parent == nullptr) {
    std::memcpy(out, value, 3 * sizeof(float));
    return;
  }
  float local[3];
  math::transformByMatrix(object->parentinv, value, true, local);
  math::transformByMatrix(object->parent->obmat, local, true, out);
}

// Rows 0 to 2 to unit length (guarded), column 3 divided by the same length unless it is 0.
void normaliseAxes(float matrix[4][4]) {
  for (int i = 0; i < 3; ++i) {
    const float length = math::normalizeGuarded(matrix[i], matrix[i]);
    if (length != 0.0f) matrix[i][3] = matrix[i][3] / length;
  }
}

// Row i's first three components times s[i], unless s[i] is exactly 1.
void scaleAxes(float matrix[4][4], const float* s) {
  for (int i = 0; i < 3; ++i)
    if (s[i] != 1.0f)
      for (int j = 0; j < 3; ++j) matrix[i][j] = matrix[i][j] * s[i];
}

// The 3x3 block of obmat := R(euler) and element [3][3] := 1.
void setRotation(float matrix[4][4], const float* euler) {
  float r[3][3];
  eulerMatrix(euler, r);
  math::copyUpperLeft3x3(&r[0][0], 3, &matrix[0][0], 4);
  matrix[3][3] = 1.0f;
}

// Cache mode, first step: the clock value "idx" at which the key node begins. False when
// the assignment ends here (no clock collection, node index -1, no element, no "idx").
bool cachedClock(const CurveCacheSlot& cache, int32_t& base) {
  const IDProperty* clocks = properties::findByWideName(cache.node->prop, kNodeClock);
  if (clocks == nullptr) return false;
  if (cache.nodeIndex == -1) {
    text::console::print("ip从开始第几个节点==-1 ");
    return false;
  }
  const IDProperty* element = collectionElement(clocks, cache.nodeIndex);
  if (element == nullptr) return false;
  return properties::intValue(properties::findByWideName(element, kClockValue), base);
}

// Cache mode, location or rotation: replaces `value` by `member` ("fvp3loc" or
// "fvp3euler") of the cached point base + h - 1 of the object. A cache without the
// object's point list, or a point without three floats of `member`, leaves `value` as it
// is. False (after `missingPoint`) when the point list has no such point.
bool readCachedPoint(const CurveCacheSlot& cache, int32_t h, int32_t base, const wchar_t* member,
                     const char* missingPoint, float* value) {
  const IDProperty* objects = properties::findByWideName(cache.node->prop, kCurveCache);
  const IDProperty* element = collectionElement(objects, cache.objectIndex);
  if (element == nullptr) return true;
  const IDProperty* points = properties::findByWideName(element, kCurvePoints);
  if (points == nullptr || points->type != IDP_IDPARRAY) return true;
  const IDProperty* point = collectionElement(points, framesMinus(framesPlus(base, h), 1));
  if (point == nullptr) {
    text::console::print(missingPoint, h, base);
    return false;
  }
  readFloat3(properties::findByWideName(point, member), value);
  return true;
}

}  // namespace

void eulerMatrix(const float* euler, float out[3][3]) {
  const double cx = std::cos(euler[0]), cy = std::cos(euler[1]), cz = std::cos(euler[2]);
  const double sx = std::sin(euler[0]), sy = std::sin(euler[1]), sz = std::sin(euler[2]);
  out[0][0] = static_cast<float>(cy * cz);
  out[0][1] = static_cast<float>(cy * sz);
  out[0][2] = static_cast<float>(-sy);
  out[1][0] = static_cast<float>(sy * sx * cz - cx * sz);
  out[1][1] = static_cast<float>(sy * sx * sz + cx * cz);
  out[1][2] = static_cast<float>(cy * sx);
  out[2][0] = static_cast<float>(sy * cx * cz + sx * sz);
  out[2][1] = static_cast<float>(sy * cx * sz - sx * cz);
  out[2][2] = static_cast<float>(cy * cx);
}

void assignPSR(Object* object, const CurveCacheSlot& cache, int32_t h, float* value, const char* mode) {
  int32_t base = h;
  if (cache.enabled && !cachedClock(cache, base)) return;

  switch (targetOf(mode)) {
    case Target::Location:
      if (cache.enabled && !readCachedPoint(cache, h, base, kKeyLocation,
                                        "没有  fvp3缓存loc 属性  %d   i=%d    \n", value))
        return;
      throughParent(object, value, object->obmat[3]);
      std::memcpy(object->loc, value, sizeof object->loc);
      break;
    case Target::Scale: {
      float s[3];
      throughParent(object, value, s);
      std::memcpy(object->size, value, sizeof object->size);
      normaliseAxes(object->obmat);
      scaleAxes(object->obmat, s);
      break;
    }
    case Target::Rotation:
      if (cache.enabled && !readCachedPoint(cache, h, base, kKeyEuler,
                                        "没有  fvp3缓存euler 属性  %d   i=%d    \n", value))
        return;
      std::memcpy(object->rot, value, sizeof object->rot);
      if (object->parent == nullptr) {
        setRotation(object->obmat, value);
      } else {
        float frame[4][4], block[3][3], r[3][3], rotated[3][3];
        math::multiply4x4(object->parentinv, object->parent->obmat, frame);
        math::copyUpperLeft3x3(&frame[0][0], 4, &block[0][0], 3);
        eulerMatrix(value, r);
        math::multiply3x3(r, block, rotated);
        math::copyUpperLeft3x3(&rotated[0][0], 3, &object->obmat[0][0], 4);
      }
      scaleAxes(object->obmat, object->size);
      break;
    case Target::Nothing:
      break;
  }

  if (const hierarchy::ChildList* children = hierarchy::childRecords(object)) applyToChildren(object, *children);
}

void interpolatePSR(Object* object, const CurveCacheSlot& cache, const Segment& segment, bool hold, const float* start,
                    const float* end, const char* mode, float* result) {
  const int count = segment.count;
  if (hold) return math::copyFloats(start, result, count);
  float value[4];
  for (int c = 0; c < count; ++c) value[c] = end[c] - start[c];
  if (value[0] == 0.0f && value[1] == 0.0f && value[2] == 0.0f) return math::copyFloats(start, result, count);
  // At h == n the offset is the difference itself.
  if (segment.h != segment.n) easeSegment(segment, value, value);
  for (int c = 0; c < count; ++c) value[c] = start[c] + value[c];
  assignPSR(object, cache, segment.h, value, mode);
  math::copyFloats(value, result, count);
}

void interpolateLocationRotation(Object* object, const Segment& segment, const float* locationStart,
                                 const float* locationEnd, const float* rotationStart, const float* rotationEnd,
                                 bNodeSocket* locationSocket, bNodeSocket* rotationSocket,
                                 bNodeSocket* rotationSocket2) {
  const auto eased = [&segment](const float* from, const float* to, float* out) {
    math::subtract3(to, from, out);
    easeSegment(segment, out, out);
    math::add3(from, out, out);
  };
  float location[3], rotation[3];
  eased(locationStart, locationEnd, location);
  eased(rotationStart, rotationEnd, rotation);

  std::memcpy(object->loc, location, sizeof object->loc);
  std::memcpy(object->rot, rotation, sizeof object->rot);
  std::memcpy(object->obmat[3], location, sizeof location);
  setRotation(object->obmat, rotation);
  scaleAxes(object->obmat, object->size);

  const auto receive = [](bNodeSocket* socket, const float* value) {
    if (socket == nullptr || socket->default_value == nullptr) return;
    std::memcpy(static_cast<bNodeSocketValueVector*>(socket->default_value)->value, value, 3 * sizeof(float));
  };
  receive(locationSocket, location);
  receive(rotationSocket, rotation);
  receive(rotationSocket2, rotation);
}

}  // namespace kovra::chain

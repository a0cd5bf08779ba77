// Shape-key editing: the internal functions behind the exports and the property readers
// they share.
//
// The records read here come from files the user saved: a property's type, an array's len
// and a collection's element count are checked before anything is read through them.
#pragma once

#include <cstdint>

#include "kovra/records.h"

#include "host/accessors.h"

namespace kovra::shapekey {

// host::keyBlock, except that a mesh or curve object without data has no key blocks.
inline KeyBlock* keyBlockOf(const Object* object, int32_t keyIndex) {
  const bool hasKeys = object->type == OB_MESH || object->type == OB_CURVE;
  return hasKeys && object->data == nullptr ? nullptr : host::keyBlock(object, keyIndex);
}

// ---- per-object point records -----------------------------------------------------------

bool meshPointsChanged(const Object* object);
void forgetPointCount(const Object* object);
void recordPointCount(const Object* object);
Object* otherRecordedObject(const Object* object);
void printArrayRecord(const Object* object);
void printAndSelectVertices(const Object* object);

// ---- recorded positions into shape keys -------------------------------------------------

void applyRecordedPosition(const Object* object, int32_t vertex, const float* position, int32_t keyIndex);
void applyActivePreset(const Object* object, int32_t keyIndex);

// ---- brush and distance weights ---------------------------------------------------------

void applyObjectBrush(const Object* brush, int32_t keyIndex, float radius, const Object* target);
void computeDistanceWeights(const bContext* context, const bNode* node);

}  // namespace kovra::shapekey

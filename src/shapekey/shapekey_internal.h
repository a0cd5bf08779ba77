// Shape-key editing: the internal functions behind the exports and the property readers
// they share.
//
// The records read here come from files the user saved: a property's type, an array's len
// and a collection's element count are checked before anything is read through them.
#pragma once

#include <cstdint>
#include <string>

#include "kovra/records.h"

namespace kovra::shapekey {

// ---- property readers -------------------------------------------------------------------

// The member `name` of `parent` as properties::findByName finds it (a null parent prints
// "  idp==NULL %d  \n"); a parent that is not a group holds no members.
IDProperty* memberOf(const IDProperty* parent, const char* name);

// The text of a string property, up to its terminator and never past its len bytes;
// false for null, another type or a string without a buffer.
bool stringOf(const IDProperty* property, std::string& out);

// Element `index` of a numeric array (ints, floats or doubles) as a double; false for
// another type or element type, a missing buffer or an index outside 0 .. len - 1.
bool numberAt(const IDProperty& array, int32_t index, double& out);

// The element records of a collection (IDP_IDPARRAY, IDProperty.len records of 128 bytes),
// or null for another type or no buffer; `count` receives the element count (0 for null).
IDProperty* collectionItems(const IDProperty* collection, int32_t& count);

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

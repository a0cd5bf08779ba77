// Shape-key editing: the internal functions behind the exports (contracts in
// kovra/shapekey.h). Property records are read through properties/readers.h.
#pragma once

#include <cstdint>

#include "kovra/records.h"

namespace kovra::shapekey {

// ---- per-object point records -----------------------------------------------------------

bool meshPointsChanged(const Object* object);           // bΔΔ网格点是否改变
void forgetPointCount(const Object* object);             // ΔΔ删除记录点数
void recordPointCount(const Object* object);             // ΔΔ物记录点数
Object* otherRecordedObject(const Object* object);       // oΔΔ返回记录另一物体指针
void printArrayRecord(const Object* object);             // ΔΔ打印数组属性记录
void printAndSelectVertices(const Object* object);       // ΔΔ打印另物名

// ---- recorded positions into shape keys -------------------------------------------------

void applyRecordedPosition(const Object* object, int32_t vertex, const float* position, int32_t keyIndex);
void applyActivePreset(const Object* object, int32_t keyIndex);

// ---- brush and distance weights ---------------------------------------------------------

void applyObjectBrush(const Object* brush, int32_t keyIndex, float radius, const Object* target);
void computeDistanceWeights(const bContext* context, const bNode* node);

}  // namespace kovra::shapekey

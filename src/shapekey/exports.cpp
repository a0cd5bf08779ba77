// Exported names of shape-key editing; each forwards to kovra::shapekey.
#include "kovra/shapekey.h"

#include "properties/properties.h"
#include "shapekey/shapekey_internal.h"

using namespace kovra;

// Each wrapper is noexcept, so an exception that leaves the function it calls ends the process
// through std::terminate.
bool bΔΔ网格点是否改变(Object* object) noexcept { return shapekey::meshPointsChanged(object); }
void ΔΔ删除记录点数(Object* object) noexcept { shapekey::forgetPointCount(object); }
void ΔΔ物记录点数(Object* object) noexcept { shapekey::recordPointCount(object); }
Object* oΔΔ返回记录另一物体指针(Object* object) noexcept { return shapekey::otherRecordedObject(object); }
void ΔΔ把记录的位置应用到SK(Object* object, int32_t vertex, const float* position, int32_t keyIndex) noexcept {
  shapekey::applyRecordedPosition(object, vertex, position, keyIndex);
}
void ΔΔ把记录的位置应用到SK2(Object* object, int32_t keyIndex) noexcept { shapekey::applyActivePreset(object, keyIndex); }
void ΔΔ打印数组属性记录(Object* object) noexcept { shapekey::printArrayRecord(object); }
void ΔΔ打印另物名(Object* object) noexcept { shapekey::printAndSelectVertices(object); }
// Both objects have the same pointer type, so swapped arguments would still compile: the brush
// comes first, the object whose key is edited comes last.
void ΔΔ物体笔刷应用到SK(Object* brush, int32_t keyIndex, float radius, Object* target) noexcept {
  shapekey::applyObjectBrush(brush, keyIndex, radius, target);
}
void ΔΔ计算V距离权重(bContext* context, bNode* node) noexcept {
  // Must stay a named local: it then lives until computeDistanceWeights has returned, while an
  // unnamed temporary would be gone before the call.
  const properties::DebugLogSession log;  // the weights it creates are logged
  shapekey::computeDistanceWeights(context, node);
}

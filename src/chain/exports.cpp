// Exported names of node-chain animation; each forwards to kovra::chain.
// Each section below stands on its own (its own includes, fully qualified names).
#include "kovra/chain.h"

// ==== Chain timing and walk ====
#include "chain/chain_walk.h"

void ΔΔUPDATE本链节点时刻(kovra::bNodeTree* tree, kovra::bNode* node) noexcept { kovra::chain::updateChainTimes(tree, node); }
void ΔΔ计算链节点数与路径点数(kovra::bNodeTree* tree, kovra::bNode* node, int32_t objectCount, int32_t* out) noexcept {
  kovra::chain::countChainKeys(tree, node, objectCount, out);
}
// ==== end Chain timing and walk ====

// ==== Keyframe interpolation ====
#include "chain/psr_interpolation.h"

void ΔΔPSR插值(void*, int32_t objectIndex, int32_t nodeIndex, kovra::bNode* cacheNode, kovra::Object* object,
             int32_t frame, int32_t n, int32_t segmentStart, uint8_t componentFlag, uint8_t hold, uint8_t cache,
             const float* start, const float* end, int32_t k, intptr_t, const char* mode, float* result) noexcept {
  kovra::chain::interpolatePSR(objectIndex, nodeIndex, cacheNode, object, frame, n, segmentStart, componentFlag,
                               hold != 0, cache != 0, start, end, k, mode, result);
}
void Δ赋值PSR(kovra::Object* object, kovra::bNode* cacheNode, int32_t objectIndex, int32_t nodeIndex, int32_t h,
            int32_t, float* value, const char* mode, uint8_t cache) noexcept {
  kovra::chain::assignPSR(object, cacheNode, objectIndex, nodeIndex, h, value, mode, cache != 0);
}
void ΔΔPSR插值3(kovra::Object* object, int32_t frame, int32_t n, int32_t segmentStart, uint8_t,
              const float* locationStart, const float* locationEnd, const float* rotationStart,
              const float* rotationEnd, intptr_t, intptr_t, int32_t k, kovra::bNodeSocket* locationSocket,
              kovra::bNodeSocket* rotationSocket, kovra::bNodeSocket* rotationSocket2) noexcept {
  kovra::chain::interpolateLocationRotation(object, frame, n, segmentStart, locationStart, locationEnd,
                                            rotationStart, rotationEnd, k, locationSocket, rotationSocket,
                                            rotationSocket2);
}
// ==== end Keyframe interpolation ====

// ==== Shape-key interpolation ====
#include "chain/shapekey_interpolation.h"

void ΔΔShapeKey插值(int32_t pointCount, int32_t frame, int32_t n, int32_t segmentStart, int32_t k, uint8_t hold,
                  const wchar_t* startName, const wchar_t* endName, kovra::Object* object) noexcept {
  kovra::chain::interpolateShapeKey(pointCount, frame, n, segmentStart, k, hold != 0, startName, endName, object);
}
// ==== end Shape-key interpolation ====

// ==== Chain curve ====
#include "chain/chain_curve.h"

void ΔΔB3Line(int32_t pointCount, int32_t sampleLimit, kovra::Vv* points, kovra::Vi* segmentSamples,
              kovra::Vv* out) noexcept {
  kovra::chain::sampleBSpline(pointCount, sampleLimit, points, segmentSamples, out);
}
void ΔΔ计算本链节点曲线loc(kovra::bNode* node, kovra::Object* object, int32_t objectIndex, int32_t pointCount,
                        float* keyLocations, float* curveLocations, float* keyRotations,
                        float* curveRotations) noexcept {
  kovra::chain::computeChainCurve(node, object, objectIndex, pointCount, keyLocations, curveLocations, keyRotations,
                                  curveRotations);
}
void ΔΔ计算前后节点位置(const float* a, const float* b, const float* c, const float* d, float t, float* out) noexcept {
  kovra::chain::positionBetweenNodes(a, b, c, d, t, out);
}
// ==== end Chain curve ====

// ==== Node highlight ====
#include "chain/node_highlight.h"

void ΔΔ节点渐变色(kovra::bScreen* screen, kovra::bNode* node, float frame, float span, uint8_t mode,
                char* toggle) noexcept {
  kovra::chain::highlightNode(screen, node, frame, span, mode, toggle);
}
// ==== end Node highlight ====

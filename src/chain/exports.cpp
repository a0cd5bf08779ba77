// Exported names of node-chain animation; each forwards to kovra::chain.
#include "kovra/chain.h"

#include <string>

#include "chain/chain_curve.h"
#include "chain/chain_timing.h"
#include "chain/chain_walk.h"
#include "chain/ease.h"
#include "chain/node_highlight.h"
#include "chain/psr_interpolation.h"
#include "chain/shapekey_interpolation.h"
#include "properties/properties.h"

using kovra::chain::CurveCacheSlot;
using kovra::chain::Segment;

// ---- Chain timing and walk --------------------------------------------------------------

// The exports that may create node properties log each creation: one log session a call.
using kovra::properties::DebugLogSession;

// noexcept on these exports means an exception escaping the forwarded call ends the process
// through std::terminate instead of unwinding into the caller.
void ΔΔUPDATE本链节点时刻(kovra::bNodeTree* tree, kovra::bNode* node) noexcept {
  // Has to be a named local: an unnamed temporary would be destroyed at the end of this statement,
  // before the forwarded call runs.
  const DebugLogSession log;
  kovra::chain::updateChainTimes(tree, node);
}
void ΔΔ计算链节点数与路径点数(kovra::bNodeTree* tree, kovra::bNode* node, int32_t objectCount, int32_t* out) noexcept {
  const DebugLogSession log;
  kovra::chain::countChainKeys(tree, node, objectCount, out);
}

// ---- Keyframe interpolation -------------------------------------------------------------

void ΔΔPSR插值(void*, int32_t objectIndex, int32_t nodeIndex, kovra::bNode* cacheNode, kovra::Object* object,
             int32_t frame, int32_t n, int32_t segmentStart, uint8_t componentFlag, uint8_t hold, uint8_t cache,
             const float* start, const float* end, int32_t k, intptr_t, const char* mode, float* result) noexcept {
  // Any nonzero hold or cache counts as set, while only a componentFlag of exactly 1 selects four
  // components. Frame 15 with segmentStart 10 and n 20 gives h = 5, below m = 10, so it eases in.
  // Hold copies start into result and leaves the object untouched.
  kovra::chain::interpolatePSR(object, CurveCacheSlot{cacheNode, objectIndex, nodeIndex, cache != 0},
                               Segment::at(frame, segmentStart, n, k, componentFlag), hold != 0, start, end, mode,
                               result);
}
// value is read and written: in cache mode a location or rotation found in the curve cache
// replaces the caller's floats.
void Δ赋值PSR(kovra::Object* object, kovra::bNode* cacheNode, int32_t objectIndex, int32_t nodeIndex, int32_t h,
            int32_t, float* value, const char* mode, uint8_t cache) noexcept {
  // h matters only in cache mode, where it picks the cached point clock + h - 1: clock 10 and h 3
  // read element 12.
  kovra::chain::assignPSR(object, CurveCacheSlot{cacheNode, objectIndex, nodeIndex, cache != 0}, h, value, mode);
}
void ΔΔPSR插值3(kovra::Object* object, int32_t frame, int32_t n, int32_t segmentStart, uint8_t,
              const float* locationStart, const float* locationEnd, const float* rotationStart,
              const float* rotationEnd, intptr_t, intptr_t, int32_t k, kovra::bNodeSocket* locationSocket,
              kovra::bNodeSocket* rotationSocket, kovra::bNodeSocket* rotationSocket2) noexcept {
  // No component flag is passed on, so the segment keeps three components, which is all the
  // callee's location and rotation buffers hold. A null socket is skipped.
  kovra::chain::interpolateLocationRotation(object, Segment::at(frame, segmentStart, n, k), locationStart,
                                            locationEnd, rotationStart, rotationEnd, locationSocket, rotationSocket,
                                            rotationSocket2);
}

// ---- Shape-key interpolation ------------------------------------------------------------

void ΔΔShapeKey插值(int32_t pointCount, int32_t frame, int32_t n, int32_t segmentStart, int32_t k, uint8_t hold,
                  const std::wstring& startName, const std::wstring& endName, kovra::Object* object) noexcept {
  // The c_str() pointers borrow from the caller's strings, so they hold for the length of this
  // call only.
  kovra::chain::interpolateShapeKey(pointCount, Segment::at(frame, segmentStart, n, k), hold != 0, startName.c_str(),
                                    endName.c_str(), object);
}

// ---- Chain curve ------------------------------------------------------------------------

void ΔΔB3Line(int32_t pointCount, int32_t sampleLimit, kovra::Vv* points, kovra::Vi* segmentSamples,
              kovra::Vv* out) noexcept {
  kovra::chain::sampleBSpline(pointCount, sampleLimit, points, segmentSamples, out);
}
void ΔΔ计算本链节点曲线loc(kovra::bNode* node, kovra::Object* object, int32_t objectIndex, int32_t pointCount,
                        float* keyLocations, float* curveLocations, float* keyRotations,
                        float* curveRotations) noexcept {
  const DebugLogSession log;
  kovra::chain::computeChainCurve(node, object, objectIndex, pointCount, keyLocations, curveLocations, keyRotations,
                                  curveRotations);
}
void ΔΔ计算前后节点位置(const float* a, const float* b, const float* c, const float* d, float t, float* out) noexcept {
  kovra::chain::positionBetweenNodes(a, b, c, d, t, out);
}

// ---- Node highlight ---------------------------------------------------------------------

void ΔΔ节点渐变色(kovra::bScreen* screen, kovra::bNode* node, float frame, float span, uint8_t mode,
                char* toggle) noexcept {
  // Span 60 gives divisor 10 and period 6, so the colour comes on at frames 1, 7 and 13. It stays
  // on until a call with mode 1 clears it. Switching on reads toggle and turns a 1 into 0, so the
  // pointer must be valid.
  kovra::chain::highlightNode(screen, node, frame, span, mode, toggle);
}

/*
 * Keeps two parallel process-wide tables of curve samples, grown on demand by object index and
 * filled through mutable references.
 */
#include "chain/curve_tables.h"

namespace kovra::chain {
namespace {

std::vector<Vv> gChainLocCurve;
std::vector<Vv> gChainEulerCurve;

}  // namespace

const std::vector<Vv>& chainLocCurve() { return gChainLocCurve; }
const std::vector<Vv>& chainEulerCurve() { return gChainEulerCurve; }

void prepareCurveEntry(size_t object, size_t pointCount) {
  // Only ever grows: object 4 on an empty table makes five entries, and reallocation invalidates
  // references taken earlier.
  if (gChainLocCurve.size() <= object) gChainLocCurve.resize(object + 1);
  if (gChainEulerCurve.size() <= object) gChainEulerCurve.resize(object + 1);
  gChainLocCurve[object].resize(pointCount);
  gChainEulerCurve[object].resize(pointCount);
}

// The index is not checked, so prepareCurveEntry must have covered it.
Vv& locCurve(size_t object) { return gChainLocCurve[object]; }
Vv& eulerCurve(size_t object) { return gChainEulerCurve[object]; }

}  // namespace kovra::chain

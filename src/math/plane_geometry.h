// Plane and arc geometry on 2D points (x, y), single precision unless stated.
#pragma once

namespace kovra::math {

// Circle through p1, p2, p3 as (centre x, centre y, radius) in out. Returns false without
// writing out for three points on one horizontal line (silently) and for segments p1p2,
// p2p3 whose inverse slopes differ by less than 0.002 (prints "三点不构成圆\n").
bool circleThroughPoints(const float* p1, const float* p2, const float* p3, float* out);

// sqrt((a.x - b.x)^2 + (a.y - b.y)^2).
float distance2(const float* a, const float* b);

// Direction angle of the segment q -> p in [0, 2pi) with arc added (add) or subtracted,
// brought back by 2pi (4pi for sums beyond 4pi); see plane_geometry.cpp for the exact rule.
float arcAddedAngle(const float* p, const float* q, float arc, bool add);

// The angle of triangle p1 p2 p3 at p3, by the law of cosines (not clamped).
float angleAtThirdPoint(const float* p1, const float* p2, const float* p3);

}  // namespace kovra::math

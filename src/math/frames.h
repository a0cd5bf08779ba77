// Frames completed from two given axes. The missing axis is the cross product of the other
// two in the cyclic order (X = Y x Z, Y = Z x X, Z = X x Y); rows of the result are the axes.
#pragma once

#include "kovra/values.h"

namespace kovra::math {

// Rows x, y, z of a 3x3 frame; each axis equal to (0, 0, 0) is replaced, in the order x, y,
// z, by the cross product of the other two as they stand then. No normalisation.
m3 frameFromAxes(v& x, v& y, v& z);

// Orthonormal 4x4 frame from two given axes (the zero one is completed); `axis` ("X", "Y"
// or "Z") names which given axis is re-derived, by default the one after the missing axis.
// Position goes into row 3 unless it is (0, 0, 0). Three given axes are copied unchanged.
m orthonormalFrame(v& x, v& y, v& z, const v& position, const char* axis);

// 4x4 frame from float triples; the first null axis is the cross product of the other two.
// No normalisation; position (not null) goes into row 3.
m frameFromAxisArrays(const float* x, const float* y, const float* z, const float* position);

}  // namespace kovra::math

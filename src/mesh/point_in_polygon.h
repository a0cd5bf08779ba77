// Point-in-polygon test on a planar polygon given by its 3D corners.
#pragma once

#include "kovra/values.h"

namespace kovra::mesh {

// Box test in the polygon's plane, then (with fullTest) the even-odd crossing test.
bool pointInPolygon(const float* point, const Vv& polygon, float flatness, bool fullTest);

}  // namespace kovra::mesh

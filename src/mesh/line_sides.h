// Side directions along a line drawn over a mesh surface: the face of each line point and,
// point by point, a unit direction in that face perpendicular to the line, kept on one side.
#pragma once

#include <cstdint>

#include "kovra/records.h"
#include "kovra/values.h"

namespace kovra::mesh {

// First non-zero (face normal) x (point(i + 1) - point(i)) for i = start .. end - 2, not
// normalised; (0, 0, 0) when none. Indices below 0 are not searched.
v sideVector(const Mesh& mesh, const MVert* verts, const MPoly& poly, const float* points, int32_t end,
             int32_t start);

// Position of the face's corner 0 minus that of corner 1; (0, 0, 0) for a face of fewer
// than two corners or one that cannot be read.
v faceXDirection(const Mesh& mesh, const MVert* verts, const MPoly& poly);

// The side direction of point `index`: `side` is computed when it comes in as zero, then
// normalised and turned to the side of `previous` (3 floats); both receive the result.
void orientedSide(const Object* object, int32_t index, int32_t count, const float* points, const int32_t* faces,
                  bool smooth, float* previous, v& side);

}  // namespace kovra::mesh

// Per-vertex connectivity of a mesh: faces, triangles and edges at each vertex, and the
// vertices within three edge steps.
#pragma once

#include <cstdint>
#include <vector>

#include "kovra/mesh.h"

namespace kovra::mesh {

// Vertex 35's walk is traced on the console (a debugging aid the caller relies on).
inline constexpr int32_t kTracedVertex = 35;

// Rebuilds `links` for the object's mesh (see kovra/mesh.h for the contents and for what
// is left out); empty should memory run out.
void collectVertexLinks(const Object* object, std::vector<VertexLinks>& links);

// ViP3 of every vertex from the ViEdge lists already in `links`, whose entries must all be
// below links.size(). Each vertex costs the sizes of the edge lists it reaches, not their
// product: every distinct vertex of the first two steps is expanded once.
void collectThreeStepNeighbourhoods(std::vector<VertexLinks>& links);

}  // namespace kovra::mesh

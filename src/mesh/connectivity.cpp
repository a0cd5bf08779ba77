// Vertex connectivity: the edge, triangle and face lists of every vertex in one counting
// pass and one filling pass each, and the three-step neighbourhoods with stamp arrays.
#include "mesh/connectivity.h"

#include <algorithm>
#include <ostream>

#include "host/accessors.h"
#include "mesh/face_geometry.h"
#include "mesh/triangle_lists.h"
#include "text/console.h"

namespace kovra::mesh {
namespace {

bool isVertex(uint32_t index, int32_t vertexCount) { return index < static_cast<uint32_t>(vertexCount); }
bool isVertex(int32_t index, int32_t vertexCount) { return index >= 0 && index < vertexCount; }

// Appends value to links[vertex].*list for every (vertex, value) pair that `pairs(emit)`
// emits, each list reserved to its exact length first: `pairs` runs twice, so every list
// is allocated once. `counts` is scratch of links.size() entries.
template <typename Pairs>
void appendPairs(std::vector<VertexLinks>& links, Vi VertexLinks::*list, std::vector<int32_t>& counts,
                 Pairs pairs) {
  std::fill(counts.begin(), counts.end(), 0);
  pairs([&counts](int32_t vertex, int32_t) { ++counts[static_cast<size_t>(vertex)]; });
  for (size_t i = 0; i < links.size(); ++i) (links[i].*list).reserve(static_cast<size_t>(counts[i]));
  pairs([&links, list](int32_t vertex, int32_t value) {
    (links[static_cast<size_t>(vertex)].*list).push_back(value);
  });
}

// Vertex 35's walk as the console shows it: one line per x gathered at the third step, in
// walk order with repeats, then the finished list.
void traceWalk(const std::vector<VertexLinks>& links, int32_t i) {
  std::ostream& out = text::console::narrow();
  for (int32_t u : links[static_cast<size_t>(i)].ViEdge)
    for (int32_t w : links[static_cast<size_t>(u)].ViEdge) {
      if (w == i || w == u) continue;
      const Vi& third = links[static_cast<size_t>(w)].ViEdge;
      for (int32_t x : third)
        out << third.size() << text::console::gbk(" i连点ξ2=") << w << text::console::gbk(" ViP3.push_back") << x << std::endl;
    }
  const Vi& result = links[static_cast<size_t>(i)].ViP3;
  out << text::console::gbk("i点ξ=") << i << text::console::gbk("  ViP3.size=") << result.size() << std::endl;
  text::console::print("----vector %s＝ ------------------------\n", "ViP3");
  for (int32_t e : result) text::console::print("Vi[ i ] =   %d     \n", e);
  out << text::console::gbk("--------------------") << std::endl;
}

}  // namespace

void collectThreeStepNeighbourhoods(std::vector<VertexLinks>& links) {
  // Per vertex, the last walk (vertex index) that gathered it, expanded it as a first step,
  // and expanded it as a second step; each of these happens at most once per walk.
  struct Stamps {
    int32_t gathered = -1, first = -1, second = -1;
  };
  std::vector<Stamps> stamps(links.size());
  Vi gathered;
  for (size_t vi = 0; vi < links.size(); ++vi) {
    const int32_t i = static_cast<int32_t>(vi);
    gathered.clear();
    const auto gather = [&stamps, &gathered, i](int32_t x) {
      if (stamps[static_cast<size_t>(x)].gathered == i) return;
      stamps[static_cast<size_t>(x)].gathered = i;
      gathered.push_back(x);
    };
    for (int32_t u : links[vi].ViEdge) {
      gather(u);
      if (stamps[static_cast<size_t>(u)].first == i) continue;
      stamps[static_cast<size_t>(u)].first = i;
      for (int32_t w : links[static_cast<size_t>(u)].ViEdge) {
        if (w == i) continue;
        gather(w);
        // w == u only through an edge from u to itself: its ends are not walked further.
        if (w == u || stamps[static_cast<size_t>(w)].second == i) continue;
        stamps[static_cast<size_t>(w)].second = i;
        for (int32_t x : links[static_cast<size_t>(w)].ViEdge) gather(x);
      }
    }
    std::sort(gathered.begin(), gathered.end());
    links[vi].ViP3.assign(gathered.begin(), gathered.end());
    if (i == kTracedVertex) traceWalk(links, i);
  }
}

void collectVertexLinks(const Object* object, std::vector<VertexLinks>& links) {
  try {
    links.clear();
    const Mesh* mesh = host::meshOf(object);
    if (mesh == nullptr) return;
    const int32_t vertexCount = std::max<int32_t>(0, mesh->totvert);
    links.resize(static_cast<size_t>(vertexCount));
    std::vector<int32_t> counts(static_cast<size_t>(vertexCount));

    const int32_t edgeCount = mesh->medge != nullptr ? mesh->totedge : 0;
    appendPairs(links, &VertexLinks::ViEdge, counts, [mesh, edgeCount, vertexCount](auto emit) {
      for (int32_t e = 0; e < edgeCount; ++e) {
        const MEdge& edge = mesh->medge[e];
        if (!isVertex(edge.v1, vertexCount) || !isVertex(edge.v2, vertexCount)) continue;
        const int32_t a = static_cast<int32_t>(edge.v1), b = static_cast<int32_t>(edge.v2);
        emit(a, b);
        emit(b, a);
      }
    });
    collectThreeStepNeighbourhoods(links);

    const TriangleList triangles = triangleCorners();
    appendPairs(links, &VertexLinks::ViTri, counts, [triangles, vertexCount](auto emit) {
      for (size_t t = 0; t < triangles.size; ++t)
        for (int32_t corner : triangles.data[t].corner)
          if (isVertex(corner, vertexCount)) emit(corner, static_cast<int32_t>(t));
    });

    const host::FaceView faces = host::facesOf(mesh);
    appendPairs(links, &VertexLinks::ViFace, counts, [&faces, vertexCount](auto emit) {
      for (int32_t p = 0; p < faces.count; ++p) {
        const FaceCorners corners = faces.corners(p);
        for (int32_t j = 0; j < corners.count; ++j)
          if (isVertex(corners.loops[j].v, vertexCount)) emit(static_cast<int32_t>(corners.loops[j].v), p);
      }
    });
  } catch (...) {
    links.clear();
  }
}

}  // namespace kovra::mesh

// Vertex connectivity on grids of quads (10 000 to 1 000 000 faces, with their edges and
// the fan triangulation), against the straightforward algorithm: the literal three-step
// walk into one working list per vertex, sorted and made unique, and lists grown one
// push_back at a time. The run checks once that both give the same records and ends with
// the time ratio straightforward / library per size. The trace of vertex 35 goes to
// /dev/null.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "kovra/mesh.h"

using namespace kovra;
using kovra::bench::Grid;

namespace {

// ---- the straightforward algorithm -------------------------------------------------------

void straightforward(const Mesh& me, const std::vector<Vi>& triangles, std::vector<VertexLinks>& links) {
  links.clear();
  links.resize(size_t(me.totvert));
  for (int e = 0; e < me.totedge; ++e) {
    const int a = int(me.medge[e].v1), b = int(me.medge[e].v2);
    links[a].ViEdge.push_back(b), links[a].ViP3.push_back(b);
    links[b].ViEdge.push_back(a), links[b].ViP3.push_back(a);
  }
  for (int i = 0; i < me.totvert; ++i) {
    Vi w3;
    for (int u : links[i].ViEdge) {
      w3.push_back(u);
      for (int w : links[u].ViEdge) {
        if (w == i) continue;
        w3.push_back(w);
        if (w != u)
          for (int x : links[w].ViEdge) w3.push_back(x);
      }
    }
    std::sort(w3.begin(), w3.end());
    w3.erase(std::unique(w3.begin(), w3.end()), w3.end());
    links[i].ViP3 = w3;
  }
  for (size_t t = 0; t < triangles.size(); ++t)
    for (int c : triangles[t]) links[c].ViTri.push_back(int(t));
  for (int p = 0; p < me.totpoly; ++p)
    for (int j = 0; j < me.mpoly[p].totloop; ++j) links[me.mloop[me.mpoly[p].loopstart + j].v].ViFace.push_back(p);
}

// ---- benchmarks ----------------------------------------------------------------------------

void BM_ConnectivityLibrary(benchmark::State& state) {
  Grid grid(int(state.range(0)), true);
  iΔ收集三角面点ξLIB(grid.object.get());
  for (auto _ : state) {
    std::vector<VertexLinks> links;
    ΔΔ收集连点点面LIB(grid.object.get(), links);
    benchmark::DoNotOptimize(links.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(grid.verts.size()));
}

void BM_ConnectivityStraightforward(benchmark::State& state) {
  Grid grid(int(state.range(0)), true);
  iΔ收集三角面点ξLIB(grid.object.get());
  const std::vector<Vi> triangles = VΔΔ得V三角面序Vi面点ξtempLIBGLIB();
  for (auto _ : state) {
    std::vector<VertexLinks> links;
    straightforward(*grid.mesh, triangles, links);
    benchmark::DoNotOptimize(links.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(grid.verts.size()));
}

// Grid sides 100, 316, 1000: 10 000, 99 856 and 1 000 000 faces.
#define KOVRA_GRIDS(bm) BENCHMARK(bm)->Arg(100)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)
KOVRA_GRIDS(BM_ConnectivityLibrary);
KOVRA_GRIDS(BM_ConnectivityStraightforward);

bool sameResults(int side) {
  Grid grid(side, true);
  iΔ收集三角面点ξLIB(grid.object.get());
  std::vector<VertexLinks> got, want;
  ΔΔ收集连点点面LIB(grid.object.get(), got);
  straightforward(*grid.mesh, VΔΔ得V三角面序Vi面点ξtempLIBGLIB(), want);
  return got.size() == want.size() &&
         std::equal(got.begin(), got.end(), want.begin(), [](const VertexLinks& a, const VertexLinks& b) {
           return a.ViFace == b.ViFace && a.ViTri == b.ViTri && a.ViEdge == b.ViEdge && a.ViP3 == b.ViP3;
         });
}

}  // namespace

int main(int argc, char** argv) {
  return kovra::bench::runWithRatios(
      argc, argv,
      [] {
        return std::string("identical to the straightforward algorithm (316 x 316 grid): ") +
               (sameResults(316) ? "yes" : "NO");
      },
      {"Connectivity"}, {"100", "316", "1000"});
}

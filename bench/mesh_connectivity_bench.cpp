// Vertex connectivity on grids of quads (10 000 to 1 000 000 faces, with their edges and
// the fan triangulation), against the straightforward algorithm: the literal three-step
// walk into one working list per vertex, sorted and made unique, and lists grown one
// push_back at a time. The run checks once that both give the same records and ends with
// the time ratio straightforward / library per size. The trace of vertex 35 goes to
// /dev/null.
#include <benchmark/benchmark.h>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kovra/mesh.h"

using namespace kovra;

namespace {

// A side x side grid of quads with its edges (each row's horizontal edges, then the
// vertical ones up to the next row), as a modelling tool lays them out.
struct EdgedGrid {
  std::vector<MVert> verts;
  std::vector<MEdge> edges;
  std::vector<MLoop> loops;
  std::vector<MPoly> polys;
  std::unique_ptr<Mesh> mesh = std::make_unique<Mesh>();
  std::unique_ptr<Object> object = std::make_unique<Object>();

  explicit EdgedGrid(int side) {
    const uint32_t row = uint32_t(side) + 1;
    verts.resize(size_t(row) * row);
    for (uint32_t y = 0; y < row; ++y) {
      for (uint32_t x = 0; x + 1 < row; ++x) edges.push_back({y * row + x, y * row + x + 1, {}});
      if (y + 1 < row)
        for (uint32_t x = 0; x < row; ++x) edges.push_back({y * row + x, (y + 1) * row + x, {}});
    }
    for (uint32_t y = 0; y + 1 < row; ++y)
      for (uint32_t x = 0; x + 1 < row; ++x) {
        const uint32_t a = y * row + x;
        polys.push_back({int32_t(loops.size()), 4, 0, {}});
        for (uint32_t w : {a, a + 1, a + 1 + row, a + row}) loops.push_back({w, 0});
      }
    mesh->mvert = verts.data();
    mesh->medge = edges.data();
    mesh->mloop = loops.data();
    mesh->mpoly = polys.data();
    mesh->totvert = int32_t(verts.size());
    mesh->totedge = int32_t(edges.size());
    mesh->totpoly = int32_t(polys.size());
    object->type = OB_MESH;
    object->data = mesh.get();
  }
};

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
  EdgedGrid grid(int(state.range(0)));
  iΔ收集三角面点ξLIB(grid.object.get());
  for (auto _ : state) {
    std::vector<VertexLinks> links;
    ΔΔ收集连点点面LIB(grid.object.get(), links);
    benchmark::DoNotOptimize(links.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(grid.verts.size()));
}

void BM_ConnectivityStraightforward(benchmark::State& state) {
  EdgedGrid grid(int(state.range(0)));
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

// Keeps each run's time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

bool sameResults(int side) {
  EdgedGrid grid(side);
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
  // The library traces vertex 35 on standard output on every call: send that to /dev/null
  // and give the report the original standard output.
  std::fflush(stdout);
  const int report = dup(1);
  const int sink = open("/dev/null", O_WRONLY);
  if (report < 0 || sink < 0 || dup2(sink, 1) < 0) return 1;
  __gnu_cxx::stdio_filebuf<char> buffer(report, std::ios::out);
  std::ostream out(&buffer);

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  reporter.SetOutputStream(&out);
  reporter.SetErrorStream(&out);
  out << "identical to the straightforward algorithm (316 x 316 grid): " << (sameResults(316) ? "yes" : "NO") << "\n";
  benchmark::RunSpecifiedBenchmarks(&reporter);

  out << "\nratio straightforward / library (real time per iteration)\n";
  for (const char* side : {"100", "316", "1000"}) {
    const std::string lib = std::string("BM_ConnectivityLibrary/") + side;
    const std::string plain = std::string("BM_ConnectivityStraightforward/") + side;
    if (reporter.times.count(lib) && reporter.times.count(plain) && reporter.times[lib] > 0)
      out << "  " << side << "x" << side << ": " << reporter.times[plain] / reporter.times[lib] << "\n";
  }
  out.flush();
  benchmark::Shutdown();
  return 0;
}

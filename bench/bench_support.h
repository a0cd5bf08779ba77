// Shared pieces of the benchmark programs: a grid of quads laid out as the host lays out a
// mesh, and a reporter that keeps each run's time for the ratio tables.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kovra/records.h"

namespace kovra::bench {

// A side x side grid of quads in the plane z = 0 with a little relief, as the host lays it out.
struct Grid {
  std::vector<MVert> verts;
  std::vector<MLoop> loops;
  std::vector<MPoly> polys;
  std::unique_ptr<Mesh> mesh = std::make_unique<Mesh>();
  std::unique_ptr<Object> object = std::make_unique<Object>();

  explicit Grid(int side) {
    const int row = side + 1;
    verts.resize(static_cast<size_t>(row) * row);
    for (int y = 0; y < row; ++y)
      for (int x = 0; x < row; ++x) {
        float* co = verts[static_cast<size_t>(y) * row + x].co;
        co[0] = float(x), co[1] = float(y), co[2] = 0.25f * std::sin(0.1f * float(x * y));
      }
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const uint32_t a = uint32_t(y * row + x);
        polys.push_back({int32_t(loops.size()), 4, 0, {}});
        for (uint32_t w : {a, a + 1, a + 1 + uint32_t(row), a + uint32_t(row)}) loops.push_back({w, 0});
      }
    mesh->mvert = verts.data();
    mesh->mloop = loops.data();
    mesh->mpoly = polys.data();
    mesh->totvert = int32_t(verts.size());
    mesh->totpoly = int32_t(polys.size());
    object->type = OB_MESH;
    object->data = mesh.get();
    const float obmat[4][4] = {{2, 0, 0, 0}, {0, 0, 2, 0}, {0, -2, 0, 0}, {1, 2, 3, 1}};
    std::memcpy(object->obmat, obmat, sizeof obmat);
  }
};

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

}  // namespace kovra::bench

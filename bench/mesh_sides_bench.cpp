// The nearest face of each point of a line drawn across grids of quads (10 000 to
// 1 000 000 faces), against the straightforward search it must match: every face's centre
// computed for every point. The run checks once that both give the same faces and ends
// with the time ratio straightforward / library per size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "kovra/mesh.h"

using namespace kovra;
using kovra::bench::RatioReporter;

namespace {

constexpr int kLinePoints = 100;
constexpr float kTolerance = 1.0f;

// The grid of quads with a line of points running over it along the diagonal, slightly
// above the surface.
struct Grid : kovra::bench::Grid {
  std::vector<float> line;

  explicit Grid(int side) : kovra::bench::Grid(side) {
    for (int i = 0; i < kLinePoints; ++i) {
      const float t = float(side) * (float(i) + 0.3f) / float(kLinePoints);
      line.insert(line.end(), {t, 0.9f * t + 0.2f, 0.1f});
    }
  }
};

// Every face's centre for every point, keeping strict improvements in index order.
bool straightforward(const Grid& grid, int32_t* faces) {
  Mesh* me = grid.mesh.get();
  bool failed = false;
  int32_t last = 0;
  for (int i = 0; i < kLinePoints; ++i) {
    if (failed) {
      faces[i] = last;
      continue;
    }
    const float* p = &grid.line[3 * static_cast<size_t>(i)];
    float best = 1000000.0f;
    bool found = false;
    for (int32_t f = 0; f < me->totpoly; ++f) {
      const v m = vΔ求面位LIB(me, me->mvert, me->mloop, &me->mpoly[f]);
      if (std::fabs(m.x - p[0]) > kTolerance || std::fabs(m.y - p[1]) > kTolerance ||
          std::fabs(m.z - p[2]) > kTolerance)
        continue;
      const float d = std::sqrt((m.y - p[1]) * (m.y - p[1]) + (m.x - p[0]) * (m.x - p[0]) + (m.z - p[2]) * (m.z - p[2]));
      if (best > d) {
        best = d, found = true, faces[i] = f, last = f;
      }
    }
    failed = failed || !found;
  }
  return failed;
}

bool library(Grid& grid, int32_t* faces) {
  return GetShortestFacesF(grid.object.get(), nullptr, nullptr, grid.line.data(), kLinePoints, kTolerance, faces);
}

void BM_NearestFacesLibrary(benchmark::State& state) {
  Grid grid(int(state.range(0)));
  std::vector<int32_t> faces(kLinePoints);
  for (auto _ : state) benchmark::DoNotOptimize(library(grid, faces.data()));
  state.SetItemsProcessed(state.iterations() * kLinePoints);
}

void BM_NearestFacesStraightforward(benchmark::State& state) {
  Grid grid(int(state.range(0)));
  std::vector<int32_t> faces(kLinePoints);
  for (auto _ : state) benchmark::DoNotOptimize(straightforward(grid, faces.data()));
  state.SetItemsProcessed(state.iterations() * kLinePoints);
}

// Grid sides 100, 316, 1000: 10 000, 99 856 and 1 000 000 faces.
BENCHMARK(BM_NearestFacesLibrary)->Arg(100)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestFacesStraightforward)->Arg(100)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond);

bool sameResults(int side) {
  Grid grid(side);
  std::vector<int32_t> a(kLinePoints, -1), b(kLinePoints, -1);
  const bool failedA = library(grid, a.data());
  const bool failedB = straightforward(grid, b.data());
  return failedA == failedB && a == b;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  std::cout << "identical to the straightforward search (316 x 316 grid): " << (sameResults(316) ? "yes" : "NO")
            << "\n";
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout << "\nratio straightforward / library (real time per iteration)\n";
  for (const char* side : {"100", "316", "1000"}) {
    const std::string lib = std::string("BM_NearestFacesLibrary/") + side;
    const std::string plain = std::string("BM_NearestFacesStraightforward/") + side;
    if (reporter.times.count(lib) && reporter.times.count(plain) && reporter.times[lib] > 0)
      std::cout << "  " << side << "x" << side << ": " << reporter.times[plain] / reporter.times[lib] << "\n";
  }
  benchmark::Shutdown();
  return 0;
}

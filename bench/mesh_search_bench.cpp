// Nearest searches against the peers a user would reach for, on the same inputs in one run.
//
// N-nearest (N = 8, world flag clear): the library's export against nanoflann's kd-tree,
// build + one 8-nearest query per query point, on clouds of one point per unit cube with
// the candidates in random order. Regimes: the tolerance box holds the neighbours (about
// 27 candidates), few (about 0.2), none, or every candidate (a huge box).
//
// GetShortestFacesF over grids of quads, 10 000 line points: against the straightforward
// scan (every face centre for every point; timed on fewer points where all 10 000 would
// take minutes, and scaled up, as the table says), and its per-call index (a call with 8
// points) against a tight loop computing every face centre.
//
// The run first checks that the library gives the plain scan's results, then prints the
// runs and the ratio tables.
#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/support/nearest_reference.h"
#include "bench_support.h"
#include "kovra/mesh.h"

namespace {

using kovra::v;
using kovra::Vi;
using kovra::Vv;

constexpr int32_t kCount = 8;

// ---- N nearest --------------------------------------------------------------------------

struct Regime {
  const char* name;
  int64_t candidates, queries;
  float tolerance;
};

const Regime kRegimes[] = {
    {"box 100k x 100k", 100000, 100000, 1.5f},  {"few 1024 x 100k", 100000, 1024, 0.3f},
    {"none 1024 x 100k", 100000, 1024, 0.05f},  {"huge 1024 x 100k", 100000, 1024, 1.0e7f},
    {"few 100k x 100k", 100000, 100000, 0.3f},  {"box 1024 x 1M", 1000000, 1024, 1.5f},
    {"few 1024 x 1M", 1000000, 1024, 0.3f},     {"none 1024 x 1M", 1000000, 1024, 0.05f},
    {"huge 1024 x 1M", 1000000, 1024, 1.0e7f},
};

// Points uniform in a cube whose side grows with the cloud (one point per unit cube).
struct Cloud {
  Vv candidates, queries;
  Cloud(int64_t size, int64_t queryCount) {
    std::mt19937 random(11);
    const float side = std::cbrt(static_cast<float>(size));
    std::uniform_real_distribution<float> coordinate(0.0f, side);
    candidates.reserve(size);
    for (int64_t i = 0; i < size; ++i) candidates.emplace_back(coordinate(random), coordinate(random), coordinate(random));
    for (int64_t i = 0; i < queryCount; ++i)
      queries.emplace_back(coordinate(random), coordinate(random), coordinate(random));
  }
};

const Cloud& cloudOf(int64_t size, int64_t queries) {
  static std::map<std::pair<int64_t, int64_t>, std::unique_ptr<Cloud>> clouds;
  auto& cloud = clouds[{size, queries}];
  if (!cloud) cloud = std::make_unique<Cloud>(size, queries);
  return *cloud;
}

// nanoflann reads the candidates where they lie.
struct CloudAdaptor {
  const Vv& points;
  std::size_t kdtree_get_point_count() const { return points.size(); }
  float kdtree_get_pt(std::size_t i, std::size_t axis) const { return points[i].data()[axis]; }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    return false;
  }
};
using KdTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, CloudAdaptor>, CloudAdaptor, 3>;

void nanoflannNearest(const Cloud& cloud, std::vector<Vi>& result) {
  const CloudAdaptor adaptor{cloud.candidates};
  const KdTree tree(3, adaptor, nanoflann::KDTreeSingleIndexAdaptorParams(10));
  result.resize(cloud.queries.size());
  uint32_t indices[kCount];
  float distances[kCount];
  for (std::size_t q = 0; q < cloud.queries.size(); ++q) {
    const std::size_t found = tree.knnSearch(cloud.queries[q].data(), kCount, indices, distances);
    result[q].assign(indices, indices + found);
  }
}

int32_t libraryNearest(const Cloud& cloud, float tolerance, std::vector<Vi>& result) {
  int32_t n = kCount;
  return ΔΔ寻找最近距离几个元素LIB(&n, &tolerance, false, nullptr, nullptr, cloud.queries, cloud.candidates, result);
}

void BM_NearestLibrary(benchmark::State& state) {
  const Regime& regime = kRegimes[state.range(0)];
  const Cloud& cloud = cloudOf(regime.candidates, regime.queries);
  std::vector<Vi> result;
  for (auto _ : state) benchmark::DoNotOptimize(libraryNearest(cloud, regime.tolerance, result));
  state.SetLabel(regime.name);
}

void BM_NearestNanoflann(benchmark::State& state) {
  const Regime& regime = kRegimes[state.range(0)];
  const Cloud& cloud = cloudOf(regime.candidates, regime.queries);
  std::vector<Vi> result;
  for (auto _ : state) {
    nanoflannNearest(cloud, result);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetLabel(regime.name);
}

void regimes(benchmark::internal::Benchmark* b) {
  for (std::size_t r = 0; r < std::size(kRegimes); ++r) b->Arg(static_cast<int64_t>(r));
}

// ---- Nearest faces ----------------------------------------------------------------------

constexpr int kLinePoints = 10000;
constexpr float kFaceTolerance = 1.0f;
const int kSides[] = {100, 316, 1000};  // 10 000, 99 856 and 1 000 000 faces
// Line points the straightforward scan is timed on, per grid side.
int straightforwardPoints(int side) { return side <= 100 ? kLinePoints : side <= 316 ? 1000 : 20; }

// A grid of quads with a line of points running over it along the diagonal, slightly above
// the surface.
struct FaceGrid : kovra::bench::Grid {
  std::vector<float> line;
  explicit FaceGrid(int side) : kovra::bench::Grid(side) {
    for (int i = 0; i < kLinePoints; ++i) {
      const float t = float(side) * (float(i) + 0.3f) / float(kLinePoints);
      line.insert(line.end(), {t, 0.9f * t + 0.2f, 0.1f});
    }
  }
};

FaceGrid& gridOf(int side) {
  static std::map<int, std::unique_ptr<FaceGrid>> grids;
  auto& grid = grids[side];
  if (!grid) grid = std::make_unique<FaceGrid>(side);
  return *grid;
}

// Every face's centre for every point (tests/support/nearest_reference.h).
bool straightforwardFaces(FaceGrid& grid, int points, int32_t* faces) {
  return kovra::test::referenceNearestFaces(grid.mesh.get(), grid.line.data(), points, kFaceTolerance, faces);
}

bool libraryFaces(FaceGrid& grid, int points, int32_t* faces) {
  return GetShortestFacesF(grid.object.get(), nullptr, nullptr, grid.line.data(), points, kFaceTolerance, faces);
}

void BM_FacesLibrary(benchmark::State& state) {
  FaceGrid& grid = gridOf(int(state.range(0)));
  std::vector<int32_t> faces(kLinePoints);
  for (auto _ : state) benchmark::DoNotOptimize(libraryFaces(grid, kLinePoints, faces.data()));
}

void BM_FacesStraightforward(benchmark::State& state) {
  FaceGrid& grid = gridOf(int(state.range(0)));
  const int points = straightforwardPoints(int(state.range(0)));
  std::vector<int32_t> faces(kLinePoints);
  for (auto _ : state) benchmark::DoNotOptimize(straightforwardFaces(grid, points, faces.data()));
}

// A call of 8 points: the per-call index and eight searches.
void BM_FacesIndex(benchmark::State& state) {
  FaceGrid& grid = gridOf(int(state.range(0)));
  std::vector<int32_t> faces(8);
  for (auto _ : state) benchmark::DoNotOptimize(libraryFaces(grid, 8, faces.data()));
}

// Every face centre of the mesh into an array, as a tight loop.
void BM_FaceCentrePass(benchmark::State& state) {
  FaceGrid& grid = gridOf(int(state.range(0)));
  const kovra::Mesh* me = grid.mesh.get();
  std::vector<float> centres(3 * static_cast<size_t>(me->totpoly));
  for (auto _ : state) {
    for (int32_t f = 0; f < me->totpoly; ++f) {
      const kovra::MPoly& poly = me->mpoly[f];
      float sum[3] = {0, 0, 0};
      for (int32_t c = 0; c < poly.totloop; ++c) {
        const float* co = me->mvert[me->mloop[poly.loopstart + c].v].co;
        sum[0] += co[0], sum[1] += co[1], sum[2] += co[2];
      }
      const float n = float(poly.totloop);
      for (int k = 0; k < 3; ++k) centres[3 * size_t(f) + k] = sum[k] / n;
    }
    benchmark::DoNotOptimize(centres.data());
  }
}

// The library's bulk pass over the same faces: centres and normals of every face
// (ΔΔΔ收集面位法, face mode, object space, no shape key; its console lines go to /dev/null).
void BM_FaceBulkPass(benchmark::State& state) {
  FaceGrid& grid = gridOf(int(state.range(0)));
  const std::size_t n = 3 * static_cast<std::size_t>(grid.mesh->totpoly);
  std::vector<float> centres(n), normals(n);
  for (auto _ : state) {
    ΔΔΔ收集面位法(grid.object.get(), false, false, -1, centres.data(), normals.data());
    benchmark::DoNotOptimize(centres.data());
  }
}

void sides(benchmark::internal::Benchmark* b) {
  for (const int side : kSides) b->Arg(side);
}

// ---- Checks and tables ------------------------------------------------------------------

std::string checks() {
  std::ostringstream out;
  // The library against the plain two-pass scan, on a cloud small enough for the scan.
  const Cloud& small = cloudOf(20000, 256);
  bool same = true;
  for (const float t : {1.5f, 0.3f, 0.05f, 1.0e7f}) {
    std::vector<Vi> expected, actual;
    int32_t n = kCount;
    kovra::test::referenceNearestSeveral(n, t, false, nullptr, nullptr, small.queries, small.candidates, expected);
    libraryNearest(small, t, actual);
    same = same && expected == actual;
  }
  out << "N-nearest identical to the plain scan (256 x 20 000, every regime): " << (same ? "yes" : "NO") << "\n";
  FaceGrid& grid = gridOf(100);
  std::vector<int32_t> a(kLinePoints, -1), b(kLinePoints, -1);
  const bool failedA = libraryFaces(grid, kLinePoints, a.data());
  const bool failedB = straightforwardFaces(grid, kLinePoints, b.data());
  out << "GetShortestFacesF identical to the straightforward scan (10 000 points, 100 x 100 grid): "
      << (failedA == failedB && a == b ? "yes" : "NO");
  return out.str();
}

void tables(const std::map<std::string, double>& times, std::ostream& out) {
  auto timeOf = [&times](const std::string& name) {
    const auto it = times.find(name);
    return it != times.end() ? it->second : 0.0;
  };
  out << "\nN-nearest, N = 8: library / nanoflann (build + query), real time; at most 1 in the box\n"
         "regimes, at most 2 with few or no candidates in the box\n";
  for (std::size_t r = 0; r < std::size(kRegimes); ++r) {
    const double lib = timeOf("BM_NearestLibrary/" + std::to_string(r));
    const double peer = timeOf("BM_NearestNanoflann/" + std::to_string(r));
    if (lib > 0 && peer > 0)
      out << "  " << kRegimes[r].name << ": library " << lib << " ms, nanoflann " << peer << " ms, ratio " << lib / peer
          << "\n";
  }
  out << "\nGetShortestFacesF, 10 000 points: straightforward / library (the straightforward time\n"
         "scaled from the points it was timed on), and the per-call index (a call of 8 points) / the\n"
         "face-centre passes\n";
  for (const int side : kSides) {
    const std::string s = std::to_string(side);
    const double lib = timeOf("BM_FacesLibrary/" + s);
    const double plain = timeOf("BM_FacesStraightforward/" + s) * kLinePoints / straightforwardPoints(side);
    const double index = timeOf("BM_FacesIndex/" + s);
    const double pass = timeOf("BM_FaceCentrePass/" + s);
    const double bulk = timeOf("BM_FaceBulkPass/" + s);
    if (lib > 0 && plain > 0)
      out << "  " << side * side << " faces: library " << lib << " ms, straightforward " << plain << " ms"
          << (straightforwardPoints(side) < kLinePoints ? " (scaled from " + std::to_string(straightforwardPoints(side)) + " points)" : "")
          << ", ratio " << plain / lib << "\n";
    if (index > 0 && pass > 0 && bulk > 0)
      out << "  " << side * side << " faces: index " << index << " ms; tight centre loop " << pass << " ms, ratio "
          << index / pass << "; library's bulk centre and normal pass " << bulk << " ms, ratio " << index / bulk
          << "\n";
  }
}

}  // namespace

BENCHMARK(BM_NearestLibrary)->Apply(regimes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestNanoflann)->Apply(regimes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FacesLibrary)->Apply(sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FacesStraightforward)->Apply(sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FacesIndex)->Apply(sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceCentrePass)->Apply(sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceBulkPass)->Apply(sides)->Unit(benchmark::kMillisecond);

// The report goes to the original standard output; the library's console (the bulk pass
// prints on every call) to /dev/null.
int main(int argc, char** argv) {
  return kovra::bench::runWithTable(argc, argv, checks, [](std::ostream& out, kovra::bench::RatioReporter& reporter) {
    tables(reporter.times, out);
  });
}

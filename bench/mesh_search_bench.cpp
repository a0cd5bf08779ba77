// N-nearest search on point clouds of growing size: the library's export against the plain
// two-pass scan it must match (tests/support/nearest_reference.h), in world space, with a
// fixed number of query points. "box" cases have N candidates or more in the tolerance box
// of almost every query point; in "sparse" cases the box is nearly always short of N, so
// the second pass runs over the whole cloud. The single search is measured alongside.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "../tests/support/nearest_reference.h"
#include "kovra/mesh.h"

namespace {

using kovra::v;
using kovra::Vi;
using kovra::Vv;

constexpr int kQueries = 32;
constexpr int32_t kCount = 4;

// Candidates uniform in a cube whose side grows with the cloud so that the density stays
// one point per unit cube; query points drawn the same way.
struct Cloud {
  Vv candidates, queries;
  float matrixA[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
  // A quarter turn about z that maps the cube onto itself: (x, y, z) -> (side - y, x, z).
  float matrixB[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  explicit Cloud(int64_t size) {
    std::mt19937 random(11);
    const float side = std::cbrt(static_cast<float>(size));
    matrixB[12] = side;
    std::uniform_real_distribution<float> coordinate(0.0f, side);
    candidates.reserve(size);
    for (int64_t i = 0; i < size; ++i) candidates.emplace_back(coordinate(random), coordinate(random), coordinate(random));
    for (int i = 0; i < kQueries; ++i) queries.emplace_back(coordinate(random), coordinate(random), coordinate(random));
  }
};

const Cloud& cloudOf(int64_t size) {
  static std::map<int64_t, Cloud> clouds;
  auto it = clouds.find(size);
  if (it == clouds.end()) it = clouds.emplace(size, Cloud(size)).first;
  return it->second;
}

// Tolerance 1.5: a box of 27 unit cubes, about 27 candidates. Tolerance 0.3: about 0.2.
float toleranceOf(bool box) { return box ? 1.5f : 0.3f; }

void BM_NearestSeveralPlainScan(benchmark::State& state) {
  const Cloud& cloud = cloudOf(state.range(0));
  const float t = toleranceOf(state.range(1) != 0);
  std::vector<Vi> result;
  for (auto _ : state) {
    kovra::test::referenceNearestSeveral(kCount, t, true, cloud.matrixA, cloud.matrixB, cloud.queries, cloud.candidates,
                                         result);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
  state.SetLabel(state.range(1) ? "box" : "sparse");
}

void BM_NearestSeveralExport(benchmark::State& state) {
  const Cloud& cloud = cloudOf(state.range(0));
  const float t = toleranceOf(state.range(1) != 0);
  int32_t n = kCount;
  std::vector<Vi> result;
  for (auto _ : state) {
    ΔΔ寻找最近距离几个元素LIB(&n, &t, true, cloud.matrixA, cloud.matrixB, cloud.queries, cloud.candidates, result);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
  state.SetLabel(state.range(1) ? "box" : "sparse");
}

void BM_NearestSingleExport(benchmark::State& state) {
  const Cloud& cloud = cloudOf(state.range(0));
  const float t = toleranceOf(true);
  for (auto _ : state) {
    for (const v& q : cloud.queries) benchmark::DoNotOptimize(iΔΔ这点寻找最近距离ξLIB(q.data(), cloud.candidates, &t));
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (const int64_t size : {10000, 100000, 1000000})
    for (const int64_t box : {1, 0}) b->Args({size, box});
}

}  // namespace

BENCHMARK(BM_NearestSeveralPlainScan)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestSeveralExport)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestSingleExport)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Element-wise float arrays: the library's blocked exports against the one-at-a-time loop
// they must match, on separate arrays (blocked path) and in place (out == a).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kovra/math.h"

namespace {

struct Arrays {
  std::vector<float> a, b, out;
  explicit Arrays(int64_t n) : a(n), b(n), out(n) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    for (int64_t i = 0; i < n; ++i) a[i] = value(random), b[i] = value(random);
  }
};

// The loop the exports must agree with, one element at a time: out of line and not
// auto-vectorised, so it stands for the plain loop.
__attribute__((noinline, optimize("no-tree-vectorize"))) void addOneAtATime(int32_t n, const float* a,
                                                                             const float* b, float* out) {
  for (int32_t i = 0; i < n; ++i) out[i] = a[i] + b[i];
}

void BM_AddOneAtATime(benchmark::State& state) {
  Arrays arrays(state.range(0));
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    addOneAtATime(n, arrays.a.data(), arrays.b.data(), arrays.out.data());
    benchmark::DoNotOptimize(arrays.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AddExport(benchmark::State& state) {
  Arrays arrays(state.range(0));
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    fn十fn_fn(n, arrays.a.data(), arrays.b.data(), arrays.out.data());
    benchmark::DoNotOptimize(arrays.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ScaleExportInPlace(benchmark::State& state) {
  Arrays arrays(state.range(0));
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    fΧfn_(n, 1.0f, arrays.a.data());
    benchmark::DoNotOptimize(arrays.a.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_InterpolateExport(benchmark::State& state) {
  Arrays arrays(state.range(0));
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    fnφ(n, arrays.a.data(), arrays.b.data(), 0.25f, arrays.out.data());
    benchmark::DoNotOptimize(arrays.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_AddOneAtATime)->RangeMultiplier(16)->Range(1 << 10, 1 << 20);
BENCHMARK(BM_AddExport)->RangeMultiplier(16)->Range(1 << 10, 1 << 20);
BENCHMARK(BM_ScaleExportInPlace)->RangeMultiplier(16)->Range(1 << 10, 1 << 20);
BENCHMARK(BM_InterpolateExport)->RangeMultiplier(16)->Range(1 << 10, 1 << 20);

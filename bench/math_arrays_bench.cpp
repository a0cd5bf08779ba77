// Element-wise float arrays (2^10 to 2^20 floats): the library's exports against the plain
// loops that give identical bits, in the same run:
// - Add: fn十fn_fn against out[i] = a[i] + b[i];
// - Lerp: fnφ against out[i] = a[i] + t * (b[i] - a[i]);
// - PowerLerp: fnφφ (p = 3) against the same loop with k = t^3 by squaring;
// - LerpInPlace: fnφ with out == a against the plain loop in place.
// The plain loops are compiled as the build compiles any loop (auto-vectorised where the
// compiler can). The run first checks the bits of every pair, and ends with the table of
// plain loop time / library time.
//
// Run: taskset -c 2,3 build/bench/bench/math_arrays_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "kovra/math.h"

namespace {

constexpr float kT = 0.25f;
constexpr int32_t kPower = 3;

struct Arrays {
  std::vector<float> a, b, out;
  explicit Arrays(int64_t n) : a(size_t(n)), b(size_t(n)), out(size_t(n)) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    for (int64_t i = 0; i < n; ++i) a[size_t(i)] = value(random), b[size_t(i)] = value(random);
  }
};

float powerOf(float t, int32_t p) {
  float result = 1.0f, power = t;
  for (uint32_t bits = uint32_t(p); bits != 0;) {
    if (bits & 1u) result = result * power;
    bits >>= 1;
    if (bits != 0) power = power * power;
  }
  return result;
}

__attribute__((noinline)) void plainAdd(int32_t n, const float* a, const float* b, float* out) {
  for (int32_t i = 0; i < n; ++i) out[i] = a[i] + b[i];
}

__attribute__((noinline)) void plainLerp(int32_t n, const float* a, const float* b, float k, float* out) {
  for (int32_t i = 0; i < n; ++i) out[i] = a[i] + k * (b[i] - a[i]);
}

enum class Work { Add, Lerp, PowerLerp, LerpInPlace };

void runLibrary(Work w, Arrays& x) {
  const auto n = int32_t(x.a.size());
  switch (w) {
    case Work::Add: return fn十fn_fn(n, x.a.data(), x.b.data(), x.out.data());
    case Work::Lerp: return fnφ(n, x.a.data(), x.b.data(), kT, x.out.data());
    case Work::PowerLerp: return fnφφ(n, x.a.data(), x.b.data(), kPower, kT, x.out.data());
    case Work::LerpInPlace: return fnφ(n, x.out.data(), x.b.data(), kT, x.out.data());
  }
}

void runPlain(Work w, Arrays& x) {
  const auto n = int32_t(x.a.size());
  switch (w) {
    case Work::Add: return plainAdd(n, x.a.data(), x.b.data(), x.out.data());
    case Work::Lerp: return plainLerp(n, x.a.data(), x.b.data(), kT, x.out.data());
    case Work::PowerLerp: return plainLerp(n, x.a.data(), x.b.data(), powerOf(kT, kPower), x.out.data());
    case Work::LerpInPlace: return plainLerp(n, x.out.data(), x.b.data(), kT, x.out.data());
  }
}

template <Work W>
void BM_Library(benchmark::State& state) {
  Arrays x(state.range(0));
  x.out = x.a;
  for (auto _ : state) {
    runLibrary(W, x);
    benchmark::DoNotOptimize(x.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <Work W>
void BM_PlainLoop(benchmark::State& state) {
  Arrays x(state.range(0));
  x.out = x.a;
  for (auto _ : state) {
    runPlain(W, x);
    benchmark::DoNotOptimize(x.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

#define KOVRA_SIZES(name, fn) BENCHMARK(fn)->Name(name)->Arg(1 << 10)->Arg(1 << 15)->Arg(1 << 20)
#define KOVRA_WORK(family, work)                         \
  KOVRA_SIZES("BM_" family "Library", BM_Library<work>); \
  KOVRA_SIZES("BM_" family "PlainLoop", BM_PlainLoop<work>)

KOVRA_WORK("Add", Work::Add);
KOVRA_WORK("Lerp", Work::Lerp);
KOVRA_WORK("PowerLerp", Work::PowerLerp);
KOVRA_WORK("LerpInPlace", Work::LerpInPlace);

bool sameBits() {
  bool same = true;
  for (Work w : {Work::Add, Work::Lerp, Work::PowerLerp, Work::LerpInPlace}) {
    Arrays lib(1000003), plain(1000003);
    runLibrary(w, lib);
    runPlain(w, plain);
    same = same && std::memcmp(lib.out.data(), plain.out.data(), lib.out.size() * sizeof(float)) == 0;
  }
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  return kovra::bench::runWithPeers(
      argc, argv,
      [] { return std::string("every plain loop gives the library's bits: ") + (sameBits() ? "yes" : "NO"); },
      {"Add", "Lerp", "PowerLerp", "LerpInPlace"}, {"PlainLoop"},
      {std::to_string(1 << 10), std::to_string(1 << 15), std::to_string(1 << 20)});
}

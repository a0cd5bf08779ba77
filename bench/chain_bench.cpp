// The chain timing pass and the chain walk on node graphs of growing size: one chain of key
// nodes, a binary tree of key nodes (every branch walked), and a chain whose every node also
// feeds the next node's "start_frame" (2^n paths, more than the follow budget
// max(links², 2^20); the repeats change nothing, so the pass counts them instead). Every
// node holds its frame properties, so a run times the passes and not the creation of
// properties; BM_TimingCreating times the pass on nodes that hold none yet, so that it creates
// every group and frame property (each creation also prints its trace and appends a line to
// the debug log), and the host's allocator (tests/support/host_allocator.h) frees them
// between runs. The run ends with a table of the time per
// pass and the growth exponents from the size ten and a hundred times smaller (1 is
// linear; the goal for the two decades is at most 1.15). The library's
// console lines go to /dev/null.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "node_graph.h"
#include "kovra/chain.h"
#include "support/host_allocator.h"

using namespace kovra;
using namespace kovra::bench;

namespace {
namespace heap {
extern size_t now, peak;
}
}  // namespace

// Every allocation carries its size in front, so that delete can count it back.
void* operator new(size_t bytes) {
  auto* block = static_cast<size_t*>(std::malloc(bytes + sizeof(std::max_align_t)));
  if (block == nullptr) throw std::bad_alloc();
  *block = bytes;
  heap::now += bytes;
  heap::peak = std::max(heap::peak, heap::now);
  return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  auto* block = reinterpret_cast<size_t*>(static_cast<char*>(p) - sizeof(std::max_align_t));
  heap::now -= *block;
  std::free(block);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

// The heap handed out by operator new since the last reset, and its peak.
namespace heap {
size_t now = 0, peak = 0;
void reset() { now = peak = 0; }
}  // namespace heap

std::map<int64_t, double>& heapPeaks() {
  static std::map<int64_t, double> peaks;
  return peaks;
}

// ---- benchmarks -------------------------------------------------------------------------

void BM_Timing(benchmark::State& state) {
  NodeGraph g;
  bNode* entry = build(g, static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) ΔΔUPDATE本链节点时刻(&g.tree, entry);
}

void BM_TimingCreating(benchmark::State& state) {
  NodeGraph g;
  g.withProperties = false;
  bNode* entry = build(g, static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    ΔΔUPDATE本链节点时刻(&g.tree, entry);
    state.PauseTiming();
    g.releaseMadeProperties(kovra::test::host_allocator::freeProperty);
    state.ResumeTiming();
  }
}

void BM_Walk(benchmark::State& state) {
  NodeGraph g;
  bNode* entry = build(g, static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
  int32_t out[2] = {0, 0};
  for (auto _ : state) {
    out[1] = 0;
    ΔΔ计算链节点数与路径点数(&g.tree, entry, 1, out);
    benchmark::DoNotOptimize(out);
  }
}

// The spline fit through n keys, 4 samples per segment; counts the peak of the heap the
// call takes beyond what it returns (the bytes the program's operator new hands out).
void BM_B3Line(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  Vv keys;
  for (int32_t i = 0; i < n; ++i)
    keys.emplace_back(std::sin(0.01f * float(i)) * 40.0f, float(i % 97), std::cos(0.013f * float(i)) * 25.0f);
  Vi samples(size_t(n - 1), 4);
  Vv out(size_t(4 * n));
  size_t peak = 0;
  for (auto _ : state) {
    heap::reset();
    ΔΔB3Line(n, 4 * n, &keys, &samples, &out);
    peak = std::max(peak, heap::peak);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["peak_bytes"] = static_cast<double>(peak);
  heapPeaks()[n] = static_cast<double>(peak);
}
BENCHMARK(BM_B3Line)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

const std::vector<int64_t> kSizes = {100, 1000, 10000, 100000};

void sizes(benchmark::internal::Benchmark* b) {
  for (int64_t shape : {kChain, kTree})
    for (int64_t n : kSizes) b->Args({shape, n});
}

BENCHMARK(BM_Timing)
    ->Apply(sizes)
    ->Args({kFeeding, 100})
    ->Args({kFeeding, 1000})
    ->Args({kFeeding, 10000})
    ->Args({kFeeding, 100000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimingCreating)->Args({kChain, 100})->Args({kChain, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Walk)->Apply(sizes)->Unit(benchmark::kMillisecond);

}  // namespace

// The runs, then the time and growth table.
int main(int argc, char** argv) {
  kovra::bench::RatioReporter reporter;
  return kovra::bench::runSilenced(argc, argv, reporter, [](std::ostream&) {}, [&reporter](std::ostream& out) {
    out << "\nfit    keys      ms/fit    exponent from keys/10   peak heap (bytes)\n";
    double previous = 0;
    for (int64_t n : {int64_t{100}, int64_t{1000}, int64_t{10000}}) {
      const std::string name = "BM_B3Line/" + std::to_string(n);
      if (reporter.times.count(name) == 0) continue;
      const double ms = reporter.times[name];
      out << "  B3Line " << std::setw(6) << n << std::setw(12) << std::fixed << std::setprecision(3) << ms;
      out << std::setw(10) << std::setprecision(2) << (previous > 0 ? std::log(ms / previous) / std::log(10.0) : 0.0);
      out << std::setw(16) << std::setprecision(0) << heapPeaks()[n] << "\n";
      previous = ms;
    }
    out << "\npass           shape     nodes      ms/pass   exponent from the size before / from size/100 (1 is linear)\n";
    const char* const kShapes[] = {"chain", "tree", "feeding"};
    for (const char* pass : {"Timing", "TimingCreating", "Walk"})
      for (int shape : {kChain, kTree, kFeeding}) {
        std::map<int64_t, double> ms;  // by size
        for (int64_t n : {int64_t{100}, int64_t{1000}, int64_t{10000}, int64_t{100000}}) {
          const std::string name = std::string("BM_") + pass + "/" + std::to_string(shape) + "/" + std::to_string(n);
          if (reporter.times.count(name) != 0) ms[n] = reporter.times[name];
        }
        for (const auto& [n, time] : ms) {
          out << "  " << std::left << std::setw(15) << pass << std::setw(8) << kShapes[shape] << std::right
              << std::setw(8) << n << std::setw(12) << std::fixed << std::setprecision(3) << time;
          if (ms.count(n / 10) != 0) out << std::setw(10) << std::setprecision(2) << std::log(time / ms[n / 10]) / std::log(10.0);
          if (ms.count(n / 100) != 0) out << std::setw(8) << std::setprecision(2) << std::log(time / ms[n / 100]) / std::log(100.0);
          out << "\n";
        }
      }
  });
}

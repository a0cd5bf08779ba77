// Building the parent/child registry from a scene (ΔΔ场景建立父子LIB) on two shapes of
// hierarchy, against the plain algorithm (tests/support/registry_reference.h: the
// parent's list scanned on every add, the path searched at every nested record):
//   Wide:         one parent with 1 000 to 100 000 children;
//   Deep:         one parent chain 300 to 3 000 deep, the root first in memory;
//   DeepShuffled: the same chain in shuffled memory order, so that the keys' pointer order
//                 is no tree order (the plain algorithm's copies then cascade: it is timed
//                 up to 1 000 deep only).
// A chain of n holds n(n-1)/2 nested records; the deep chain is also timed against its
// memory floor, the allocations of those records alone.
// The run ends with a table of times, the growth exponent between sizes and the ratio
// plain / library, and the heap the deep registries hold. The tests hold the registry to
// the plain algorithm record for record. The library's console goes to /dev/null.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../tests/support/registry_reference.h"
#include "bench_support.h"
#include "kovra/hierarchy.h"

using namespace kovra;

namespace {

enum class Shape { Wide, Deep, DeepShuffled };

// A scene of `n` objects whose bases list them in memory order. Wide: object 0 is the
// parent of all others. Deep: chain position k sits at slot k (shuffled: at a shuffled
// slot), its parent at position k - 1.
struct Hierarchy {
  std::vector<Object> objects;
  std::vector<Base> bases;
  Scene scene{};
  bContext context{};

  Hierarchy(int n, Shape shape) : objects(size_t(n)), bases(size_t(n)) {
    const bool deep = shape != Shape::Wide;
    std::vector<int> slotOf(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) slotOf[size_t(i)] = i;
    if (shape == Shape::DeepShuffled) std::shuffle(slotOf.begin(), slotOf.end(), std::mt19937(11));
    for (int k = 0; k < n; ++k) {
      Object& o = objects[size_t(slotOf[size_t(k)])];
      std::snprintf(o.id.name, sizeof o.id.name, "OB%d", k);
      if (k > 0) o.parent = deep ? &objects[size_t(slotOf[size_t(k - 1)])] : &objects[size_t(slotOf[0])];
    }
    for (int i = 0; i < n; ++i) {
      bases[size_t(i)].object = &objects[size_t(i)];
      bases[size_t(i)].next = i + 1 < n ? &bases[size_t(i) + 1] : nullptr;
      bases[size_t(i)].prev = i > 0 ? &bases[size_t(i) - 1] : nullptr;
    }
    scene.base = {&bases.front(), &bases.back()};
    context.data.scene = &scene;
  }
};

void libraryBuild(benchmark::State& state, Shape shape) {
  Hierarchy h(int(state.range(0)), shape);
  for (auto _ : state) {
    ΔΔ场景建立父子LIB(&h.context);
    benchmark::ClobberMemory();
  }
  ΔΔ清空父子层级GGLIB();
}

void plainBuild(benchmark::State& state, Shape shape) {
  Hierarchy h(int(state.range(0)), shape);
  for (auto _ : state) {
    test::ReferenceRegistry reference;
    reference.build(&h.scene);
    benchmark::DoNotOptimize(reference.keys.size());
  }
}

// The memory floor of a deep chain: only the allocations its nested records make (one list
// of one record per level, of the registry record's size), filled and released as a build
// fills them and the next build releases them; no look-ups, no walk.
struct FloorRecord {
  void* o = nullptr;
  void* parent = nullptr;
  float matrix[16] = {};
  std::vector<FloorRecord> nested;
};

// Releases the keys' nested records level by level, as the registry does.
void releaseFloor(std::vector<FloorRecord>& keys) {
  for (FloorRecord& key : keys)
    for (std::vector<FloorRecord> level = std::move(key.nested); !level.empty();) {
      std::vector<FloorRecord> below = std::move(level.front().nested);
      level = std::move(below);
    }
}

void floorBuild(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<FloorRecord> keys;
  for (auto _ : state) {
    releaseFloor(keys);
    keys.assign(size_t(n - 1), FloorRecord{});
    for (int k = 0; k + 1 < n; ++k) {
      std::vector<FloorRecord>* at = &keys[size_t(k)].nested;
      for (int depth = k + 1; depth + 1 < n; ++depth) {
        at->emplace_back().o = at;
        at = &at->back().nested;
      }
    }
    benchmark::ClobberMemory();
  }
  releaseFloor(keys);
}

void BM_WideLibrary(benchmark::State& state) { libraryBuild(state, Shape::Wide); }
void BM_WideStraightforward(benchmark::State& state) { plainBuild(state, Shape::Wide); }
void BM_DeepLibrary(benchmark::State& state) { libraryBuild(state, Shape::Deep); }
void BM_DeepStraightforward(benchmark::State& state) { plainBuild(state, Shape::Deep); }
void BM_DeepShuffledLibrary(benchmark::State& state) { libraryBuild(state, Shape::DeepShuffled); }
void BM_DeepShuffledStraightforward(benchmark::State& state) { plainBuild(state, Shape::DeepShuffled); }

const std::vector<int> kWide = {1000, 10000, 100000};
const std::vector<int> kDeep = {300, 1000, 3000};

BENCHMARK(BM_WideLibrary)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideStraightforward)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepLibrary)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(floorBuild)->Name("BM_DeepFloor")->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepStraightforward)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepShuffledLibrary)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepShuffledStraightforward)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration: the median when the run repeats
// (--benchmark_repetitions), otherwise the single run.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        times[name] = run.GetAdjustedRealTime();
      else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
        times[name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

size_t heapInUse() { return mallinfo2().uordblks; }

void printTable(std::ostream& out, const MedianReporter& reporter, const std::string& family,
                const std::vector<int>& sizes) {
  out << family << "\n  " << std::setw(8) << "n" << std::setw(14) << "library ms" << std::setw(10) << "exponent"
      << std::setw(14) << "plain ms" << std::setw(10) << "exponent" << std::setw(12) << "plain/lib\n";
  auto time = [&reporter](const std::string& name) {
    const auto found = reporter.times.find(name);
    return found != reporter.times.end() ? found->second : std::nan("");
  };
  for (size_t i = 0; i < sizes.size(); ++i) {
    const std::string n = std::to_string(sizes[i]);
    const double lib = time("BM_" + family + "Library/" + n), plain = time("BM_" + family + "Straightforward/" + n);
    auto exponent = [&time, &family, &sizes, i](const std::string& which, double now) {
      if (i == 0) return std::string("-");
      const double before = time("BM_" + family + which + "/" + std::to_string(sizes[i - 1]));
      char text[16];
      std::snprintf(text, sizeof text, "%.2f", std::log(now / before) / std::log(double(sizes[i]) / sizes[i - 1]));
      return std::string(text);
    };
    out << "  " << std::setw(8) << n << std::setw(14) << std::fixed << std::setprecision(3) << lib << std::setw(10)
        << exponent("Library", lib) << std::setw(14) << plain << std::setw(10) << exponent("Straightforward", plain)
        << std::setw(11) << std::setprecision(1) << plain / lib << "\n";
  }
  const std::string first = std::to_string(sizes.front()), last = std::to_string(sizes.back());
  auto overall = [&time, &family, &first, &last, &sizes](const std::string& which) {
    const double before = time("BM_" + family + which + "/" + first), after = time("BM_" + family + which + "/" + last);
    return std::log(after / before) / std::log(double(sizes.back()) / sizes.front());
  };
  out << "  exponent " << first << " to " << last << ": library " << std::setprecision(2) << overall("Library")
      << ", plain " << overall("Straightforward") << "\n";
}

// The deep chain's time beside its memory floor (BM_DeepFloor): what is left above the
// floor is the library's own work.
void printFloor(std::ostream& out, const MedianReporter& reporter) {
  out << "Deep against its memory floor (the nested records' allocations alone)\n  " << std::setw(8) << "n"
      << std::setw(14) << "library ms" << std::setw(12) << "floor ms" << std::setw(16) << "library/floor\n";
  double firstFloor = 0, lastFloor = 0;
  for (int n : kDeep) {
    const std::string size = std::to_string(n);
    const auto lib = reporter.times.find("BM_DeepLibrary/" + size), floor = reporter.times.find("BM_DeepFloor/" + size);
    if (lib == reporter.times.end() || floor == reporter.times.end()) continue;
    if (n == kDeep.front()) firstFloor = floor->second;
    if (n == kDeep.back()) lastFloor = floor->second;
    out << "  " << std::setw(8) << n << std::setw(14) << std::setprecision(3) << lib->second << std::setw(12)
        << floor->second << std::setw(13) << std::setprecision(2) << lib->second / floor->second << "\n";
  }
  if (firstFloor > 0 && lastFloor > 0)
    out << "  floor exponent " << kDeep.front() << " to " << kDeep.back() << ": " << std::setprecision(2)
        << std::log(lastFloor / firstFloor) / std::log(double(kDeep.back()) / kDeep.front()) << "\n";
}

// The heap a built registry holds, per deep chain length, beside the plain algorithm's.
void printDeepMemory(std::ostream& out) {
  out << "Deep registry memory\n  " << std::setw(8) << "n" << std::setw(12) << "records" << std::setw(14) << "library MB"
      << std::setw(14) << "bytes/record" << std::setw(12) << "plain MB\n";
  for (int n : kDeep) {
    Hierarchy h(n, Shape::Deep);
    const size_t before = heapInUse();
    ΔΔ场景建立父子LIB(&h.context);
    const size_t library = heapInUse() - before;
    ΔΔ清空父子层级GGLIB();
    size_t plain = 0;
    {
      test::ReferenceRegistry reference;
      const size_t start = heapInUse();
      reference.build(&h.scene);
      plain = heapInUse() - start;
    }
    const double records = double(n) * (n - 1) / 2;
    out << "  " << std::setw(8) << n << std::setw(12) << std::setprecision(0) << records << std::setw(14)
        << std::setprecision(1) << library / 1e6 << std::setw(14) << std::setprecision(1) << library / records
        << std::setw(11) << plain / 1e6 << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  MedianReporter reporter;
  return bench::runSilenced(
      argc, argv, reporter, [](std::ostream&) {},
      [&reporter](std::ostream& out) {
        out << "\n";
        printTable(out, reporter, "Wide", kWide);
        printTable(out, reporter, "Deep", kDeep);
        printTable(out, reporter, "DeepShuffled", kDeep);
        printFloor(out, reporter);
        printDeepMemory(out);
      });
}

// The registry's edit exports on a built registry of 10^4 to 10^6 keys: rebuilding the
// nested copies (ΔΔ再建父子嵌套关系), the rebuild right after an add to a parent's list,
// after an add that makes a new key and after a removal, and removing one parent's entry
// (ΔΔ删除这个物从父子层级GG, which prints every key's line). The scene is a forest of
// three-level chains root -> middle -> leaf, so every root and every middle is a key and
// each root's record of its middle nests the middle's record of its leaf. Objects lie in
// scene order in memory, or shuffled, so that key order is no scene order. The run ends
// with the time per call and the growth exponent between sizes (1 is linear). The
// library's console goes to /dev/null.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <deque>
#include <iomanip>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "kovra/hierarchy.h"

using namespace kovra;

namespace {

// `keys` / 2 chains of three objects; the bases list them chain by chain.
struct Forest {
  std::vector<Object> objects;
  std::vector<Base> bases;
  Scene scene{};
  bContext context{};
  std::vector<Object*> chainObjects;  // chain c: [3c] root, [3c + 1] middle, [3c + 2] leaf

  Forest(int keys, bool shuffled) {
    const size_t chains = size_t(keys) / 2, n = 3 * chains;
    objects.resize(n);
    bases.resize(n);
    std::vector<size_t> slot(n);
    for (size_t i = 0; i < n; ++i) slot[i] = i;
    if (shuffled) std::shuffle(slot.begin(), slot.end(), std::mt19937(7));
    chainObjects.resize(n);
    for (size_t i = 0; i < n; ++i) {
      Object* o = &objects[slot[i]];
      chainObjects[i] = o;
      std::snprintf(o->id.name, sizeof o->id.name, "OB%zu", i);
      if (i % 3 != 0) o->parent = chainObjects[i - 1];
      bases[i].object = o;
      bases[i].next = i + 1 < n ? &bases[i + 1] : nullptr;
      bases[i].prev = i > 0 ? &bases[i - 1] : nullptr;
    }
    scene.base = {&bases.front(), &bases.back()};
    context.data.scene = &scene;
  }
};

// One forest per size and order, built once: the largest holds 1.5 million objects.
Forest& forest(int keys, bool shuffled) {
  static std::map<std::pair<int, bool>, std::unique_ptr<Forest>> forests;
  std::unique_ptr<Forest>& f = forests[{keys, shuffled}];
  if (!f) f = std::make_unique<Forest>(keys, shuffled);
  return *f;
}

void rebuild(benchmark::State& state, bool shuffled) {
  Forest& f = forest(int(state.range(0)), shuffled);
  ΔΔ场景建立父子LIB(&f.context);
  ΔΔ再建父子嵌套关系();  // warm-up: the heap settles after the previous size's release
  for (auto _ : state) {
    ΔΔ再建父子嵌套关系();
    benchmark::ClobberMemory();
  }
  ΔΔ清空父子层级GGLIB();
}

// A rebuild right after an add (untimed) of a new object to the list of a parent that is
// a key already (a root; the chains taken in turn), or to a leaf, which makes the leaf a
// key: then every record is walked again. Only the rebuild is timed, by the clock around it.
enum class Edit { ToAKey, NewKey };
void rebuildAfterAdd(benchmark::State& state, bool shuffled, Edit edit) {
  Forest& f = forest(int(state.range(0)), shuffled);
  ΔΔ场景建立父子LIB(&f.context);
  ΔΔ再建父子嵌套关系();
  std::deque<Object> added;  // the new objects, in place while the registry names them
  size_t chain = 0;
  const size_t chains = f.chainObjects.size() / 3;
  for (auto _ : state) {
    Object& o = added.emplace_back();
    std::snprintf(o.id.name, sizeof o.id.name, "OBadded%zu", added.size());
    o.parent = f.chainObjects[3 * chain + (edit == Edit::ToAKey ? 0 : 2)];
    ΔΔ场景添加单个o子到父GGLIB(&f.scene, &o);
    chain = (chain + 1) % chains;
    const auto start = std::chrono::steady_clock::now();
    ΔΔ再建父子嵌套关系();
    benchmark::ClobberMemory();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  ΔΔ清空父子层级GGLIB();
}

// A rebuild right after the removal (untimed) of a middle object's entry, the chains taken
// in turn; then the middle's leaf is added back and the registry rebuilt again (untimed), so
// that every timed rebuild follows one removal. Only that rebuild is timed, by the clock
// around it.
void rebuildAfterRemoval(benchmark::State& state, bool shuffled) {
  Forest& f = forest(int(state.range(0)), shuffled);
  ΔΔ场景建立父子LIB(&f.context);
  ΔΔ再建父子嵌套关系();
  size_t chain = 0;
  const size_t chains = f.chainObjects.size() / 3;
  for (auto _ : state) {
    ΔΔ删除这个物从父子层级GG(f.chainObjects[3 * chain + 1]);
    const auto start = std::chrono::steady_clock::now();
    ΔΔ再建父子嵌套关系();
    benchmark::ClobberMemory();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    ΔΔ场景添加单个o子到父GGLIB(&f.scene, f.chainObjects[3 * chain + 2]);
    ΔΔ再建父子嵌套关系();
    chain = (chain + 1) % chains;
  }
  ΔΔ清空父子层级GGLIB();
}

// Removing a middle object's entry, then adding its leaf back (untimed), so that every call
// removes one key.
void remove(benchmark::State& state, bool shuffled) {
  Forest& f = forest(int(state.range(0)), shuffled);
  ΔΔ场景建立父子LIB(&f.context);
  ΔΔ删除这个物从父子层级GG(f.chainObjects[1]);  // warm-up, as for the rebuild
  ΔΔ场景添加单个o子到父GGLIB(&f.scene, f.chainObjects[2]);
  size_t chain = 1;
  const size_t chains = f.chainObjects.size() / 3;
  for (auto _ : state) {
    Object* middle = f.chainObjects[3 * chain + 1];
    ΔΔ删除这个物从父子层级GG(middle);
    state.PauseTiming();
    ΔΔ场景添加单个o子到父GGLIB(&f.scene, f.chainObjects[3 * chain + 2]);
    chain = (chain + 1) % chains;
    state.ResumeTiming();
  }
  ΔΔ清空父子层级GGLIB();
}

const std::vector<int> kKeys = {10000, 100000, 1000000};

void BM_Rebuild(benchmark::State& state) { rebuild(state, false); }
void BM_RebuildShuffled(benchmark::State& state) { rebuild(state, true); }
void BM_RebuildAfterAdd(benchmark::State& state) { rebuildAfterAdd(state, false, Edit::ToAKey); }
void BM_RebuildAfterAddShuffled(benchmark::State& state) { rebuildAfterAdd(state, true, Edit::ToAKey); }
void BM_RebuildAfterNewKey(benchmark::State& state) { rebuildAfterAdd(state, false, Edit::NewKey); }
void BM_RebuildAfterNewKeyShuffled(benchmark::State& state) { rebuildAfterAdd(state, true, Edit::NewKey); }
void BM_RebuildAfterRemoval(benchmark::State& state) { rebuildAfterRemoval(state, false); }
void BM_RebuildAfterRemovalShuffled(benchmark::State& state) { rebuildAfterRemoval(state, true); }
void BM_Remove(benchmark::State& state) { remove(state, false); }
void BM_RemoveShuffled(benchmark::State& state) { remove(state, true); }

BENCHMARK(BM_Rebuild)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildShuffled)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildAfterAdd)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildAfterAddShuffled)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildAfterNewKey)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildAfterNewKeyShuffled)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildAfterRemoval)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildAfterRemovalShuffled)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Remove)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveShuffled)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void printGrowth(std::ostream& out, bench::RatioReporter& reporter, const std::string& family, const char* title) {
  // The seconds of family/keys, timed by the library's clock or by the clock around the call.
  const auto secondsOf = [&reporter, &family](int keys) -> const double* {
    const std::string name = "BM_" + family + "/" + std::to_string(keys);
    for (const std::string& run : {name, name + "/manual_time"})
      if (reporter.seconds.count(run)) return &reporter.seconds[run];
    return nullptr;
  };
  out << title << "\n  " << std::setw(9) << "keys" << std::setw(12) << "ms" << std::setw(10) << "exponent\n";
  for (size_t i = 0; i < kKeys.size(); ++i) {
    const double* t = secondsOf(kKeys[i]);
    if (t == nullptr) continue;
    out << "  " << std::setw(9) << kKeys[i] << std::setw(12) << std::fixed << std::setprecision(3) << *t * 1e3;
    const double* before = i > 0 ? secondsOf(kKeys[i - 1]) : nullptr;
    if (before != nullptr)
      out << std::setw(9) << std::setprecision(2) << std::log(*t / *before) / std::log(double(kKeys[i]) / kKeys[i - 1]);
    out << "\n";
  }
  const double* first = secondsOf(kKeys.front());
  const double* last = secondsOf(kKeys.back());
  if (first != nullptr && last != nullptr)
    out << "  exponent " << kKeys.front() << " to " << kKeys.back() << ": " << std::setprecision(2)
        << std::log(*last / *first) / std::log(double(kKeys.back()) / kKeys.front())
        << " (goal: at most 1.15)\n";
}

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithTable(
      argc, argv, [] { return std::string("registry edits on forests of root -> middle -> leaf chains"); },
      [](std::ostream& out, bench::RatioReporter& reporter) {
        out << "\n";
        printGrowth(out, reporter, "Rebuild", "ΔΔ再建父子嵌套关系 (rebuild the nested copies), objects in scene order");
        printGrowth(out, reporter, "RebuildShuffled", "ΔΔ再建父子嵌套关系, objects in shuffled memory order");
        printGrowth(out, reporter, "RebuildAfterAdd", "ΔΔ再建父子嵌套关系 right after an add to a parent's list, scene order");
        printGrowth(out, reporter, "RebuildAfterAddShuffled", "ΔΔ再建父子嵌套关系 right after an add to a parent's list, shuffled");
        printGrowth(out, reporter, "RebuildAfterNewKey", "ΔΔ再建父子嵌套关系 right after an add that makes a new key, scene order");
        printGrowth(out, reporter, "RebuildAfterNewKeyShuffled", "ΔΔ再建父子嵌套关系 right after an add that makes a new key, shuffled");
        printGrowth(out, reporter, "RebuildAfterRemoval", "ΔΔ再建父子嵌套关系 right after a parent's removal, scene order");
        printGrowth(out, reporter, "RebuildAfterRemovalShuffled", "ΔΔ再建父子嵌套关系 right after a parent's removal, shuffled");
        printGrowth(out, reporter, "Remove", "ΔΔ删除这个物从父子层级GG (remove one parent, every key printed), scene order");
        printGrowth(out, reporter, "RemoveShuffled", "ΔΔ删除这个物从父子层级GG, shuffled memory order");
      });
}

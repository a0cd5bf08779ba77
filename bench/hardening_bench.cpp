// The per-call cost of the record hardening: the chain timing pass, the chain walk and the
// registry build on small and medium scenes (and the spline fit through 2 000 keys, for
// its own speed-up), called through two builds of the library
// loaded side by side in one process: this tree's and an older one (bench/baseline.sh
// builds it; its path comes from --baseline=PATH or KOVRA_BASELINE_LIB). Both are called
// with the same fixture scenes; the run ends with a table of each side's time per call and
// the ratio this / older (the goal: at most 1.05; for the fit, at most 0.1). Without an older library only this
// tree's side runs. The libraries' console goes to /dev/null.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "kovra/values.h"
#include "node_graph.h"

using namespace kovra;
using namespace kovra::bench;

namespace {

// The exports timed here, looked up by their names in one loaded library.
struct Library {
  void (*timing)(bNodeTree*, bNode*) = nullptr;
  void (*walk)(bNodeTree*, bNode*, int32_t, int32_t*) = nullptr;
  void (*buildRegistry)(bContext*) = nullptr;
  void (*clearRegistry)() = nullptr;
  void (*b3Line)(int32_t, int32_t, Vv*, Vi*, Vv*) = nullptr;
};

template <class F>
bool find(void* handle, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(handle, name));
  if (f == nullptr) std::fprintf(stderr, "%s: no export %s\n", "hardening_bench", name);
  return f != nullptr;
}

// Loads the library at `path` into its own namespace of symbols (RTLD_LOCAL), so that two
// builds of it live side by side, each with its own process-wide state.
bool load(const char* path, Library& library) {
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "hardening_bench: %s\n", dlerror());
    return false;
  }
  return find(handle, "ΔΔUPDATE本链节点时刻", library.timing) &&
         find(handle, "ΔΔ计算链节点数与路径点数", library.walk) &&
         find(handle, "ΔΔ场景建立父子LIB", library.buildRegistry) &&
         find(handle, "ΔΔ清空父子层级GGLIB", library.clearRegistry) && find(handle, "ΔΔB3Line", library.b3Line);
}

// ---- fixture scenes ---------------------------------------------------------------------

// A node graph of one shape and size with the node the exports are called with.
struct GraphScene {
  std::string name;
  NodeGraph graph;
  bNode* entry = nullptr;
  GraphScene(std::string n, Shape shape, int count) : name(std::move(n)) { entry = build(graph, shape, count); }
};

// A scene of `n` objects in a forest: object k > 0 is a child of object (k - 1) / fanOut
// when `fanOut` > 0, every fifth object a root, the bases in memory order.
struct ObjectScene {
  std::string name;
  std::vector<Object> objects;
  std::vector<Base> bases;
  Scene scene{};
  bContext context{};

  ObjectScene(std::string label, int n, int fanOut) : name(std::move(label)), objects(size_t(n)), bases(size_t(n)) {
    for (int k = 0; k < n; ++k) {
      Object& o = objects[size_t(k)];
      std::snprintf(o.id.name, sizeof o.id.name, "OBObject.%03d", k);
      if (k > 0 && k % 5 != 0) o.parent = &objects[size_t((k - 1) / fanOut)];
      bases[size_t(k)].object = &o;
      bases[size_t(k)].next = k + 1 < n ? &bases[size_t(k) + 1] : nullptr;
      bases[size_t(k)].prev = k > 0 ? &bases[size_t(k) - 1] : nullptr;
    }
    scene.base = {&bases.front(), &bases.back()};
    context.data.scene = &scene;
  }
};

std::vector<std::unique_ptr<GraphScene>>& graphs() {
  static std::vector<std::unique_ptr<GraphScene>> made;
  return made;
}
std::vector<std::unique_ptr<ObjectScene>>& objectScenes() {
  static std::vector<std::unique_ptr<ObjectScene>> made;
  return made;
}

void makeScenes() {
  graphs().push_back(std::make_unique<GraphScene>("chain8", kChain, 8));
  graphs().push_back(std::make_unique<GraphScene>("tree15", kTree, 15));
  graphs().push_back(std::make_unique<GraphScene>("feeding8", kFeeding, 8));
  graphs().push_back(std::make_unique<GraphScene>("chain100", kChain, 100));
  graphs().push_back(std::make_unique<GraphScene>("tree127", kTree, 127));
  objectScenes().push_back(std::make_unique<ObjectScene>("objects10", 10, 3));
  objectScenes().push_back(std::make_unique<ObjectScene>("objects100", 100, 3));
  objectScenes().push_back(std::make_unique<ObjectScene>("objects1000", 1000, 4));
}

// ---- benchmarks -------------------------------------------------------------------------

struct Side {
  std::string name;
  Library library;
};

// Each scene's runs one after the other, one per side, so that a shift of the shared
// machine's load falls on both sides of a ratio alike.
void registerRuns(const std::vector<Side>& sides) {
  for (const auto& g : graphs()) {
    GraphScene* scene = g.get();
    for (const Side& side : sides) {
      const Library library = side.library;
      benchmark::RegisterBenchmark(("Timing" + side.name + "/" + scene->name).c_str(),
                                   [library, scene](benchmark::State& state) {
                                     for (auto _ : state) library.timing(&scene->graph.tree, scene->entry);
                                   });
    }
    for (const Side& side : sides) {
      const Library library = side.library;
      benchmark::RegisterBenchmark(("Walk" + side.name + "/" + scene->name).c_str(),
                                   [library, scene](benchmark::State& state) {
                                     int32_t out[2] = {0, 0};
                                     for (auto _ : state) {
                                       out[1] = 0;
                                       library.walk(&scene->graph.tree, scene->entry, 1, out);
                                       benchmark::DoNotOptimize(out);
                                     }
                                   });
    }
  }
  // The spline fit through 2 000 keys, 4 samples per segment.
  for (const Side& side : sides) {
    const Library library = side.library;
    benchmark::RegisterBenchmark(("B3Line" + side.name + "/keys2000").c_str(), [library](benchmark::State& state) {
      const int32_t n = 2000;
      Vv keys;
      for (int32_t i = 0; i < n; ++i)
        keys.emplace_back(std::sin(0.01f * float(i)) * 40.0f, float(i % 97), std::cos(0.013f * float(i)) * 25.0f);
      Vi samples(size_t(n - 1), 4);
      Vv out(size_t(4 * n));
      for (auto _ : state) {
        library.b3Line(n, 4 * n, &keys, &samples, &out);
        benchmark::DoNotOptimize(out.data());
      }
    })->Unit(benchmark::kMillisecond);
  }
  for (const auto& o : objectScenes()) {
    ObjectScene* scene = o.get();
    for (const Side& side : sides) {
      const Library library = side.library;
      benchmark::RegisterBenchmark(("Registry" + side.name + "/" + scene->name).c_str(),
                                   [library, scene](benchmark::State& state) {
                                     for (auto _ : state) {
                                       library.buildRegistry(&scene->context);
                                       benchmark::ClobberMemory();
                                     }
                                     library.clearRegistry();
                                   });
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* baselinePath = std::getenv("KOVRA_BASELINE_LIB");
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--baseline=", 11) == 0)
      baselinePath = argv[i] + 11;
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());

  Library current, baseline;
  if (!load(KOVRA_CURRENT_LIBRARY, current)) return 1;
  const bool withBaseline = baselinePath != nullptr && *baselinePath != '\0';
  if (withBaseline && !load(baselinePath, baseline)) return 1;
  makeScenes();
  std::vector<Side> sides = {{"This", current}};
  if (withBaseline) sides.push_back({"Older", baseline});
  registerRuns(sides);

  RatioReporter reporter;
  return runSilenced(
      count, args.data(), reporter,
      [withBaseline](std::ostream& out) {
        if (!withBaseline)
          out << "no older library (--baseline=PATH or KOVRA_BASELINE_LIB; bench/baseline.sh builds one): "
                 "this tree's side only\n";
      },
      [&reporter](std::ostream& out) {
        out << "\n| export | scene | this (us/call) | older (us/call) | this / older (goal <= 1.05; fit <= 0.1) |\n"
               "|---|---|---|---|---|\n";
        std::vector<std::pair<std::string, std::string>> rows;
        for (const auto& g : graphs())
          for (const char* pass : {"Timing", "Walk"}) rows.emplace_back(pass, g->name);
        for (const auto& o : objectScenes()) rows.emplace_back("Registry", o->name);
        rows.emplace_back("B3Line", "keys2000");
        for (const auto& [pass, scene] : rows) {
          const std::string mine = pass + "This/" + scene;
          const std::string older = pass + "Older/" + scene;
          if (reporter.seconds.count(mine) == 0) continue;
          out << "| " << pass << " | " << scene << " | " << std::fixed << std::setprecision(3)
              << reporter.seconds[mine] * 1e6 << " | ";
          if (reporter.seconds.count(older) != 0)
            out << reporter.seconds[older] * 1e6 << " | " << reporter.seconds[mine] / reporter.seconds[older] << " |\n";
          else
            out << "- | - |\n";
        }
      });
}

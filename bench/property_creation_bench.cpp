// Property creation on the curve cache's first call (ΔΔ计算本链节点曲线loc): a chain of a
// start node and one key node of n frames, so the curve has n path points and each point's
// element of "cpPSR" receives two new members ("fvp3loc", "fvp3euler"), each traced on the
// console and logged; n = 10 000 to 1 000 000. Beside it the repeat call, which finds the
// members. Between first calls the members are released (untimed). The run ends with the
// time per call, the time per created member and the growth exponent (1 is linear). The
// library's console goes to /dev/null, its debug log to a temporary folder (it rotates
// past 1 MiB).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "kovra/chain.h"
#include "support/host_fixture.h"

using namespace kovra;
using test::HostFixture;

namespace {

struct CurveScene {
  HostFixture host;
  bNode* start = nullptr;
  Object* object = nullptr;
  IDProperty* points = nullptr;  // the object's "cpPSR"
  int32_t pointCount = 0;
  std::vector<float> keys, curve;

  explicit CurveScene(int32_t frames) {
    bNodeTree* tree = host.nodeTree();
    start = host.keyedNode("KOVRA_NodeStart", "Start", 1, 0.0f);
    host.intValue(host.addInput(start, "start_frame"), 0);
    bNode* a = host.keyedNode("KOVRA_NodePSR", "A", frames, 9.0f);
    host.add(a->prop, host.intProperty("ip停止时间", 0));
    host.add(a->prop, host.intProperty("ip从开始第几个节点", 0));
    host.link(tree, start, host.socket("OUTPUT"), a, host.addInput(a, "INPUT"));
    int32_t counted[2] = {0, 0};
    ΔΔ计算链节点数与路径点数(tree, start, 1, counted);
    pointCount = counted[1];
    host.add(start->prop, host.collection("cp节点序时刻ξ", 2));
    IDProperty* cache = host.add(start->prop, host.collection("C物序cp曲线缓存", 1));
    points = host.add(HostFixture::element(cache, 0), host.collection("cpPSR", pointCount + 1));
    object = host.object("OBCube");
    keys.assign(3 * 2, 0.0f);
    curve.assign(3 * size_t(pointCount + 1), 0.0f);
  }

  void call() {
    ΔΔ计算本链节点曲线loc(start, object, 0, pointCount, keys.data(), curve.data(), keys.data(), curve.data());
  }

  // Releases what the first call created in the points' elements.
  void forget() {
    for (int32_t j = 0; j <= pointCount; ++j) {
      IDProperty* point = HostFixture::element(points, j);
      for (auto* m = static_cast<IDProperty*>(point->data.group.first); m != nullptr;) {
        auto* next = m->next;
        HostFixture::freeProperty(m);
        m = next;
      }
      point->data.group = {nullptr, nullptr};
      point->len = 0;
    }
  }
};

void BM_FirstCall(benchmark::State& state) {
  CurveScene scene(int32_t(state.range(0)));
  for (auto _ : state) {
    scene.call();
    state.PauseTiming();
    scene.forget();
    state.ResumeTiming();
  }
  state.counters["members"] = 2.0 * scene.pointCount;
}

void BM_RepeatCall(benchmark::State& state) {
  CurveScene scene(int32_t(state.range(0)));
  scene.call();
  for (auto _ : state) scene.call();
}

const std::vector<int> kSizes = {10000, 100000, 1000000};
BENCHMARK(BM_FirstCall)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatCall)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const bench::TemporaryStateHome stateHome;
  if (!stateHome.ok()) return 1;
  return bench::runWithTable(
      argc, argv, [] { return std::string("curve cache, first call: two members created per path point"); },
      [](std::ostream& out, bench::RatioReporter& reporter) {
        out << "\n  " << std::setw(9) << "points" << std::setw(12) << "ms" << std::setw(16) << "us per member"
            << std::setw(10) << "exponent\n";
        for (size_t i = 0; i < kSizes.size(); ++i) {
          const std::string name = "BM_FirstCall/" + std::to_string(kSizes[i]);
          if (!reporter.seconds.count(name)) continue;
          const double s = reporter.seconds[name];
          out << "  " << std::setw(9) << kSizes[i] << std::setw(12) << std::fixed << std::setprecision(1) << s * 1e3
              << std::setw(16) << std::setprecision(3) << s * 1e6 / (2.0 * kSizes[i]);
          const std::string before = "BM_FirstCall/" + std::to_string(i > 0 ? kSizes[i - 1] : 0);
          if (i > 0 && reporter.seconds.count(before))
            out << std::setw(9) << std::setprecision(2) << std::log(s / reporter.seconds[before]) / std::log(10.0);
          out << "\n";
        }
        const std::string last = "BM_FirstCall/1000000";
        if (reporter.seconds.count(last))
          out << "  first call over 10^6 points: " << std::setprecision(2) << reporter.seconds[last]
              << " s (goal: at most 2 s)";
        if (reporter.seconds.count("BM_RepeatCall/1000000"))
          out << "; the repeat call, finding them: " << std::setprecision(1)
              << reporter.seconds["BM_RepeatCall/1000000"] * 1e3 << " ms";
        out << "\n";
      });
}

// The distance weights export (ΔΔ计算V距离权重) on its repeat call, the weights already
// present, with n = 300 to 100 000 objects named in the group, all of them in the scene
// (whose bases list them in reverse order, the anchor last). The run ends with the time per
// call and the growth exponent between sizes (1 is linear). The library's console goes to
// /dev/null and its debug log (the first, untimed call creates the weights) to a temporary
// folder.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "kovra/shapekey.h"
#include "support/host_fixture.h"

using namespace kovra;

namespace {

struct NamedGroup {
  test::HostFixture host;
  bContext* context = nullptr;
  bNode* node = nullptr;

  explicit NamedGroup(int n) {
    Scene* scene = host.scene();
    context = host.context(scene);
    node = host.node("KOVRA_NodeOutPutGroup", "组");
    node->prop = host.group("");
    IDProperty* entries = host.add(node->prop, host.collection("cp群组物体", n));
    std::vector<Object*> objects;
    for (int i = 0; i < n; ++i) {
      const std::string name = "物体" + std::to_string(i);
      Object* o = host.object("OB" + name);
      o->obmat[3][0] = float(i % 977);
      o->obmat[3][1] = float(i % 13);
      objects.push_back(o);
      host.add(test::HostFixture::element(entries, i), host.stringProperty("name", name));
    }
    for (auto o = objects.rbegin(); o != objects.rend(); ++o) host.addBase(scene, *o);
    Object* anchor = host.object("OB锚");
    host.addBase(scene, anchor);
    host.add(node->prop, host.stringProperty("sp计算距离物体", "锚"));
    ΔΔ计算V距离权重(context, node);  // creates the weights
  }
};

void BM_RepeatCall(benchmark::State& state) {
  NamedGroup group(int(state.range(0)));
  for (auto _ : state) {
    ΔΔ计算V距离权重(group.context, group.node);
    benchmark::ClobberMemory();
  }
}

const std::vector<int> kSizes = {300, 1000, 3000, 10000, 30000, 100000};
BENCHMARK(BM_RepeatCall)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const bench::TemporaryStateHome stateHome;
  if (!stateHome.ok()) return 1;
  return bench::runWithTable(
      argc, argv, [] { return std::string("ΔΔ计算V距离权重, repeat call, n objects named in the group"); },
      [](std::ostream& out, bench::RatioReporter& reporter) {
        out << "\n  " << std::setw(9) << "n" << std::setw(12) << "ms" << std::setw(10) << "exponent\n";
        for (size_t i = 0; i < kSizes.size(); ++i) {
          const std::string name = "BM_RepeatCall/" + std::to_string(kSizes[i]);
          if (!reporter.seconds.count(name)) continue;
          out << "  " << std::setw(9) << kSizes[i] << std::setw(12) << std::fixed << std::setprecision(3)
              << reporter.seconds[name] * 1e3;
          const std::string before = "BM_RepeatCall/" + std::to_string(i > 0 ? kSizes[i - 1] : 0);
          if (i > 0 && reporter.seconds.count(before))
            out << std::setw(9) << std::setprecision(2)
                << std::log(reporter.seconds[name] / reporter.seconds[before]) / std::log(double(kSizes[i]) / kSizes[i - 1]);
          out << "\n";
        }
        for (const auto& [from, to] : {std::pair{300, 30000}, std::pair{1000, 100000}}) {
          const std::string first = "BM_RepeatCall/" + std::to_string(from), last = "BM_RepeatCall/" + std::to_string(to);
          if (reporter.seconds.count(first) && reporter.seconds.count(last))
            out << "  exponent " << from << " to " << to << ": " << std::setprecision(2)
                << std::log(reporter.seconds[last] / reporter.seconds[first]) / std::log(100.0)
                << " (goal: at most 1.15)\n";
        }
      });
}

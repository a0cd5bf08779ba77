// The timing pass and the walk against their straightforward form (support/chain_reference.h)
// on random and adversarial node graphs: each graph is built twice from one seed, the
// library runs on one copy and the reference on the other, and every property, socket
// value, label, chain table, result and console line must come out the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "chain/chain_curve.h"
#include "chain/chain_tables.h"
#include "kovra/chain.h"
#include "support/chain_reference.h"
#include "support/console_capture.h"
#include "support/debug_log.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::ConsoleCapture;
using kovra::test::HostFixture;

namespace {

enum class Shape {
  Random,   // links between any two nodes: cycles, self links, several links into one socket
  Chains,   // chains of key nodes, each chain's start fed by a node of another chain
  Tree,     // branching chains with a few links back up
  Merges,   // pairs of paths joining again, many in a row: the follow budget runs out
  Feeding,  // each key node feeds the next one's "INPUT" and "start_frame": 2^n paths
  Splits,   // merges whose two paths arrive at different frames: every repeat changes them
  Layers,   // layers of nodes, each linked from a few of the layer before: paths multiply
};

// A node graph built from a seed; two graphs of one seed and shape are alike in every
// field but their addresses.
struct Graph {
  HostFixture host;
  bNodeTree* tree = host.nodeTree();
  std::vector<bNode*> nodes;
  bNode* entry = nullptr;  // the node the exports are called with
  std::mt19937 rng;

  Graph(Shape shape, uint32_t seed) : rng(seed) {
    switch (shape) {
      case Shape::Random: buildRandom(); break;
      case Shape::Chains: buildChains(); break;
      case Shape::Tree: buildTree(); break;
      case Shape::Merges: buildMerges(21, "start_frame"); break;
      case Shape::Feeding: buildFeeding(); break;
      case Shape::Splits: buildMerges(20, nullptr); break;
      case Shape::Layers: buildLayers(); break;
    }
  }

  int pick(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }
  bool chance(int percent) { return pick(100) < percent; }

  // A frame property as the node editor leaves it, now and then of another type.
  void frameProperty(IDProperty* group, const char* name) {
    if (!chance(75)) return;
    const int value = pick(25) - 3;
    const int kind = pick(40);
    if (kind == 0)
      host.add(group, host.doubleProperty(name, value));  // a whole double: read as that frame
    else if (kind == 1)
      host.add(group, host.doubleProperty(name, value + 0.5));
    else if (kind == 2)
      host.add(group, host.stringProperty(name, "12"));
    else if (kind == 3)
      host.add(group, host.floatProperty(name, static_cast<float>(value)));  // a whole float: that frame
    else
      host.add(group, host.intProperty(name, value));
  }

  bNode* addNode(const char* idname) {
    const std::string name = "N" + std::to_string(nodes.size());
    bNode* n = host.node(idname, name, chance(80) ? name : "old");
    if (chance(90)) {
      n->prop = host.group("");
      for (const char* p : {"ip节点时间", "ip停止时间", "ip实际帧", "ip从开始第几个节点"}) frameProperty(n->prop, p);
      if (chance(80)) keys(n);
    }
    if (chance(90)) {
      bNodeSocket* input = host.addInput(n, "INPUT");
      if (chance(70)) {
        input->prop = host.group("");
        frameProperty(input->prop, "ip接口开始时刻");
      }
    }
    if (chance(35) || std::strcmp(idname, "KOVRA_NodeStart") == 0) {
      bNodeSocket* startFrame = host.addInput(n, "start_frame");
      if (chance(90)) host.intValue(startFrame, pick(30));
    }
    if (chance(10)) host.addInput(n, "INPUT");  // a second one, never the one read
    nodes.push_back(n);
    return n;
  }

  bNode* addRandomNode() {
    static const char* kKinds[] = {"KOVRA_NodeStart",    "KOVRA_NodePSR",    "KOVRA_NodePSR",
                                   "KOVRA_NodeLocation", "KOVRA_NodeRotate", "KOVRA_NodeScale",
                                   "KOVRA_NodeOutPutGroup", "KOVRA_NodeOther", "KOVRA_NodePSR"};
    return addNode(kKinds[pick(9)]);
  }

  // The key record: two objects, an element or a member now and then missing.
  void keys(bNode* n) {
    IDProperty* record = host.add(n->prop, host.collection("cp物序此节点关键帧记录", pick(3)));
    for (int32_t j = 0; j < record->len; ++j) {
      IDProperty* element = static_cast<IDProperty*>(record->data.pointer) + j;
      for (const char* member : {"fvp3loc", "fvp3euler"}) {
        if (!chance(90)) continue;
        IDProperty* floats = host.add(element, host.arrayProperty(member, IDP_FLOAT, 3));
        for (int c = 0; c < 3; ++c) static_cast<float*>(floats->data.pointer)[c] = static_cast<float>(pick(200)) * 0.25f;
      }
    }
  }

  bNodeSocket* input(bNode* n, const char* identifier) {
    for (auto* s = static_cast<bNodeSocket*>(n->inputs.first); s != nullptr; s = s->next)
      if (std::strcmp(s->identifier, identifier) == 0) return s;
    return host.addInput(n, identifier);
  }

  void link(bNode* from, bNode* to, const char* toSocket) {
    const int out = pick(10);
    bNodeSocket* fromSocket = out < 3 ? host.socket("NO_STOP") : out == 3 ? nullptr : host.socket("OUTPUT");
    host.link(tree, from, fromSocket, to, toSocket != nullptr ? input(to, toSocket) : host.socket("OTHER"));
  }
  const char* anySocket() {
    const int k = pick(10);
    return k < 6 ? "INPUT" : k < 9 ? "start_frame" : nullptr;
  }

  void buildRandom() {
    const int count = 3 + pick(25);
    for (int i = 0; i < count; ++i) addRandomNode();
    const int links = pick(3 * count);
    for (int i = 0; i < links; ++i) {
      if (chance(3)) {  // a link without one of its nodes
        host.link(tree, chance(50) ? nullptr : nodes[pick(count)], host.socket("OUTPUT"),
                  chance(50) ? nullptr : nodes[pick(count)], nullptr);
        continue;
      }
      link(nodes[pick(count)], nodes[pick(count)], anySocket());
    }
    entry = nodes[pick(count)];
  }

  void buildChains() {
    std::vector<bNode*> lasts;
    const int chains = 2 + pick(4);
    for (int c = 0; c < chains; ++c) {
      bNode* previous = addNode("KOVRA_NodeStart");
      if (!lasts.empty()) link(lasts[pick(static_cast<int>(lasts.size()))], previous, "start_frame");
      const int length = 1 + pick(8);
      for (int k = 0; k < length; ++k) {
        bNode* next = chance(85) ? addNode("KOVRA_NodePSR") : addRandomNode();
        link(previous, next, "INPUT");
        if (chance(20)) link(nodes[pick(static_cast<int>(nodes.size()))], next, "start_frame");
        lasts.push_back(next);
        previous = next;
      }
    }
    if (chance(50)) link(lasts.back(), nodes[0], "start_frame");  // the last chain feeds the first
    entry = nodes[pick(static_cast<int>(nodes.size()))];
  }

  void buildTree() {
    addNode("KOVRA_NodeStart");
    const int count = 5 + pick(40);
    for (int i = 1; i < count; ++i) {
      bNode* parent = nodes[pick(static_cast<int>(nodes.size()))];
      bNode* child = chance(85) ? addNode(chance(50) ? "KOVRA_NodePSR" : "KOVRA_NodeLocation") : addRandomNode();
      link(parent, child, "INPUT");
    }
    for (int i = pick(4); i > 0; --i) link(nodes[pick(count)], nodes[pick(count)], anySocket());
    entry = nodes[pick(count)];
  }

  // `count` merges in a row: 2^count paths, more than the pass may follow from 21 on. The
  // second path of a merge enters it through `second`: through "start_frame" both paths
  // time the merge node alike; through a socket of no meaning (null) the two paths differ
  // in node time, so its frames alternate with the path and depend on where the budget
  // runs out.
  void buildMerges(int count, const char* second) {
    bNode* x = addNode("KOVRA_NodeStart");
    for (int k = 0; k < count; ++k) {
      bNode* a = addNode("KOVRA_NodePSR");
      bNode* b = addNode("KOVRA_NodePSR");
      bNode* y = addNode("KOVRA_NodePSR");
      link(x, a, "INPUT");
      link(x, b, "INPUT");
      link(a, y, "INPUT");
      link(b, y, second);
      x = y;
    }
    entry = x;
  }

  // A start and 6 to 24 key nodes, each linked to the next into "INPUT" and "start_frame"
  // (up to 2^24 paths: the budget runs out above about 2^20), now and then a second chain
  // fed from a node of the first, or a link from a later node into an earlier one's socket.
  void buildFeeding() {
    bNode* previous = addNode("KOVRA_NodeStart");
    const int length = 6 + pick(19);
    for (int k = 0; k < length; ++k) {
      bNode* next = chance(90) ? addNode("KOVRA_NodePSR") : addRandomNode();
      link(previous, next, "INPUT");
      link(previous, next, "start_frame");
      previous = next;
    }
    if (chance(40)) {
      bNode* start = addNode("KOVRA_NodeStart");
      link(nodes[1 + pick(length)], start, "start_frame");
      bNode* key = addNode("KOVRA_NodePSR");
      link(start, key, "INPUT");
      if (chance(50)) link(key, nodes[1 + pick(length)], nullptr);
    }
    if (chance(20)) link(nodes[static_cast<size_t>(length)], nodes[1 + pick(length)], anySocket());
    entry = nodes[pick(static_cast<int>(nodes.size()))];
  }

  // A start and 3 to 9 layers of 1 to 3 nodes, each node linked from 1 to 3 nodes of the
  // layer before into any socket; now and then a link from a layer further up, or one back
  // up (a cycle).
  void buildLayers() {
    std::vector<bNode*> above{addNode("KOVRA_NodeStart")};
    const int layers = 3 + pick(7);
    for (int l = 0; l < layers; ++l) {
      std::vector<bNode*> layer;
      for (int w = 1 + pick(3); w > 0; --w) {
        bNode* n = chance(85) ? addNode("KOVRA_NodePSR") : addRandomNode();
        for (int in = 1 + pick(3); in > 0; --in)
          link(above[static_cast<size_t>(pick(static_cast<int>(above.size())))], n, in == 1 ? "INPUT" : anySocket());
        if (chance(10)) link(nodes[pick(static_cast<int>(nodes.size()))], n, anySocket());
        layer.push_back(n);
      }
      above = layer;
    }
    if (chance(10)) link(above[0], nodes[1 + pick(static_cast<int>(nodes.size()) - 1)], anySocket());
    entry = nodes[pick(static_cast<int>(nodes.size()))];
  }
};

std::string describe(const IDProperty* group) {
  std::string out;
  if (group == nullptr) return "-";
  for (auto* m = static_cast<const IDProperty*>(group->data.group.first); m != nullptr; m = m->next) {
    out += std::string(m->name) + ":" + std::to_string(m->type) + ":" + std::to_string(m->data.val) + ":" +
           std::to_string(m->data.val2) + " ";
  }
  return out;
}

// Everything a pass may have written into the graph.
std::string snapshot(const Graph& g) {
  std::string out;
  for (const bNode* n : g.nodes) {
    out += std::string(n->name) + " [" + n->label + "] " + describe(n->prop) + "\n";
    for (auto* s = static_cast<const bNodeSocket*>(n->inputs.first); s != nullptr; s = s->next) {
      out += std::string("  ") + s->identifier + " " + describe(s->prop);
      if (s->default_value != nullptr)
        out += " value " + std::to_string(static_cast<const bNodeSocketValueInt*>(s->default_value)->value);
      out += "\n";
    }
  }
  return out;
}

// The walk prints record addresses, which differ between the two graphs.
std::string withoutAddresses(const std::string& console) {
  static const std::regex kAddress("(idp从开始第几个节点  )-?[0-9]+");
  return std::regex_replace(console, kAddress, "$1#");
}

class ChainOracle : public ::testing::TestWithParam<Shape> {
 protected:
  test::TemporaryDebugLog debugLog_;
};

void expectSameTiming(Graph& library, Graph& reference, const std::string& what) {
  ConsoleCapture fromLibrary;
  ΔΔUPDATE本链节点时刻(library.tree, library.entry);
  fromLibrary.stop();
  ConsoleCapture fromReference;
  test::reference::updateChainTimes(reference.tree, reference.entry);
  fromReference.stop();
  EXPECT_EQ(fromLibrary.outUtf8(), fromReference.outUtf8()) << what;
  EXPECT_EQ(snapshot(library), snapshot(reference)) << what;
}

void expectSameWalk(Graph& library, Graph& reference, const std::string& what) {
  int32_t got[2] = {-5, 7}, want[2] = {-5, 7};
  test::reference::ChainTables tables;
  tables.nodeTime = chain::chainNodeTime();  // what the tables hold when there is no start
  tables.startTime = chain::chainStartTime();
  tables.loc = chain::chainLoc();
  tables.euler = chain::chainEuler();
  ConsoleCapture fromLibrary;
  ΔΔ计算链节点数与路径点数(library.tree, library.entry, 2, got);
  fromLibrary.stop();
  ConsoleCapture fromReference;
  test::reference::countChainKeys(reference.tree, reference.entry, 2, want, tables);
  fromReference.stop();
  EXPECT_EQ(withoutAddresses(fromLibrary.outUtf8()), withoutAddresses(fromReference.outUtf8())) << what;
  EXPECT_EQ(got[0], want[0]) << what;
  EXPECT_EQ(got[1], want[1]) << what;
  EXPECT_EQ(chain::chainLoc(), tables.loc) << what;
  EXPECT_EQ(chain::chainEuler(), tables.euler) << what;
  EXPECT_EQ(chain::chainNodeTime(), tables.nodeTime) << what;
  EXPECT_EQ(chain::chainStartTime(), tables.startTime) << what;
  EXPECT_EQ(snapshot(library), snapshot(reference)) << what;
}

TEST_P(ChainOracle, TimingAndWalkMatchTheStraightforwardForm) {
  const Shape shape = GetParam();
  const bool manyPaths = shape == Shape::Merges || shape == Shape::Splits;
  const uint32_t seeds = manyPaths ? 1 : shape == Shape::Feeding ? 6 : 150;
  for (uint32_t seed = 0; seed < seeds; ++seed) {
    const std::string what = "seed " + std::to_string(seed);
    Graph library(shape, seed), reference(shape, seed);
    ASSERT_EQ(snapshot(library), snapshot(reference)) << what;
    // Timed twice (the second pass starts from what the first wrote), then walked.
    expectSameTiming(library, reference, what + ", first pass");
    if (!manyPaths) expectSameTiming(library, reference, what + ", second pass");
    expectSameWalk(library, reference, what);
    if (::testing::Test::HasFailure()) return;
  }
}

std::string shapeName(const ::testing::TestParamInfo<Shape>& info) {
  static const char* const kNames[] = {"Random", "Chains", "Tree", "Merges", "Feeding", "Splits", "Layers"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Graphs, ChainOracle,
                         ::testing::Values(Shape::Random, Shape::Chains, Shape::Tree, Shape::Merges, Shape::Feeding,
                                           Shape::Splits, Shape::Layers),
                         shapeName);

}  // namespace

// ---- ΔΔB3Line ---------------------------------------------------------------------------

// Keys of every kind of coordinate the fit may meet: ordinary ones, zeros of both signs,
// repeats, subnormals, huge ones whose sums overflow, a y above 100000; with `nonFinite`
// also NaN and infinities; `planar` keys have only zeros of either sign in z and mostly in
// y (where the signs of the zeros reach the samples).
Vv oracleKeys(std::mt19937& rng, int32_t n, bool nonFinite, bool planar = false) {
  const auto pick = [&rng](int k) { return static_cast<int>(rng() % static_cast<uint32_t>(k)); };
  std::uniform_real_distribution<float> ordinary(-50.0f, 50.0f);
  Vv keys;
  for (int32_t i = 0; i < n; ++i) {
    float c[3];
    for (float& x : c) {
      const int kind = pick(40);
      x = kind == 0   ? 0.0f
          : kind == 1 ? -0.0f
          : kind == 2 ? 1e-41f * static_cast<float>(pick(7) - 3)
          : kind == 3 ? 3.0e38f * (pick(2) == 0 ? 1.0f : -1.0f)
          : kind == 4 ? 250000.0f
          : (kind == 5 && nonFinite) ? (pick(2) == 0 ? std::nanf("") : -INFINITY)
                                      : ordinary(rng);
    }
    if (planar) {
      c[2] = pick(2) == 0 ? 0.0f : -0.0f;
      if (pick(4) != 0) c[1] = pick(2) == 0 ? 0.0f : -0.0f;
    }
    if (pick(10) == 0 && !keys.empty()) keys.push_back(keys.back());
    else if (pick(12) == 0) keys.emplace_back(0.0f, -0.0f, 0.0f);
    else keys.emplace_back(c[0], c[1], c[2]);
  }
  keys.resize(static_cast<size_t>(n), v(0.0f));
  return keys;
}

bool sameBits(const Vv& a, const Vv& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(a[i].data(), b[i].data(), 3 * sizeof(float)) != 0) return false;
  return true;
}

void expectSameFit(int32_t n, int32_t limit, const Vv& keys, const Vi& samples, size_t size, const std::string& what) {
  Vv library(size, v(7.0f)), reference(size, v(7.0f));
  Vv points = keys;
  Vi counts = samples;
  ConsoleCapture fromLibrary;
  ΔΔB3Line(n, limit, &points, &counts, &library);
  fromLibrary.stop();
  ConsoleCapture fromReference;
  test::reference::b3Line(n, limit, keys, samples, reference);
  fromReference.stop();
  EXPECT_EQ(fromLibrary.outUtf8(), fromReference.outUtf8()) << what;
  EXPECT_TRUE(sameBits(library, reference)) << what;
}

TEST(ChainCurveOracle, FitMatchesTheDenseEliminationBitForBit) {
  std::mt19937 rng(17);
  for (int seed = 0; seed < 80; ++seed) {
    const bool nonFinite = seed % 5 == 4;
    const int32_t n = seed < 40 ? 2 + seed : 2 + static_cast<int32_t>(rng() % 150);
    const Vv keys = oracleKeys(rng, n, nonFinite, seed % 3 == 1);
    Vi samples;
    int32_t total = 0;
    for (int32_t s = 0; s + 1 < n; ++s) {
      samples.push_back(static_cast<int32_t>(rng() % 9));
      total += samples.back();
    }
    const int32_t limit = std::max(n + 1, total - static_cast<int32_t>(rng() % 4));
    expectSameFit(n, limit, keys, samples, static_cast<size_t>(std::max(limit, total)),
                  "seed " + std::to_string(seed) + ", " + std::to_string(n) + " keys");
    if (::testing::Test::HasFailure()) return;
  }
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(ChainCurveOracle, LongKeyListsMatch) {
  std::mt19937 rng(5);
  for (const int32_t n : {300, 517}) {
    const Vv keys = oracleKeys(rng, n, false, n == 517);
    const Vi samples(static_cast<size_t>(n - 1), 3);
    expectSameFit(n, 3 * n, keys, samples, static_cast<size_t>(3 * n), std::to_string(n) + " keys");
  }
}

// The control points themselves, zero signs included (samples add them up, so a zero's
// sign shows there only now and then): the elimination on the non-zero coefficients gives
// the full one's bits, and gives up only where sums overflow, for no count of keys.
TEST(ChainCurveOracle, ControlPointsMatchTheDenseEliminationBitForBit) {
  std::mt19937 rng(23);
  const auto finite = [](const std::vector<float>& controls) {
    return std::all_of(controls.begin(), controls.end(), [](float c) { return std::isfinite(c); });
  };
  for (int32_t n = 2; n <= 160; ++n) {
    const Vv keys = oracleKeys(rng, n, false, n % 2 == 0);
    const std::vector<float> sparse = chain::splineControls(keys.data(), static_cast<size_t>(n), false);
    const std::vector<float> dense = test::reference::b3Controls(keys, n);
    if (sparse.empty()) {
      EXPECT_FALSE(finite(dense)) << n << " keys: gave up where the keys' sums stay finite";
      continue;
    }
    EXPECT_TRUE(sameBits(sparse, dense)) << n << " keys";
  }
  for (const int32_t n : {700, 2000, 5003}) {
    Vv keys = oracleKeys(rng, n, false, true);
    for (v& key : keys)  // no sums that overflow: the elimination must not give up
      for (float& c : {std::ref(key.x), std::ref(key.y), std::ref(key.z)}) c = std::fabs(c) > 1e30f ? 1.0f : c;
    const std::vector<float> sparse = chain::splineControls(keys.data(), static_cast<size_t>(n), false);
    ASSERT_FALSE(sparse.empty()) << n << " keys";
    if (n <= 700) {
      EXPECT_TRUE(sameBits(sparse, test::reference::b3Controls(keys, n))) << n << " keys";
    }
  }
}

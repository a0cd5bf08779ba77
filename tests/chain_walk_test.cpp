// Timing and walking node chains: frame properties written by the timing pass, keys and
// spans collected by the walk, and termination on cyclic graphs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "chain/chain_tables.h"
#include "kovra/chain.h"
#include "properties/properties.h"
#include "support/console_capture.h"
#include "support/debug_log.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::ConsoleCapture;
using kovra::test::HostFixture;
using kovra::test::Vec3;

namespace {

IDProperty* member(const IDProperty* group, const std::string& name) { return HostFixture::member(group, name); }

// Sets an existing integer member.
void setInt(const IDProperty* group, const std::string& name, int32_t value) {
  IDProperty* p = member(group, name);
  ASSERT_NE(p, nullptr) << name;
  p->data.val = value;
}

std::string low32(const void* address) {
  return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address))));
}

// One object's key at a node; a member flagged off is left out of the element.
struct KeySpec {
  Vec3 location;
  Vec3 euler;
  bool hasLocation = true;
  bool hasEuler = true;
};

constexpr int32_t kAbsent = -999;

// Node trees built as the add-on's node editor would leave them, the debug log pointed at a
// temporary file.
class ChainTest : public ::testing::Test {
 protected:

  // A node holding the given integer properties (labelled with its name).
  bNode* node(const char* idname, const std::string& name, std::vector<std::pair<const char*, int32_t>> ints) {
    bNode* n = host.node(idname, name, name);
    n->prop = host.group("");
    for (const auto& [key, value] : ints) host.add(n->prop, host.intProperty(key, value));
    return n;
  }
  // A start node with the chain's start frame and a "start_frame" socket holding 0.
  bNode* start(const std::string& name, int32_t nodeTime) {
    bNode* s = node("KOVRA_NodeStart", name, {{"ip节点时间", nodeTime}, {"ip实际帧", 0}});
    host.intValue(host.addInput(s, "start_frame"), 0);
    return s;
  }
  // A key node with every frame property and an "INPUT" socket holding its interface start.
  bNode* key(const std::string& name, int32_t nodeTime, int32_t stopTime, const char* idname = "KOVRA_NodePSR") {
    bNode* k = node(idname, name,
                    {{"ip节点时间", nodeTime}, {"ip停止时间", stopTime}, {"ip实际帧", 0}, {"ip从开始第几个节点", 99}});
    bNodeSocket* input = host.addInput(k, "INPUT");
    input->prop = host.group("");
    host.add(input->prop, host.intProperty("ip接口开始时刻", 0));
    return k;
  }
  bNodeSocket* input(bNode* n, const char* identifier) {
    for (auto* s = static_cast<bNodeSocket*>(n->inputs.first); s != nullptr; s = s->next)
      if (std::strcmp(s->identifier, identifier) == 0) return s;
    return host.addInput(n, identifier);
  }
  // A link from `from`'s output `fromSocket` into `to`'s input `toSocket`.
  bNodeLink* link(bNode* from, bNode* to, const char* fromSocket = "OUTPUT", const char* toSocket = "INPUT") {
    return host.link(tree, from, host.socket(fromSocket), to, input(to, toSocket));
  }
  void setKeys(bNode* n, const std::vector<KeySpec>& keys) {
    IDProperty* record = host.add(n->prop, host.collection("cp物序此节点关键帧记录", static_cast<int32_t>(keys.size())));
    auto* elements = static_cast<IDProperty*>(record->data.pointer);
    for (size_t i = 0; i < keys.size(); ++i) {
      auto addFloats = [this, elements, i](const char* name, const Vec3& value) {
        IDProperty* floats = host.add(&elements[i], host.arrayProperty(name, IDP_FLOAT, 3));
        std::memcpy(floats->data.pointer, value.data(), sizeof value);
      };
      if (keys[i].hasLocation) addFloats("fvp3loc", keys[i].location);
      if (keys[i].hasEuler) addFloats("fvp3euler", keys[i].euler);
    }
  }

  static int32_t intOf(const IDProperty* group, const char* name) {
    const IDProperty* p = member(group, name);
    return p != nullptr ? p->data.val : kAbsent;
  }
  int32_t actual(const bNode* n) const { return intOf(n->prop, "ip实际帧"); }
  int32_t interfaceStart(bNode* n) { return intOf(input(n, "INPUT")->prop, "ip接口开始时刻"); }
  int32_t index(const bNode* n) const { return intOf(n->prop, "ip从开始第几个节点"); }
  int32_t startFrameValue(bNode* n) {
    return static_cast<bNodeSocketValueInt*>(input(n, "start_frame")->default_value)->value;
  }

  // The exports, the console captured into out.
  void time(bNode* n) {
    ConsoleCapture console;
    ΔΔUPDATE本链节点时刻(tree, n);
    out = console.outUtf8();
  }
  void count(bNode* n, int32_t objects, int32_t* result) {
    ConsoleCapture console;
    ΔΔ计算链节点数与路径点数(tree, n, objects, result);
    out = console.outUtf8();
  }

  HostFixture host;
  bNodeTree* tree = host.nodeTree();
  test::TemporaryDebugLog debugLog_;
  std::string out;
};

// ---- timing -----------------------------------------------------------------------------

TEST_F(ChainTest, TimingRunsFromTheStartFrameThroughEachKeyNode) {
  struct Case {
    const char* leaving;  // output socket of the first key node
    int32_t secondStart, secondActual;
  };
  // Start at frame 1; the first key node moves 10 frames and holds 5 (ends at 16); the next
  // starts when it ends, or when its move ends if the link leaves from "NO_STOP".
  for (const Case& c : {Case{"OUTPUT", 16, 20}, Case{"NO_STOP", 11, 15}}) {
    SCOPED_TRACE(c.leaving);
    tree = host.nodeTree();
    bNode* s = start("Start", 1);
    bNode* a = key("A", 10, 5);
    bNode* b = key("B", 4, 0, "KOVRA_NodeLocation");
    link(s, a);
    link(a, b, c.leaving);
    for (bNode* from : {b, s}) {  // any node of the chain, the start itself included
      time(from);
      EXPECT_EQ(actual(s), 1) << "an unlinked start_frame: the actual frame is the node time";
      EXPECT_EQ(interfaceStart(a), 1);
      EXPECT_EQ(actual(a), 16);
      EXPECT_EQ(interfaceStart(b), c.secondStart);
      EXPECT_EQ(actual(b), c.secondActual);
      EXPECT_EQ(out, "") << "every property exists: nothing to report";
    }
  }
}

TEST_F(ChainTest, StartFrameFedByAnotherChainTakesTheLaterFrame) {
  struct Case {
    int32_t feederActual;
    const char* leaving;
    int32_t expectedStart;
  };
  // B follows the start at frame 1 and has its start_frame fed by A1 of another chain
  // (actual frame 16, stop time 5).
  for (const Case& c : {Case{16, "OUTPUT", 16}, Case{16, "NO_STOP", 11}, Case{0, "OUTPUT", 1}}) {
    SCOPED_TRACE(std::to_string(c.feederActual) + c.leaving);
    tree = host.nodeTree();
    bNode* other = key("A1", 10, 5);
    setInt(other->prop, "ip实际帧", c.feederActual);
    bNode* s = start("Start", 1);
    bNode* b = key("B", 2, 3);
    host.intValue(input(b, "start_frame"), 0);
    link(s, b);
    link(other, b, c.leaving, "start_frame");
    time(s);
    EXPECT_EQ(startFrameValue(b), c.expectedStart);
    EXPECT_EQ(interfaceStart(b), c.expectedStart);
    EXPECT_EQ(actual(b), c.expectedStart + 2 + 3);
    EXPECT_EQ(actual(other), c.feederActual) << "upstream of the start: not retimed";
  }
}

TEST_F(ChainTest, StartNodeFedByKeyNodeRetimesItsOwnChain) {
  // Chain 1: S1 -> A1 (10 frames, holds 5: ends at 16). A1 feeds chain 2's start from
  // "NO_STOP": S2 starts at 11 and its key node B (3 frames) ends at 14.
  bNode* s1 = start("S1", 1);
  bNode* a1 = key("A1", 10, 5);
  bNode* s2 = start("S2", 0);
  bNode* b = key("B", 3, 0);
  link(s1, a1);
  link(a1, s2, "NO_STOP", "start_frame");
  link(s2, b);
  time(s1);
  EXPECT_EQ(startFrameValue(s2), 11);
  EXPECT_EQ(intOf(s2->prop, "ip节点时间"), 11) << "a start node's node time is its frame";
  EXPECT_EQ(actual(s2), 11);
  EXPECT_EQ(interfaceStart(b), 11);
  EXPECT_EQ(actual(b), 14);

  // Timing chain 2 alone takes S2's frame from A1 as it now stands.
  setInt(a1->prop, "ip实际帧", 30);
  time(b);
  EXPECT_EQ(startFrameValue(s2), 25);
  EXPECT_EQ(actual(s2), 25);
  EXPECT_EQ(actual(b), 28);
}

TEST_F(ChainTest, OutputGroupFeedKeepsTheStartFrame) {
  bNode* group = node("KOVRA_NodeOutPutGroup", "Group", {{"ip实际帧", 50}});
  bNode* s = start("Start", 1);
  setInt(s->prop, "ip实际帧", 7);
  bNode* a = key("A", 10, 0);
  bNode* b = key("B", 2, 0);
  host.intValue(input(b, "start_frame"), 42);
  setInt(input(b, "INPUT")->prop, "ip接口开始时刻", -5);
  link(group, s, "OUTPUT", "start_frame");
  link(s, a);
  link(a, b);
  link(group, b, "OUTPUT", "start_frame");
  time(a);
  EXPECT_EQ(actual(s), 7) << "the start keeps its actual frame";
  EXPECT_EQ(startFrameValue(s), 0);
  EXPECT_EQ(interfaceStart(a), 7);
  EXPECT_EQ(actual(a), 17);
  EXPECT_EQ(startFrameValue(b), 42);
  EXPECT_EQ(interfaceStart(b), -5) << "not rewritten";
  EXPECT_EQ(actual(b), 44) << "from the socket's frame";
  EXPECT_EQ(actual(group), 50);
}

TEST_F(ChainTest, TimingCreatesMissingPropertiesTheActualFrameIncluded) {
  bNode* s = start("Start", 1);
  bNode* bare = host.node("KOVRA_NodePSR", "Bare", "old");
  host.addInput(bare, "INPUT");
  bNode* b = key("B", 4, 0);
  link(s, bare);
  link(bare, b);
  time(s);
  // The bare node gets a node time (0), an interface start and its actual frame; its stop
  // time is only looked up.
  ASSERT_NE(bare->prop, nullptr);
  EXPECT_EQ(intOf(bare->prop, "ip节点时间"), 0);
  EXPECT_EQ(actual(bare), 1);
  EXPECT_EQ(member(bare->prop, "ip停止时间"), nullptr);
  EXPECT_EQ(interfaceStart(bare), 1);
  EXPECT_EQ(interfaceStart(b), 1);
  EXPECT_EQ(actual(b), 5);
  EXPECT_STREQ(bare->label, "Bare");
  EXPECT_EQ(out,
            "idpω是 NULL   0 n->label= old  \n要找的字=ip节点时间\n+++ idpΩ is NULL ->data.val=  0ip节点时间\n"
            "idpω是 NULL   0 n->label= Bare  \n要找的字=ip接口开始时刻\n"
            "+++ idpΩ is NULL ->data.val=  0ip接口开始时刻\n"
            "idpω是 NULL   0 n->label= Bare  \n要找的字=ip实际帧\n+++IDP_AddToGroup  =0ip实际帧\n");
}

TEST_F(ChainTest, OnePassTimesAChainFedByNodesWithoutActualFrames) {
  // Chain 1: S1 -> A -> B, whose key nodes have no "ip实际帧" yet; B feeds chain 2's start
  // and C's "start_frame". The frames after one pass are those after two.
  struct Snapshot {
    int32_t s2Start, s2Actual, cActual, cStart, aActual, bActual;
    bool operator==(const Snapshot& o) const {
      return s2Start == o.s2Start && s2Actual == o.s2Actual && cActual == o.cActual && cStart == o.cStart &&
             aActual == o.aActual && bActual == o.bActual;
    }
  };
  bNode* s1 = start("S1", 3);
  bNode* a = node("KOVRA_NodePSR", "A", {{"ip节点时间", 10}, {"ip停止时间", 2}});
  bNode* b = node("KOVRA_NodeLocation", "B", {{"ip节点时间", 4}});
  bNode* s2 = start("S2", 0);
  bNode* c = key("C", 6, 1);
  host.intValue(input(c, "start_frame"), 0);
  link(s1, a);
  link(a, b);
  link(b, s2, "OUTPUT", "start_frame");
  link(s2, c);
  link(b, c, "NO_STOP", "start_frame");
  auto snapshot = [this, s2, c, a, b]() {
    return Snapshot{startFrameValue(s2), actual(s2), actual(c), startFrameValue(c), actual(a), actual(b)};
  };
  // The user times chain 1, then chain 2 (which takes its start from B).
  time(s1);
  time(c);
  const Snapshot once = snapshot();
  EXPECT_EQ(once.aActual, 15);  // 3 + 10 + 2
  EXPECT_EQ(once.bActual, 19);
  EXPECT_EQ(once.s2Start, 19);
  EXPECT_EQ(once.s2Actual, 19);
  EXPECT_EQ(once.cStart, 19) << "the later of S2's frame and B's less its (absent) stop time";
  EXPECT_EQ(once.cActual, 26);
  time(s1);
  time(c);
  EXPECT_TRUE(snapshot() == once) << "pressing the buttons again changes nothing";
}

TEST_F(ChainTest, NoStartNodeUpstreamIsReported) {
  bNode* loose = key("Loose", 1, 0);  // "INPUT" unlinked
  bNode* a = key("A", 1, 0);
  bNode* b = key("B", 1, 0);
  link(a, b);
  link(b, a);  // a cycle without a start
  bNode* noInput = node("KOVRA_NodePSR", "NoInput", {});
  for (bNode* n : {loose, a, b, noInput, static_cast<bNode*>(nullptr)}) {
    time(n);
    EXPECT_EQ(out, " 找不到开始节点    \n");
  }
  EXPECT_EQ(actual(a), 0);
  EXPECT_EQ(actual(b), 0);
}

TEST_F(ChainTest, TimingCutsCyclesAtTheClosingLink) {
  // S -> A -> B -> C, C feeds A's start_frame and B links to itself: each node is timed as
  // if the links closing a cycle were not there.
  bNode* s = start("Start", 1);
  bNode* a = key("A", 10, 5);
  bNode* b = key("B", 2, 0);
  bNode* c = key("C", 3, 1);
  host.intValue(input(a, "start_frame"), 0);
  link(s, a);
  link(a, b);
  link(b, c);
  link(c, a, "OUTPUT", "start_frame");
  link(b, b, "OUTPUT", "other");
  time(b);
  EXPECT_EQ(startFrameValue(a), 1) << "max(C's frame before the pass (0), 1)";
  EXPECT_EQ(actual(a), 16);
  EXPECT_EQ(interfaceStart(b), 16);
  EXPECT_EQ(actual(b), 18);
  EXPECT_EQ(interfaceStart(c), 18);
  EXPECT_EQ(actual(c), 22);
}

TEST_F(ChainTest, LoopOfTwoChainsEnds) {
  // Each chain's last key node starts the other chain.
  bNode* s1 = start("S1", 1);
  bNode* a1 = key("A1", 5, 0);
  bNode* s2 = start("S2", 0);
  bNode* a2 = key("A2", 7, 0);
  link(s1, a1);
  link(a1, s2, "OUTPUT", "start_frame");
  link(s2, a2);
  link(a2, s1, "OUTPUT", "start_frame");
  time(a1);
  // S1 starts after A2's stored end (0); the pass then runs S1 -> A1 -> S2 -> A2 and stops
  // at the link back into S1.
  EXPECT_EQ(actual(s1), 0);
  EXPECT_EQ(actual(a1), 5);
  EXPECT_EQ(actual(s2), 5);
  EXPECT_EQ(actual(a2), 12);
  time(a1);  // the next pass starts from where the loop ended
  EXPECT_EQ(actual(s1), 12);
  EXPECT_EQ(actual(a2), 24);
}

TEST_F(ChainTest, ManyMergesInARowAreTimedExactly) {
  // Twelve merges in series: X feeds A (1 frame) and B (5 frames); A feeds Y's "INPUT" and B
  // its "start_frame", so Y starts at the later of the two and ends 6 frames after X. Every
  // path is timed and the last timing stays, 2^12 paths in all.
  bNode* x = start("Start", 1);
  std::vector<bNode*> merges;
  for (int k = 0; k < 12; ++k) {
    const std::string n = std::to_string(k);
    bNode* a = key("A" + n, 1, 0);
    bNode* b = key("B" + n, 5, 0);
    bNode* y = key("Y" + n, 1, 0);
    host.intValue(input(y, "start_frame"), 0);
    link(x, a);
    link(x, b);
    link(a, y);
    link(b, y, "OUTPUT", "start_frame");
    merges.push_back(y);
    x = y;
  }
  time(merges[0]);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(actual(merges[k]), 1 + 6 * (k + 1)) << "Y" << k;
}

TEST_F(ChainTest, DenselyLinkedTreeIsTimedInBoundedWork) {
  // Every key node linked to every other: the paths through the graph number in the
  // billions, the pass follows a bounded number of them.
  bNode* s = start("Start", 1);
  std::vector<bNode*> keys;
  for (int i = 0; i < 14; ++i) keys.push_back(key("K" + std::to_string(i), 1, 0));
  link(s, keys[0]);
  for (bNode* from : keys)
    for (bNode* to : keys)
      if (from != to) link(from, to, "OUTPUT", "X");
  time(s);
  for (bNode* k : keys) EXPECT_GT(actual(k), 1) << k->name;
}

// ---- walk -------------------------------------------------------------------------------

TEST_F(ChainTest, WalkCollectsKeysSpansAndIndices) {
  // S -> A (PSR, 10 frames) -> B (Location, 5 frames, no key record) -> C (Scale: not a key node).
  bNode* s = start("Start", 1);
  bNode* a = key("A", 10, 2);
  bNode* b = key("B", 5, 0, "KOVRA_NodeLocation");
  bNode* c = key("C", 7, 0, "KOVRA_NodeScale");
  setKeys(s, {{{1, 2, 3}, {0.5f, 0, 0}}, {{4, 5, 6}, {0, 0.25f, 0}}});
  setKeys(a, {{{10, 20, 30}, {1, 2, 3}}, {{40, 50, 60}, {4, 5, 6}}});
  link(s, a);
  link(a, b);
  link(b, c);
  int32_t result[2] = {-1, 100};
  count(c, 2, result);

  EXPECT_EQ(result[0], 2) << "the start's key and A's";
  EXPECT_EQ(result[1], 115) << "added to: 100 + 10 + 5";
  ASSERT_EQ(chain::chainLoc().size(), 2u);
  ASSERT_EQ(chain::chainEuler().size(), 2u);
  EXPECT_EQ(chain::chainLoc()[0], (Vv{v(1, 2, 3), v(10, 20, 30)}));
  EXPECT_EQ(chain::chainLoc()[1], (Vv{v(4, 5, 6), v(40, 50, 60)}));
  EXPECT_EQ(chain::chainEuler()[0], (Vv{v(0.5f, 0, 0), v(1, 2, 3)}));
  EXPECT_EQ(chain::chainEuler()[1], (Vv{v(0, 0.25f, 0), v(4, 5, 6)}));
  EXPECT_EQ(chain::chainNodeTime(), (Vi{10, 5}));
  EXPECT_EQ(chain::chainStartTime(), (Vi{1, 11}));
  EXPECT_EQ(index(a), 0);
  EXPECT_EQ(index(b), 1);
  EXPECT_EQ(index(c), 1) << "the index of the last key node before it";
  auto indexLine = [](const bNode* n) {
    return " idp从开始第几个节点  " + low32(member(n->prop, "ip从开始第几个节点")) + "  \n";
  };
  EXPECT_EQ(out, "第一个rot =   0.500000    0.000000   0.000000    \n"
                 "第一个rot =   0.000000    0.250000   0.000000    \n" +
                     indexLine(a) + "iξ时刻nowι_   11   从开始第几个loc= 0   A\n" + indexLine(b) +
                     "iξ时刻nowι_   16   从开始第几个loc= 1   B\n" + indexLine(c) + "不是类型    \n");
}

TEST_F(ChainTest, WalkFollowsBranchesInLinkOrder) {
  // S -> A -> B, then A -> C: indices run on across the branches.
  bNode* s = start("Start", 1);
  bNode* a = key("A", 3, 0);
  bNode* b = key("B", 4, 0, "KOVRA_NodeRotate");
  bNode* c = key("C", 5, 0, "KOVRA_NodeLocation");
  setKeys(s, {{{0, 0, 0}, {0, 0, 0}}});
  for (bNode* k : {a, b, c}) setKeys(k, {{{static_cast<float>(k->name[0]), 0, 0}, {0, 0, 0}}});
  link(s, a);
  link(a, b);
  link(a, c);
  int32_t result[2] = {0, 0};
  count(s, 1, result);
  EXPECT_EQ(result[0], 4);
  EXPECT_EQ(result[1], 12);
  EXPECT_EQ(chain::chainLoc()[0], (Vv{v(0, 0, 0), v('A', 0, 0), v('B', 0, 0), v('C', 0, 0)}));
  EXPECT_EQ(chain::chainStartTime(), (Vi{1, 4, 8}));
  EXPECT_EQ(index(a), 0);
  EXPECT_EQ(index(b), 1);
  EXPECT_EQ(index(c), 2);
}

TEST_F(ChainTest, MissingKeysAreLeftOutPerObject) {
  // Object 0: the start has no fvp3euler, so it has no start key; object 1: A's element
  // lacks fvp3loc; object 2: past A's record (2 elements) and the start's.
  bNode* s = start("Start", 1);
  bNode* a = key("A", 6, 0);
  bNode* b = key("B", 2, 0);
  KeySpec noEuler{{1, 1, 1}, {0, 0, 0}};
  noEuler.hasEuler = false;
  KeySpec noLocation{{2, 2, 2}, {0, 0, 0}};
  noLocation.hasLocation = false;
  setKeys(s, {noEuler, {{3, 3, 3}, {0, 0, 0}}});
  setKeys(a, {{{4, 4, 4}, {5, 5, 5}}, noLocation});
  setKeys(b, {{{6, 6, 6}, {7, 7, 7}}, {{8, 8, 8}, {9, 9, 9}}, {{1, 0, 0}, {0, 0, 1}}});
  link(s, a);
  link(a, b);
  int32_t result[2] = {0, 0};
  count(s, 3, result);
  EXPECT_EQ(chain::chainLoc()[0], (Vv{v(4, 4, 4), v(6, 6, 6)}));
  EXPECT_EQ(chain::chainEuler()[0], (Vv{v(5, 5, 5), v(7, 7, 7)}));
  EXPECT_EQ(chain::chainLoc()[1], (Vv{v(3, 3, 3), v(8, 8, 8)}));
  EXPECT_EQ(chain::chainEuler()[1], (Vv{v(0, 0, 0), v(9, 9, 9)}));
  EXPECT_EQ(chain::chainLoc()[2], (Vv{v(1, 0, 0)}));
  EXPECT_EQ(chain::chainEuler()[2], (Vv{v(0, 0, 1)}));
  EXPECT_EQ(result[0], 2);
  EXPECT_EQ(chain::chainNodeTime(), (Vi{6, 2})) << "spans are kept without keys";
  // Object 2 has no start element: both lookups report a null group.
  EXPECT_EQ(out.substr(0, out.find(" idp从")),
            "开始节点 没有 fvp3loc 属性  \n第一个rot =   0.000000    0.000000   0.000000    \n"
            "  idp==NULL 0  \n  idp==NULL 0  \n开始节点 没有 fvp3loc 属性  \n");
}

TEST_F(ChainTest, FloatMembersMustHoldThreeFloats) {
  bNode* s = start("Start", 1);
  setKeys(s, {{{1, 2, 3}, {0, 0, 0}}, {{1, 2, 3}, {0, 0, 0}}});
  auto* elements = static_cast<IDProperty*>(member(s->prop, "cp物序此节点关键帧记录")->data.pointer);
  member(&elements[0], "fvp3loc")->len = 2;
  member(&elements[1], "fvp3euler")->subtype = IDP_DOUBLE;
  int32_t result[2] = {0, 0};
  count(s, 2, result);
  EXPECT_TRUE(chain::chainLoc()[0].empty());
  EXPECT_TRUE(chain::chainLoc()[1].empty());
  EXPECT_EQ(out, "开始节点 没有 fvp3loc 属性  \n开始节点 没有 fvp3loc 属性  \n");
  // The buffer holds three floats: the host frees it as what it is.
  member(&elements[1], "fvp3euler")->subtype = IDP_FLOAT;
}

TEST_F(ChainTest, WalkEdgeCounts) {
  bNode* s = start("Start", 1);
  bNode* a = key("A", 3, 0);
  bNode* b = key("B", 4, 0);
  link(s, a);
  link(a, b);

  // No objects: the walk still numbers the nodes and sums the times.
  int32_t result[2] = {-1, 1};
  count(s, 0, result);
  EXPECT_EQ(result[0], 0);
  EXPECT_EQ(result[1], 8);
  EXPECT_TRUE(chain::chainLoc().empty());
  EXPECT_EQ(chain::chainNodeTime(), (Vi{3, 4}));
  EXPECT_EQ(index(b), 1);

  // A non-key node right after the start: index -1, nothing walked, out[1] kept.
  tree = host.nodeTree();
  bNode* s2 = start("S2", 1);
  bNode* scale = key("Scale", 9, 0, "KOVRA_NodeScale");
  link(s2, scale);
  result[1] = 33;
  count(scale, 1, result);
  EXPECT_EQ(index(scale), -1);
  EXPECT_EQ(result[0], 0) << "the start has no key record";
  EXPECT_EQ(result[1], 33);
  EXPECT_TRUE(chain::chainNodeTime().empty());
}

TEST_F(ChainTest, CountWithoutStartLeavesEverything) {
  bNode* s = start("Start", 1);
  bNode* a = key("A", 3, 0);
  link(s, a);
  int32_t result[2] = {0, 0};
  count(s, 1, result);
  ASSERT_EQ(chain::chainNodeTime(), (Vi{3}));

  bNode* loose = key("Loose", 1, 0);
  int32_t untouched[2] = {-7, -8};
  for (bNode* n : {loose, static_cast<bNode*>(nullptr)}) {
    count(n, 1, untouched);
    EXPECT_EQ(untouched[0], -7);
    EXPECT_EQ(untouched[1], -8);
    EXPECT_EQ(out, "");
    EXPECT_EQ(chain::chainNodeTime(), (Vi{3})) << "the last chain's tables stay";
    EXPECT_EQ(chain::chainLoc().size(), 1u);
  }
}

TEST_F(ChainTest, WalkVisitsEachKeyNodeOnceOnACycle) {
  // S -> A -> B -> A (a second link into A's INPUT), B -> B.
  bNode* s = start("Start", 1);
  bNode* a = key("A", 3, 0);
  bNode* b = key("B", 4, 0);
  setKeys(s, {{{0, 0, 0}, {0, 0, 0}}});
  setKeys(a, {{{1, 0, 0}, {0, 0, 0}}});
  setKeys(b, {{{2, 0, 0}, {0, 0, 0}}});
  link(s, a);
  link(a, b);
  link(b, a);
  link(b, b);
  int32_t result[2] = {0, 0};
  count(s, 1, result);
  EXPECT_EQ(result[0], 3);
  EXPECT_EQ(result[1], 7);
  EXPECT_EQ(chain::chainLoc()[0], (Vv{v(0, 0, 0), v(1, 0, 0), v(2, 0, 0)}));
  EXPECT_EQ(index(a), 0);
  EXPECT_EQ(index(b), 1);

  // From A or B the upstream search runs into the cycle: no start, nothing changes.
  int32_t untouched[2] = {5, 5};
  count(b, 1, untouched);
  EXPECT_EQ(untouched[0], 5);
  time(a);
  EXPECT_EQ(out, " 找不到开始节点    \n");
}

}  // namespace

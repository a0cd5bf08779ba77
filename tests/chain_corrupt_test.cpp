// Node graphs, screens and hierarchies as a damaged file or another add-on may leave them,
// one kind of damage per table: every chain export that reads that kind of record ends,
// reads and writes only inside the records, and takes the missing path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "chain/chain_tables.h"
#include "kovra/chain.h"
#include "kovra/hierarchy.h"
#include "support/allocation_failure.h"
#include "support/console_capture.h"
#include "support/debug_log.h"
#include "support/host_fixture.h"

using namespace kovra;
using kovra::test::ConsoleCapture;
using kovra::test::FailAllocationsFrom;
using kovra::test::HostFixture;

namespace {

IDProperty* member(const IDProperty* group, const std::string& name) { return HostFixture::member(group, name); }

// What intOf gives for a missing property or one that is not an integer. No expected frame or
// index in these tests equals it, so such a property fails the comparison instead of being
// dereferenced.
constexpr int32_t kAbsent = -999;

// The value bits of a float or double property.
float asFloat(const IDProperty* p) {
  float f;
  std::memcpy(&f, &p->data.val, sizeof f);
  return f;
}
double asDouble(const IDProperty* p) {
  // Copies eight bytes starting at `val`, so it reads past the 32-bit field itself. Call it only
  // on a property whose type is IDP_DOUBLE; the tests check the type first or know it from the
  // setup.
  double d;
  std::memcpy(&d, &p->data.val, sizeof d);
  return d;
}

int32_t intOf(const IDProperty* group, const char* name) {
  const IDProperty* p = member(group, name);
  return p != nullptr && p->type == IDP_INT ? p->data.val : kAbsent;
}

// S -> A -> B, every frame property in place: A moves 10 frames and holds 2, B moves 4.
// After a pass S ends at 1, A at 13 and B at 17 (B's interface start 13).
struct Chain {
  // Declared first because the initializer of `tree` and the constructor body build their records
  // through it, and members are initialized in declaration order.
  HostFixture host;
  bNodeTree* tree = host.nodeTree();
  bNode* s;
  bNode* a;
  bNode* b;
  bNodeLink* sa;
  bNodeLink* ab;

  // The frames follow from these numbers: S has node time 1, A ends at 1 + 10 + 2 = 13, and B at
  // 13 + 4 + 0 = 17. Changing any of them means changing expectTimed, expectWalked and the literal
  // frames in the cases below.
  Chain() {
    s = node("KOVRA_NodeStart", "S", 1, 0);
    host.intValue(host.addInput(s, "start_frame"), 0);
    a = node("KOVRA_NodePSR", "A", 10, 2);
    b = node("KOVRA_NodeLocation", "B", 4, 0);
    sa = link(s, a);
    ab = link(a, b);
  }
  // Builds a node with its four frame properties. The actual frame starts at 0 and the index at
  // 99, values the passes do not give on the well-formed chain, so a pass that skipped a node
  // shows up in the checks. Nodes other than the start also get an INPUT socket with an interface
  // start.
  bNode* node(const char* idname, const char* name, int32_t nodeTime, int32_t stop) {
    bNode* n = host.node(idname, name, name);
    n->prop = host.group("");
    host.add(n->prop, host.intProperty("ip节点时间", nodeTime));
    host.add(n->prop, host.intProperty("ip停止时间", stop));
    host.add(n->prop, host.intProperty("ip实际帧", 0));
    host.add(n->prop, host.intProperty("ip从开始第几个节点", 99));
    if (std::strcmp(idname, "KOVRA_NodeStart") != 0) {
      bNodeSocket* input = host.addInput(n, "INPUT");
      input->prop = host.group("");
      host.add(input->prop, host.intProperty("ip接口开始时刻", 0));
    }
    return n;
  }
  // The first input socket: INPUT on ordinary nodes, but start_frame on S, which has no INPUT.
  // Inputs added later come after it, so it keeps naming the same socket.
  bNodeSocket* input(bNode* n) { return static_cast<bNodeSocket*>(n->inputs.first); }
  bNodeLink* link(bNode* from, bNode* to) { return host.link(tree, from, host.socket("OUTPUT"), to, input(to)); }

  int32_t actual(const bNode* n) const { return intOf(n->prop, "ip实际帧"); }
  int32_t interfaceStart(bNode* n) { return intOf(input(n)->prop, "ip接口开始时刻"); }
  int32_t index(const bNode* n) const { return intOf(n->prop, "ip从开始第几个节点"); }

  void time(bNode* from) {
    ConsoleCapture quiet;
    ΔΔUPDATE本链节点时刻(tree, from);
  }
  // Runs the walk with its console output captured and returns that text, so a case can check the
  // messages as well as `out`. `objects` sets how large the walk's tables get, which the
  // out-of-memory test relies on.
  std::string count(bNode* from, int32_t* out, int32_t objects = 1) {
    ConsoleCapture console;
    ΔΔ计算链节点数与路径点数(tree, from, objects, out);
    return console.outUtf8();
  }
  // The timing and the walk of the well-formed chain.
  void expectTimed() {
    EXPECT_EQ(actual(s), 1);
    EXPECT_EQ(actual(a), 13);
    EXPECT_EQ(interfaceStart(b), 13);
    EXPECT_EQ(actual(b), 17);
  }
  // The total is 10 + 4 = 14: S's node time and A's hold of 2 frames do not count. Indexes start
  // at 0 with the first node after S. The node times are read from a table outside the Chain, so
  // they are those of the latest walk, and this must be called before another one.
  void expectWalked(const int32_t* out) {
    EXPECT_EQ(out[1], 14);
    EXPECT_EQ(index(a), 0);
    EXPECT_EQ(index(b), 1);
    EXPECT_EQ(chain::chainNodeTime(), (Vi{10, 4}));
  }
};

class ChainCorrupt : public ::testing::Test {
 protected:
  test::TemporaryDebugLog debugLog_;
};

struct Case {
  const char* what;
  std::function<void(Chain&)> spoil;
  // Calls the export itself and then judges the result; runCases runs nothing between `spoil` and
  // this.
  std::function<void(Chain&)> check;  // after the export ran
};

// Each case gets a fresh Chain, so damage from one cannot reach the next, and the trace names the
// failing case.
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chain chain;
    c.spoil(chain);
    c.check(chain);
  }
}

// ---- looping lists ----------------------------------------------------------------------

TEST_F(ChainCorrupt, LoopingListsEndEveryWalk) {
  // The list becomes sa, ab, sa and so on without a null end; a walk that stops only at null would
  // hang the test rather than fail it.
  const auto linksLoop = [](Chain& c) { c.ab->next = c.sa; };
  const auto socketsLoop = [](Chain& c) {
    bNodeSocket* other = c.host.addInput(c.b, "OTHER");
    other->next = c.input(c.b);
  };
  runCases({
      {"ΔΔUPDATE本链节点时刻: the tree's links loop", linksLoop,
       [](Chain& c) {
         // Starting from B makes the pass search upstream to S before it times the chain
         // downstream, so both directions meet the loop.
         c.time(c.b);
         c.expectTimed();
       }},
      {"ΔΔUPDATE本链节点时刻: a node's sockets loop", socketsLoop,
       [](Chain& c) {
         c.time(c.b);
         c.expectTimed();
       }},
      {"ΔΔ计算链节点数与路径点数: the tree's links loop", linksLoop,
       [](Chain& c) {
         int32_t out[2] = {0, 0};
         c.count(c.b, out);
         c.expectWalked(out);
       }},
      {"ΔΔ计算链节点数与路径点数: a node's sockets loop", socketsLoop,
       [](Chain& c) {
         int32_t out[2] = {0, 0};
         c.count(c.b, out);
         c.expectWalked(out);
       }},
  });

  // ΔΔ节点渐变色 switching off walks the screen's areas and each node editor's regions.
  struct ScreenCase {
    const char* what;
    bool loopAreas;
  };
  for (const ScreenCase& c : {ScreenCase{"areas loop", true}, ScreenCase{"regions loop", false}}) {
    SCOPED_TRACE(c.what);
    HostFixture host;
    bScreen* screen = host.screen();
    ScrArea* first = host.addArea(screen, 1);
    ScrArea* editor = host.addArea(screen, SPACE_NODE);
    ARegion* header = host.addRegion(editor, 1);
    ARegion* tools = host.addRegion(editor, 2);
    // Each variant loops one list only. In the first, the editor stops being a node editor, so
    // nothing is refreshed and do_refresh stays 0; in the second, the area list is sound and the
    // region walk must end without finding a main region.
    if (c.loopAreas) {
      editor->spacetype = 1;
      editor->next = first;
    } else {
      tools->next = header;
    }
    bNode* node = host.node("KOVRA_NodePSR", "N");
    node->flag = NODE_CUSTOM_COLOR;
    char toggle = 0;
    ΔΔ节点渐变色(screen, node, 1, 30, 1, &toggle);
    EXPECT_EQ(node->flag, 0);
    EXPECT_EQ(editor->do_refresh, c.loopAreas ? 0 : 1) << "a node editor without a main region is refreshed";
  }
}

// ---- null sub-records -------------------------------------------------------------------

TEST_F(ChainCorrupt, NullSubRecordsAreSkippedOrMissing) {
  const auto timed = [](Chain& c) {
    c.time(c.b);
    c.expectTimed();
  };
  const auto walked = [](Chain& c) {
    int32_t out[2] = {0, 0};
    c.count(c.b, out);
    c.expectWalked(out);
  };
  // An extra link from A with one field null, ahead of the link to B.
  const auto extraLink = [](const char* field) {
    // X hangs off A beside B with node time 3. The fixture adds the new link to the tree itself,
    // so the list is re-threaded by hand to l, sa, ab and ended at ab. The field is cleared last,
    // once the list is in order. expectTimed looks at S, A and B only, so X's own frames go
    // unchecked.
    return [field](Chain& c) {
      bNode* other = c.node("KOVRA_NodePSR", "X", 3, 0);
      bNodeLink* l = c.host.link(c.tree, c.a, c.host.socket("OUTPUT"), other, c.input(other));
      c.tree->links.first = l;  // first in the list, so it is followed before A -> B
      l->next = c.sa;
      c.sa->prev = l;
      c.tree->links.last = c.ab;
      c.ab->next = nullptr;
      if (std::strcmp(field, "fromnode") == 0) l->fromnode = nullptr;
      if (std::strcmp(field, "tonode") == 0) l->tonode = nullptr;
      if (std::strcmp(field, "fromsock") == 0) l->fromsock = nullptr;
      if (std::strcmp(field, "tosock") == 0) l->tosock = nullptr;
    };
  };
  // Links without a node at either end are skipped; one without its source socket leaves
  // from no "NO_STOP" (the walk follows it into X); one without its target socket enters no
  // "INPUT" (the timing pass follows it all the same).
  const auto walkedThroughX = [](Chain& c) {
    // X's link comes first in the list, so X is visited between A and B: 10 + 3 + 4 = 17 instead
    // of 14.
    int32_t out[2] = {0, 0};
    c.count(c.b, out);
    EXPECT_EQ(out[1], 17);
    EXPECT_EQ(chain::chainNodeTime(), (Vi{10, 3, 4}));
  };
  for (const char* field : {"fromnode", "tonode", "fromsock", "tosock"}) {
    SCOPED_TRACE(field);
    runCases({
        {"ΔΔUPDATE本链节点时刻: a link without one field", extraLink(field), timed},
        {"ΔΔ计算链节点数与路径点数: a link without one field", extraLink(field),
         std::strcmp(field, "fromsock") == 0 ? std::function<void(Chain&)>(walkedThroughX) : walked},
    });
  }

  runCases({
      {"ΔΔUPDATE本链节点时刻: the link into INPUT has no source node",
       [](Chain& c) { c.ab->fromnode = nullptr; },
       [](Chain& c) {
         ConsoleCapture console;
         ΔΔUPDATE本链节点时刻(c.tree, c.b);
         EXPECT_EQ(console.outUtf8(), " 找不到开始节点    \n");
       }},
      {"ΔΔ计算链节点数与路径点数: the link into INPUT has no source node",
       [](Chain& c) { c.ab->fromnode = nullptr; },
       [](Chain& c) {
         // The odd starting values show whether `out` was written: with no way back to a start
         // node the walk must print nothing and leave out[1] at -2.
         int32_t out[2] = {-1, -2};
         EXPECT_EQ(c.count(c.b, out), "");
         EXPECT_EQ(out[1], -2);
       }},
      {"ΔΔUPDATE本链节点时刻: start_frame linked from no node counts as unlinked",
       [](Chain& c) {
         // With its source node in place this link would feed S from the end of its own chain.
         // Without one, S must start as if nothing were connected, giving the usual frames.
         bNodeLink* l = c.host.link(c.tree, c.b, c.host.socket("OUTPUT"), c.s, c.input(c.s));
         l->fromnode = nullptr;
       },
       timed},
      {"ΔΔUPDATE本链节点时刻: start_frame without a value record",
       [](Chain& c) {
         bNodeSocket* feed = c.host.addInput(c.b, "start_frame");
         c.host.link(c.tree, c.a, c.host.socket("OUTPUT"), c.b, feed);
       },
       timed},
      {"ΔΔUPDATE本链节点时刻: nodes and sockets without property groups get them",
       [](Chain& c) {
         c.a->prop = nullptr;
         c.input(c.b)->prop = nullptr;
       },
       [](Chain& c) {
         // A's new properties hold 0 for node time and hold, so A ends where S does, at 1, and B
         // at 1 + 4 = 5.
         c.time(c.s);
         EXPECT_EQ(c.actual(c.a), 1) << "A's frame properties are created with 0";
         EXPECT_EQ(c.interfaceStart(c.b), 1);
         EXPECT_EQ(c.actual(c.b), 5);
       }},
      {"ΔΔ计算链节点数与路径点数: a key node without a property group",
       [](Chain& c) { c.b->prop = nullptr; },
       [](Chain& c) {
         int32_t out[2] = {0, 0};
         c.count(c.s, out);
         EXPECT_EQ(out[1], 10) << "B's node time is created with 0";
         EXPECT_EQ(c.index(c.b), 1);
       }},
  });

  // ΔΔPSR插值 in cache mode on a cache node without properties, ΔΔPSR插值3 without sockets.
  HostFixture host;
  Object* o = host.object("OBMove");
  bNode* cache = host.node("KOVRA_NodePSR", "Cache");
  const float start[3] = {0, 0, 0}, end[3] = {10, 0, 0};
  float result[3];
  {
    ConsoleCapture console;
    // The missing property group must be reported and end the call; the object's location, still
    // 0, shows that no interpolation took place.
    ΔΔPSR插值(nullptr, 0, 0, cache, o, 5, 10, 0, 0, 0, 1, start, end, 1, 0, "P", result);
    EXPECT_EQ(console.outUtf8(), "  idp==NULL 0  \n");
  }
  EXPECT_EQ(o->loc[0], 0.0f) << "nothing written";
  bNodeSocket* bare = host.socket("VALUE");
  // The null node and the socket without a value must not stop the interpolation: 5 of 10 frames
  // between 0 and 10 puts x at 5.
  ΔΔPSR插值3(o, 5, 10, 0, 0, start, end, start, end, 0, 0, 1, nullptr, bare, nullptr);
  EXPECT_EQ(o->loc[0], 5.0f);
}

// ---- names without their terminator -----------------------------------------------------

TEST_F(ChainCorrupt, NamesAreReadWithinTheirFields) {
  // Fills all 64 bytes of a name field and leaves no terminator, so a plain string function would
  // run on into whatever follows the field.
  const auto fill = [](char* field) { std::memset(field, 'K', 64); };
  runCases({
      {"ΔΔ计算链节点数与路径点数: a label of 64 bytes is printed whole and no further",
       [fill](Chain& c) { fill(c.b->label); },
       [](Chain& c) {
         int32_t out[2] = {0, 0};
         const std::string console = c.count(c.s, out);
         EXPECT_NE(console.find("从开始第几个loc= 1   " + std::string(64, 'K') + "\n"), std::string::npos) << console;
       }},
      {"ΔΔ计算链节点数与路径点数: an idname without terminator is no key node",
       [](Chain& c) { std::memcpy(c.b->idname, "KOVRA_NodeLocationKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK", 64); },
       [](Chain& c) {
         // The damaged name begins with a real key node type, so a comparison of the prefix alone
         // would accept B and give 14. Only A's 10 may be counted.
         int32_t out[2] = {0, 0};
         EXPECT_NE(c.count(c.s, out).find("不是类型"), std::string::npos);
         EXPECT_EQ(out[1], 10);
       }},
      {"ΔΔUPDATE本链节点时刻: a socket identifier without terminator is no INPUT",
       [fill](Chain& c) {
         // 5 + 59 bytes fill the 64-byte field, so the identifier starts with INPUT but never ends
         // there.
         std::memcpy(c.input(c.b)->identifier, "INPUT", 5);
         std::memset(c.input(c.b)->identifier + 5, 'K', 59);
       },
       [](Chain& c) {
         ConsoleCapture console;
         ΔΔUPDATE本链节点时刻(c.tree, c.b);
         EXPECT_EQ(console.outUtf8(), " 找不到开始节点    \n") << "B has no INPUT socket to search from";
       }},
  });
}

// ---- frame properties of another type ---------------------------------------------------

// An actual frame stored as a float or double: the pass writes the frame it computed into it
// in that type when the type holds it exactly, and goes on from the computed frame.
TEST_F(ChainCorrupt, ActualFramesOfAnotherNumericTypeGetTheComputedFrameInTheirType) {
  // Gives the "ip实际帧" of `n` the type of `with`, then returns it.
  const auto retype = [](bNode* n, IDProperty* with) {
    // Changes the property in place, so it keeps its name and its position in the group; `with`
    // only supplies a type and a value. Copying `data` is enough for numbers, while strings need
    // `replace` in the next test, which also carries the lengths.
    IDProperty* actual = member(n->prop, "ip实际帧");
    actual->type = with->type;
    actual->data = with->data;
    return actual;
  };
  runCases({
      {"doubles holding fractions take the start's frame and A's",
       [retype](Chain& c) {
         retype(c.s, c.host.doubleProperty("x", 2.5));
         retype(c.a, c.host.doubleProperty("x", -0.25));
       },
       [](Chain& c) {
         c.time(c.b);
         EXPECT_EQ(member(c.s->prop, "ip实际帧")->type, IDP_DOUBLE);
         EXPECT_EQ(asDouble(member(c.s->prop, "ip实际帧")), 1.0);
         EXPECT_EQ(member(c.a->prop, "ip实际帧")->type, IDP_DOUBLE);
         EXPECT_EQ(asDouble(member(c.a->prop, "ip实际帧")), 13.0);
         EXPECT_EQ(c.interfaceStart(c.b), 13);
         EXPECT_EQ(c.actual(c.b), 17);
       }},
      {"a float -0 takes 13 as a float",
       [retype](Chain& c) { retype(c.a, c.host.floatProperty("x", -0.0f)); },
       [](Chain& c) {
         c.time(c.s);
         const IDProperty* actual = member(c.a->prop, "ip实际帧");
         EXPECT_EQ(actual->type, IDP_FLOAT);
         EXPECT_EQ(asFloat(actual), 13.0f);
         EXPECT_EQ(c.actual(c.b), 17);
       }},
      {"a float keeps its value when it cannot hold the frame: 2^24 + 13 is not a float",
       [retype](Chain& c) {
         // A's frame becomes 2^24 + 1 + 12 = 2^24 + 13. Above 2^24 neighbouring floats are 2
         // apart, so this odd number would be rounded; the property must keep 7.5 while the
         // computed integer is what reaches B.
         member(c.s->prop, "ip节点时间")->data.val = (1 << 24) + 1;
         retype(c.a, c.host.floatProperty("x", 7.5f));
       },
       [](Chain& c) {
         c.time(c.s);
         EXPECT_EQ(asFloat(member(c.a->prop, "ip实际帧")), 7.5f);
         EXPECT_EQ(c.interfaceStart(c.b), (1 << 24) + 13) << "B starts from A's computed frame";
         EXPECT_EQ(c.actual(c.b), (1 << 24) + 17);
       }},
      {"a chain fed from a double actual frame starts at the frame written there",
       [retype](Chain& c) {
         retype(c.a, c.host.doubleProperty("x", 0.5));
         bNode* t = c.node("KOVRA_NodeStart", "T", 0, 0);
         bNodeSocket* startFrame = c.host.addInput(t, "start_frame");
         c.host.intValue(startFrame, 0);
         c.host.link(c.tree, c.a, c.host.socket("OUTPUT"), t, startFrame);
       },
       [](Chain& c) {
         // The order matters: this pass turns A's 0.5 into 13, and only then can T read 13 as its
         // start frame. T is found through the last link because `spoil` has no other way to hand
         // it over.
         c.time(c.s);
         bNode* t = static_cast<bNodeLink*>(c.tree->links.last)->tonode;
         c.time(t);  // T's start frame: A's actual frame
         EXPECT_EQ(c.actual(t), 13);
         EXPECT_EQ(intOf(t->prop, "ip节点时间"), 13);
       }},
  });
}

TEST_F(ChainCorrupt, FramePropertiesOfAnotherTypeAreReadExactlyAndNeverOverwritten) {
  // Gives the integer `name` of `group` the type and value of `with` (which keeps nothing).
  const auto replace = [](Chain&, IDProperty* group, const char* name, IDProperty* with) {
    // A string's value is a pointer with lengths, so all of them move together. Resetting `with`
    // afterwards leaves the string referenced by one property only.
    IDProperty* old = member(group, name);
    old->type = with->type;
    old->data = with->data;
    old->len = with->len;
    old->totallen = with->totallen;
    with->type = IDP_INT;
    with->data.pointer = nullptr;
  };
  runCases({
      {"ΔΔUPDATE本链节点时刻: a string actual frame stays a string, the pass goes on",
       [replace](Chain& c) { replace(c, c.a->prop, "ip实际帧", c.host.stringProperty("ip实际帧", "7")); },
       [](Chain& c) {
         c.time(c.s);
         EXPECT_EQ(member(c.a->prop, "ip实际帧")->type, IDP_STRING);
         EXPECT_STREQ(static_cast<char*>(member(c.a->prop, "ip实际帧")->data.pointer), "7");
         EXPECT_EQ(c.actual(c.b), 17);
       }},
      {"ΔΔUPDATE本链节点时刻: a stop time stored as 2.0 reads as 2, as 2.5 as missing",
       [replace](Chain& c) {
         // A's 2.0 counts as 2, so A still ends at 13. B's 2.5 is not a whole number and counts as
         // 0; truncating it to 2 would end B at 19 instead of 17.
         replace(c, c.a->prop, "ip停止时间", c.host.doubleProperty("ip停止时间", 2.0));
         replace(c, c.b->prop, "ip停止时间", c.host.doubleProperty("ip停止时间", 2.5));
       },
       [](Chain& c) {
         c.time(c.s);
         c.expectTimed();
       }},
      {"ΔΔUPDATE本链节点时刻: a double interface start is not overwritten",
       [replace](Chain& c) {
         replace(c, c.input(c.b)->prop, "ip接口开始时刻", c.host.doubleProperty("ip接口开始时刻", -4.5));
       },
       [](Chain& c) {
         // B's end must come from the frame computed for A, 13 + 4 = 17, and not from the -4.5
         // left in the property.
         c.time(c.s);
         EXPECT_EQ(asDouble(member(c.input(c.b)->prop, "ip接口开始时刻")), -4.5);
         EXPECT_EQ(c.actual(c.b), 17);
       }},
      {"ΔΔ计算链节点数与路径点数: a float node time of 4 counts 4, a string index is kept",
       [replace](Chain& c) {
         replace(c, c.b->prop, "ip节点时间", c.host.floatProperty("ip节点时间", 4.0f));
         replace(c, c.b->prop, "ip从开始第几个节点", c.host.stringProperty("ip从开始第几个节点", "x"));
       },
       [](Chain& c) {
         int32_t out[2] = {0, 0};
         c.count(c.s, out);
         EXPECT_EQ(out[1], 14);
         EXPECT_EQ(member(c.b->prop, "ip从开始第几个节点")->type, IDP_STRING);
       }},
  });
}

// ---- deep chains ------------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
constexpr int kDeepChain = 20000;  // the sanitizers' stack is the smallest
#else
// Long enough that a pass recursing once per node would be likely to exhaust an ordinary stack.
constexpr int kDeepChain = 100000;
#endif

TEST_F(ChainCorrupt, DeepChainsAreTimedAndWalkedWithoutDeepRecursion) {
  Chain c;
  bNode* last = c.b;
  for (int i = 0; i < kDeepChain; ++i) {
    bNode* next = c.node("KOVRA_NodePSR", "K", 1, 0);
    c.link(last, next);
    last = next;
  }
  c.time(last);
  // Each added node moves one frame and holds none, so 100000 of them end at 17 + 100000 = 100017.
  // The walk's total grows the same way from 14, and the last index from B's 1.
  EXPECT_EQ(c.actual(last), 17 + kDeepChain);
  int32_t out[2] = {0, 0};
  c.count(last, out);
  EXPECT_EQ(out[1], 14 + kDeepChain);
  EXPECT_EQ(c.index(last), 1 + kDeepChain);
}

TEST_F(ChainCorrupt, DeepHierarchiesFollowTheirRoot) {
  HostFixture host;
  Scene* scene = host.scene();
  std::vector<Object*> objects{host.object("OB0")};
  for (int i = 1; i < 800; ++i) objects.push_back(host.object("OB" + std::to_string(i), OB_EMPTY, objects.back()));
  for (Object* o : objects) {
    // Unit scale at every level keeps each offset at exactly one unit, so the final position is a
    // plain sum.
    o->size[0] = o->size[1] = o->size[2] = 1;
    o->loc[0] = 1;
    host.addBase(scene, o);
  }
  {
    ConsoleCapture quiet;
    ΔΔ场景建立父子LIB(host.context(scene));
  }
  const float start[3] = {0, 0, 0}, end[3] = {2, 0, 0};
  float result[3];
  // Only the root is moved, to x = 2 at frame 10 of 10. The last object has 799 links above it, so
  // its world x of 801 can come only from the new position being carried down the whole line.
  ΔΔPSR插值(nullptr, 0, 0, nullptr, objects[0], 10, 10, 0, 0, 0, 0, start, end, 1, 0, "P", result);
  // Each child sits one unit further along x than its parent.
  EXPECT_EQ(objects.back()->obmat[3][0], 2.0f + 799.0f);
  ConsoleCapture quiet;
  ΔΔ清空父子层级GGLIB();
}

// ---- allocation failure -----------------------------------------------------------------

TEST_F(ChainCorrupt, OutOfMemoryGivesTheNeutralAnswer) {
  Chain c;
  int32_t out[2] = {0, 0};
  // Fills the tables first, so that finding them empty after the failed walk shows they were
  // cleared and not merely never filled.
  c.count(c.s, out);
  ASSERT_EQ(chain::chainNodeTime(), (Vi{10, 4}));

  // An object count whose tables cannot be had: out untouched, no tables.
  int32_t untouched[2] = {-3, -4};
  {
    // Only requests of 1 MiB or more fail, so the small allocations of the capture and the walk
    // still succeed and the large tables for 100000 objects are what is refused.
    FailAllocationsFrom failing(size_t{1} << 20);
    c.count(c.s, untouched, 100000);
  }
  EXPECT_EQ(untouched[0], -3);
  EXPECT_EQ(untouched[1], -4);
  EXPECT_TRUE(chain::chainLoc().empty());
  EXPECT_TRUE(chain::chainNodeTime().empty());

  // A tree too large for the pass's index: the timing pass writes nothing at all.
  Chain big;
  bNode* last = big.b;
  for (int i = 0; i < 40000; ++i) {
    bNode* next = big.node("KOVRA_NodePSR", "K", 1, 0);
    big.link(last, next);
    last = next;
  }
  {
    FailAllocationsFrom failing(size_t{1} << 18);
    ΔΔUPDATE本链节点时刻(big.tree, big.s);  // from the start: the upstream search allocates nothing
  }
  // The nodes were built with an actual frame of 0, and a working pass would give S 1 and A 13.
  // Zeros at the start and at the far end show that the pass gave up before its first write.
  EXPECT_EQ(big.actual(big.s), 0);
  EXPECT_EQ(big.actual(big.a), 0);
  EXPECT_EQ(big.actual(last), 0);

  // Any allocation failing: neither pass lets it out.
  {
    // With every allocation failing, the exports are called directly: the Chain helpers also set
    // up a console capture, and `count` builds a string, which could throw in the test itself.
    FailAllocationsFrom failing(1);
    ΔΔUPDATE本链节点时刻(c.tree, c.b);
    ΔΔ计算链节点数与路径点数(c.tree, c.b, 1, untouched);
  }
  EXPECT_EQ(untouched[1], -4);
}

}  // namespace

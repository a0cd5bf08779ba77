// Timing a chain: the start node upstream, its start frame, and the frame times of every
// node downstream, written into the nodes' and sockets' integer properties.
#include "chain/chain_timing.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "chain/link_index.h"
#include "chain/node_properties.h"
#include "host/lists.h"
#include "properties/properties.h"
#include "text/console.h"

namespace kovra::chain {
namespace {

// Writes a frame into an actual frame ("ip实际帧") in the record's own type: an int, or a
// float or double when it holds the frame exactly (a record of any other type, or a float
// too narrow for the frame, keeps its value). Returns whether the record's bits changed.
bool writeActualFrame(IDProperty* actual, int32_t frame) {
  if (actual == nullptr) return false;
  const IDPropertyData before = actual->data;
  properties::setWholeValue(actual, frame);
  return std::memcmp(&before, &actual->data, sizeof before) != 0;
}

// Writes into an integer property (setValue); returns whether its value changed.
bool writeFrame(IDProperty* property, int32_t frame) {
  if (property == nullptr || property->type != IDP_INT || property->data.val == frame) return false;
  setValue(property, frame);
  return true;
}

// The frame a node hands on along `link`: its actual frame, less its stop time when the
// link leaves it from "NO_STOP". Both properties are found or created on the node
// (`created` is set when one was not found).
int32_t handedOnFrame(bNode* from, const bNodeLink* link, bool* created = nullptr) {
  const int32_t actual = valueOf(nodeInt(from, kActualFrame, created));
  const int32_t stop = valueOf(nodeInt(from, kStopTime, created));
  return leavesFromNoStop(link) ? framesMinus(actual, stop) : actual;
}

// Links one pass may follow at least. A node reached along several paths is timed once per
// path, so merging chains multiply the work (twelve merges in a row already take 8192
// follows); this floor lets every graph a user builds by hand be timed exactly, and only
// graphs whose paths run into the millions stop early.
constexpr uint64_t kMinimumFollows = uint64_t{1} << 20;

// More follows than any budget (links², links < 2^31): counts of follows saturate here.
constexpr uint64_t kManyFollows = uint64_t{1} << 63;

uint64_t followsPlus(uint64_t a, uint64_t b) { return a >= kManyFollows - b ? kManyFollows : a + b; }

// One timing pass over a tree: depth first from a node along every link leaving it, in list
// order, on an explicit stack (a chain may be far deeper than the machine stack). A link
// into a node whose timing is in progress closes a cycle and is not followed; the pass
// follows at most max(links², 2^20) links. Everything the pass needs is allocated when it
// is made, so a pass that starts runs to its end.
//
// Repeats that change nothing are not done again. When no cycle is reachable from where
// the pass starts, the timing below a node (every follow from it, depth first) depends only
// on the node, the frames it is entered with and what the graph holds. So when a node is
// entered with the frames of its last timing, that timing changed nothing (no value
// written differs from the one it replaced, no property created) and nothing has changed
// anywhere since, doing it again would follow the same links and change nothing: the pass
// counts its follows against the budget instead (ending there when they use it up, as the
// repeat would have) and goes on. A chain whose every node also feeds the next one's
// "start_frame" (2^n paths) is so timed in time linear in n. Where repeats do change
// frames (paths that arrive at a node at different frames, or a cycle), every path is
// followed as before, up to the budget.
class TimingPass {
 public:
  explicit TimingPass(const bNodeTree* tree)
      : index_(tree, [](const bNodeLink*) { return true; }),
        inProgress_(static_cast<size_t>(index_.nodeCount()), 0),
        memo_(static_cast<size_t>(index_.nodeCount())) {
    const auto links = static_cast<uint64_t>(tree != nullptr ? host::countLinks(&tree->links) : 0);
    budget_ = std::max(links * links, kMinimumFollows);
    // A node is on the stack at most once (it is in progress there), and on the cycle
    // search's path and list at most once.
    stack_.reserve(static_cast<size_t>(index_.nodeCount()) + 1);
    searchPath_.reserve(static_cast<size_t>(index_.nodeCount()) + 1);
    reached_.reserve(static_cast<size_t>(index_.nodeCount()) + 1);
  }

  void run(bNode* node, int32_t stopTime, int32_t actualFrame) {
    memoOn_ = !cycleBelow(index_.idOf(node));
    enter(node, stopTime, actualFrame);
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      if (frame.next == frame.end) {
        leave();
        continue;
      }
      bNodeLink* link = index_.link(frame.next++);
      const int32_t target = index_.idOf(link->tonode);
      if (inProgress_[static_cast<size_t>(target)] != 0) continue;
      // An exhausted budget ends every frame's loop: nothing more is written.
      if (budget_ == 0) return;
      --budget_;
      frame.follows = followsPlus(frame.follows, 1);
      const int32_t base = leavesFromNoStop(link) ? framesMinus(frame.actualFrame, frame.stopTime) : frame.actualFrame;
      const Timing timing = timeTarget(frame.node, link->tonode, base);
      if (memoOn_ && repeatsChangeNothing(target, timing)) {
        const uint64_t follows = memo_[static_cast<size_t>(target)].follows;
        if (follows >= budget_) return;  // the repeat would use the budget up
        budget_ -= follows;
        frame.follows = followsPlus(frame.follows, follows);
        continue;
      }
      enter(link->tonode, timing.stopTime, timing.actualFrame);  // `frame` is stale from here
    }
  }

 private:
  struct Frame {
    bNode* node;
    int32_t id;
    int32_t stopTime;
    int32_t actualFrame;
    uint32_t next;  // position of the next link leaving the node
    uint32_t end;
    uint64_t changesBefore;  // changes_ when the node was entered
    uint64_t follows;        // links followed below the node so far (repeats not done included)
  };
  struct Timing {
    int32_t stopTime;
    int32_t actualFrame;
  };
  // The last finished timing below a node.
  struct Memo {
    bool unchanging = false;  // it changed nothing
    int32_t stopTime = 0;     // the frames it was entered with
    int32_t actualFrame = 0;
    uint64_t changesAfter = 0;  // changes_ when it finished
    uint64_t follows = 0;
  };

  bool repeatsChangeNothing(int32_t id, const Timing& timing) const {
    const Memo& memo = memo_[static_cast<size_t>(id)];
    return memo.unchanging && memo.changesAfter == changes_ && memo.stopTime == timing.stopTime &&
           memo.actualFrame == timing.actualFrame;
  }

  // Whether a cycle of links is reachable from node `from` (-1: a node without links).
  bool cycleBelow(int32_t from) {
    if (from < 0) return false;
    // 0: not reached, 1: on the search path, 2: done. Borrows inProgress_, all 0 again after.
    std::vector<uint8_t>& state = inProgress_;
    std::vector<std::pair<int32_t, uint32_t>>& path = searchPath_;
    std::vector<int32_t>& reached = reached_;
    bool cycle = false;
    path.emplace_back(from, index_.linksFrom(from).first);
    state[static_cast<size_t>(from)] = 1;
    reached.push_back(from);
    while (!path.empty() && !cycle) {
      auto& [id, next] = path.back();
      if (next == index_.linksFrom(id).end) {
        state[static_cast<size_t>(id)] = 2;
        path.pop_back();
        continue;
      }
      const int32_t target = index_.idOf(index_.link(next++)->tonode);
      if (state[static_cast<size_t>(target)] == 1) cycle = true;
      if (state[static_cast<size_t>(target)] != 0) continue;
      state[static_cast<size_t>(target)] = 1;
      reached.push_back(target);
      path.emplace_back(target, index_.linksFrom(target).first);
    }
    for (const int32_t id : reached) state[static_cast<size_t>(id)] = 0;
    path.clear();
    reached.clear();
    return cycle;
  }

  void enter(bNode* node, int32_t stopTime, int32_t actualFrame) {
    const int32_t id = index_.idOf(node);
    const LinkIndex::Group links = index_.linksFrom(id);
    if (id >= 0) inProgress_[static_cast<size_t>(id)] = 1;
    stack_.push_back(Frame{node, id, stopTime, actualFrame, links.first, links.end, changes_, 0});
  }

  void leave() {
    const Frame& done = stack_.back();
    if (done.id >= 0) {
      inProgress_[static_cast<size_t>(done.id)] = 0;
      memo_[static_cast<size_t>(done.id)] =
          Memo{done.changesBefore == changes_, done.stopTime, done.actualFrame, changes_, done.follows};
    }
    const uint64_t follows = done.follows;
    stack_.pop_back();
    if (!stack_.empty()) stack_.back().follows = followsPlus(stack_.back().follows, follows);
  }

  // Times `target`, reached from `from` with the frame `base`; returns what the pass goes
  // on from. Counts in changes_ every value it changes and every property it had to create.
  Timing timeTarget(bNode* from, bNode* target, int32_t base) {
    bool created = false;
    IDProperty* nodeTime = nodeInt(target, kNodeTime, &created);
    bNodeSocket* input = firstInput(target, kSocketInput);
    bNodeSocket* startFrame = firstInput(target, kSocketStartFrame);
    IDProperty* interfaceStart = input != nullptr ? socketInt(target, input, kInterfaceStart, &created) : nullptr;
    const bool isStart = isKind(target, kNodeStart);
    bool changed = false;

    int32_t start = base;
    if (bNodeLink* feed = feedOf(startFrame)) {
      bNodeSocketValueInt* startValue = intSocketValue(startFrame);
      if (isKind(feed->fromnode, kNodeOutputGroup)) {
        start = startValue != nullptr ? startValue->value : 0;
      } else {
        // Fed by the node the pass comes from: the frame comes from what feeds "INPUT"
        // (or from that same node when "INPUT" is missing or unlinked).
        const bNodeLink* handing = feed;
        if (feed->fromnode == from) {
          if (bNodeLink* inputFeed = feedOf(input)) handing = inputFeed;
        }
        start = std::max(handedOnFrame(handing->fromnode, handing, &created), base);
        if (startValue != nullptr && startValue->value != start) {
          startValue->value = start;
          changed = true;
        }
        changed |= writeFrame(interfaceStart, start);
        if (isStart) changed |= writeFrame(nodeTime, start);
      }
    } else {
      changed |= writeFrame(interfaceStart, base);
    }

    const int32_t arrive = isStart ? start : framesPlus(start, valueOf(nodeTime));
    // Looked up, not created (a node without a group prints its line: counted as a change).
    if (target->prop == nullptr) created = true;
    const int32_t stop = valueOf(findNamed(target->prop, kStopTime));
    // Created when missing: a chain fed from this node then gets its frame on the first pass.
    const int32_t actual = framesPlus(arrive, stop);
    changed |= writeActualFrame(nodeInt(target, kActualFrame, &created), actual);
    if (changed || created) ++changes_;
    return Timing{stop, actual};
  }

  LinkIndex index_;
  std::vector<uint8_t> inProgress_;  // by node id
  std::vector<Memo> memo_;           // by node id
  std::vector<Frame> stack_;
  std::vector<std::pair<int32_t, uint32_t>> searchPath_;  // the cycle search: node, next link position
  std::vector<int32_t> reached_;                          // the nodes the cycle search reached
  uint64_t budget_ = 0;
  uint64_t changes_ = 0;  // values changed and properties created so far
  bool memoOn_ = false;   // no cycle below the node the pass starts from
};

}  // namespace

bNode* findChainStart(bNode* node) {
  // Each node leads to one node upstream, so a search that comes back to a node it passed
  // loops without a start node. Brent's check spots the loop without remembering the path:
  // the search meets its mark again only inside one.
  const bNode* mark = node;
  uint64_t steps = 0, power = 1;
  while (node != nullptr && !isKind(node, kNodeStart)) {
    bNodeLink* feed = feedOf(firstInput(node, kSocketInput));
    if (feed == nullptr) return nullptr;
    node = feed->fromnode;
    if (node == mark) return nullptr;
    if (++steps == power) {
      mark = node;
      power *= 2;
      steps = 0;
    }
  }
  return node;
}

int32_t refreshStartFrame(bNode* start) {
  IDProperty* nodeTime = nodeInt(start, kNodeTime);
  IDProperty* actual = nodeInt(start, kActualFrame);
  bNodeSocket* startFrame = firstInput(start, kSocketStartFrame);
  bNodeLink* feed = feedOf(startFrame);
  if (feed == nullptr) {
    const int32_t frame = valueOf(nodeTime);
    writeActualFrame(actual, frame);
    return frame;
  }
  bNode* feeder = feed->fromnode;
  nodeInt(feeder, kActualFrame);
  if (isKind(feeder, kNodeOutputGroup)) return valueOf(actual);
  const int32_t frame = handedOnFrame(feeder, feed);
  if (bNodeSocketValueInt* value = intSocketValue(startFrame)) value->value = frame;
  writeActualFrame(actual, frame);
  setValue(nodeTime, frame);
  return frame;
}

void propagateNodeTimes(const bNodeTree* tree, bNode* node, int32_t stopTime, int32_t actualFrame) {
  TimingPass(tree).run(node, stopTime, actualFrame);
}

void updateChainTimes(const bNodeTree* tree, bNode* node) {
  try {
    bNode* start = findChainStart(node);
    if (start == nullptr) {
      text::console::print(" 找不到开始节点    \n");
      return;
    }
    TimingPass pass(tree);
    const int32_t actual = refreshStartFrame(start);
    pass.run(start, 0, actual);
  } catch (...) {  // out of memory: ends the pass (before any write when the pass cannot be had)
  }
}

}  // namespace kovra::chain

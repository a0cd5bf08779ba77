// Timing a chain: the start node upstream, its start frame, and the frame times of every
// node downstream, written into the nodes' and sockets' integer properties.
#include "chain/chain_timing.h"

#include <algorithm>
#include <vector>

#include "chain/link_index.h"
#include "chain/node_properties.h"
#include "host/lists.h"
#include "properties/properties.h"
#include "text/console.h"

namespace kovra::chain {
namespace {

// The frame a node hands on along `link`: its actual frame, less its stop time when the
// link leaves it from "NO_STOP". Both properties are found or created on the node.
int32_t handedOnFrame(bNode* from, const bNodeLink* link) {
  const int32_t actual = valueOf(nodeInt(from, kActualFrame));
  const int32_t stop = valueOf(nodeInt(from, kStopTime));
  return leavesFromNoStop(link) ? framesMinus(actual, stop) : actual;
}

// Links one pass may follow at least. A node reached along several paths is timed once per
// path, so merging chains multiply the work (twelve merges in a row already take 8192
// follows); this floor lets every graph a user builds by hand be timed exactly, and only
// graphs whose paths run into the millions stop early.
constexpr uint64_t kMinimumFollows = uint64_t{1} << 20;

// One timing pass over a tree: depth first from a node along every link leaving it, in list
// order, on an explicit stack (a chain may be far deeper than the machine stack). A link
// into a node whose timing is in progress closes a cycle and is not followed; the pass
// follows at most max(links², 2^20) links. Everything the pass needs is allocated when it
// is made, so a pass that starts runs to its end.
class TimingPass {
 public:
  explicit TimingPass(const bNodeTree* tree)
      : index_(tree, [](const bNodeLink*) { return true; }),
        inProgress_(static_cast<size_t>(index_.nodeCount()), 0) {
    const auto links = static_cast<uint64_t>(tree != nullptr ? host::countLinks(&tree->links) : 0);
    budget_ = std::max(links * links, kMinimumFollows);
    // A node is on the stack at most once (it is in progress there).
    stack_.reserve(static_cast<size_t>(index_.nodeCount()) + 1);
  }

  void run(bNode* node, int32_t stopTime, int32_t actualFrame) {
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
      const int32_t base = leavesFromNoStop(link) ? framesMinus(frame.actualFrame, frame.stopTime) : frame.actualFrame;
      const Timing timing = timeTarget(frame.node, link->tonode, base);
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
  };
  struct Timing {
    int32_t stopTime;
    int32_t actualFrame;
  };

  void enter(bNode* node, int32_t stopTime, int32_t actualFrame) {
    const int32_t id = index_.idOf(node);
    const LinkIndex::Group links = index_.linksFrom(id);
    if (id >= 0) inProgress_[static_cast<size_t>(id)] = 1;
    stack_.push_back(Frame{node, id, stopTime, actualFrame, links.first, links.end});
  }

  void leave() {
    if (stack_.back().id >= 0) inProgress_[static_cast<size_t>(stack_.back().id)] = 0;
    stack_.pop_back();
  }

  // Times `target`, reached from `from` with the frame `base`; returns what the pass goes
  // on from.
  Timing timeTarget(bNode* from, bNode* target, int32_t base) {
    IDProperty* nodeTime = nodeInt(target, kNodeTime);
    bNodeSocket* input = firstInput(target, kSocketInput);
    bNodeSocket* startFrame = firstInput(target, kSocketStartFrame);
    IDProperty* interfaceStart = input != nullptr ? socketInt(target, input, kInterfaceStart) : nullptr;
    const bool isStart = isKind(target, kNodeStart);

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
        start = std::max(handedOnFrame(handing->fromnode, handing), base);
        if (startValue != nullptr) startValue->value = start;
        setValue(interfaceStart, start);
        if (isStart) setValue(nodeTime, start);
      }
    } else {
      setValue(interfaceStart, base);
    }

    const int32_t arrive = isStart ? start : framesPlus(start, valueOf(nodeTime));
    const int32_t stop = valueOf(findNamed(target->prop, kStopTime));
    // Created when missing: a chain fed from this node then gets its frame on the first pass.
    const int32_t actual = framesPlus(arrive, stop);
    setValue(nodeInt(target, kActualFrame), actual);
    return Timing{stop, actual};
  }

  LinkIndex index_;
  std::vector<uint8_t> inProgress_;  // by node id
  std::vector<Frame> stack_;
  uint64_t budget_ = 0;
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
    setValue(actual, frame);
    return frame;
  }
  bNode* feeder = feed->fromnode;
  nodeInt(feeder, kActualFrame);
  if (isKind(feeder, kNodeOutputGroup)) return valueOf(actual);
  const int32_t frame = handedOnFrame(feeder, feed);
  if (bNodeSocketValueInt* value = intSocketValue(startFrame)) value->value = frame;
  setValue(actual, frame);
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

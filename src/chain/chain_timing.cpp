// Timing a chain: the start node upstream, its start frame, and the frame times of every
// node downstream, written into the nodes' and sockets' integer properties.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "chain/chain_walk.h"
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

// One timing pass: the nodes whose timing is in progress (to cut cycles) and the links the
// pass may still follow (to bound graphs whose paths multiply).
class TimingPass {
 public:
  explicit TimingPass(bNodeTree* tree) : tree_(tree) {
    const auto links = static_cast<uint64_t>(tree != nullptr ? host::countLinks(&tree->links) : 0);
    budget_ = std::max(links * links, kMinimumFollows);
  }

  void propagate(bNode* node, int32_t stopTime, int32_t actualFrame) {
    if (tree_ == nullptr) return;
    inProgress_.push_back(node);
    for (auto* link = static_cast<bNodeLink*>(tree_->links.first); link != nullptr; link = link->next) {
      if (link->fromnode != node) continue;
      if (std::find(inProgress_.begin(), inProgress_.end(), link->tonode) != inProgress_.end()) continue;
      if (budget_ == 0) break;
      --budget_;
      const int32_t base = leavesFromNoStop(link) ? framesMinus(actualFrame, stopTime) : actualFrame;
      timeTarget(node, link->tonode, base);
    }
    inProgress_.pop_back();
  }

 private:
  // Times `target`, reached from `from` with the frame `base`, and goes on from it.
  void timeTarget(bNode* from, bNode* target, int32_t base) {
    IDProperty* nodeTime = nodeInt(target, kNodeTime);
    bNodeSocket* input = firstInput(target, kSocketInput);
    bNodeSocket* startFrame = firstInput(target, kSocketStartFrame);
    IDProperty* interfaceStart = input != nullptr ? socketInt(target, input, kInterfaceStart) : nullptr;
    const bool isStart = isKind(target, kNodeStart);

    int32_t start = base;
    if (startFrame != nullptr && startFrame->link != nullptr) {
      bNodeLink* feed = startFrame->link;
      bNodeSocketValueInt* startValue = intSocketValue(startFrame);
      if (isKind(feed->fromnode, kNodeOutputGroup)) {
        start = startValue != nullptr ? startValue->value : 0;
      } else {
        // Fed by the node the pass comes from: the frame comes from what feeds "INPUT"
        // (or from that same node when "INPUT" is missing or unlinked).
        const bNodeLink* handing = feed;
        if (feed->fromnode == from && input != nullptr && input->link != nullptr) handing = input->link;
        start = std::max(handedOnFrame(handing->fromnode, handing), base);
        if (startValue != nullptr) startValue->value = start;
        setValue(interfaceStart, start);
        if (isStart) setValue(nodeTime, start);
      }
    } else {
      setValue(interfaceStart, base);
    }

    const int32_t arrive = isStart ? start : framesPlus(start, valueOf(nodeTime));
    const int32_t stop = valueOf(properties::findByWideName(target->prop, kStopTime));
    // Created when missing: a chain fed from this node then gets its frame on the first pass.
    const int32_t actual = framesPlus(arrive, stop);
    setValue(nodeInt(target, kActualFrame), actual);
    propagate(target, stop, actual);
  }

  bNodeTree* tree_;
  std::vector<const bNode*> inProgress_;
  uint64_t budget_ = 0;
};

}  // namespace

bNode* findChainStart(bNode* node) {
  std::unordered_set<const bNode*> passed;
  while (node != nullptr && !isKind(node, kNodeStart)) {
    if (!passed.insert(node).second) return nullptr;
    bNodeSocket* input = firstInput(node, kSocketInput);
    if (input == nullptr || input->link == nullptr) return nullptr;
    node = input->link->fromnode;
  }
  return node;
}

int32_t refreshStartFrame(bNode* start) {
  IDProperty* nodeTime = nodeInt(start, kNodeTime);
  IDProperty* actual = nodeInt(start, kActualFrame);
  bNodeSocket* startFrame = firstInput(start, kSocketStartFrame);
  if (startFrame == nullptr || startFrame->link == nullptr) {
    setValue(actual, valueOf(nodeTime));
    return valueOf(actual);
  }
  bNodeLink* feed = startFrame->link;
  bNode* feeder = feed->fromnode;
  nodeInt(feeder, kActualFrame);
  if (isKind(feeder, kNodeOutputGroup)) return valueOf(actual);
  const int32_t frame = handedOnFrame(feeder, feed);
  if (bNodeSocketValueInt* value = intSocketValue(startFrame)) value->value = frame;
  setValue(actual, frame);
  setValue(nodeTime, frame);
  return frame;
}

void propagateNodeTimes(bNodeTree* tree, bNode* node, int32_t stopTime, int32_t actualFrame) {
  TimingPass(tree).propagate(node, stopTime, actualFrame);
}

void updateChainTimes(bNodeTree* tree, bNode* node) {
  bNode* start = findChainStart(node);
  if (start == nullptr) {
    console::print(" 找不到开始节点    \n");
    return;
  }
  const int32_t actual = refreshStartFrame(start);
  propagateNodeTimes(tree, start, 0, actual);
}

}  // namespace kovra::chain

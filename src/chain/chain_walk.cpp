// Walking a chain: the key nodes from the start along "INPUT" links, numbered, with their
// keys, node times and start clocks collected into the chain tables.
#include "chain/chain_walk.h"

#include <cstring>
#include <vector>

#include "chain/chain_tables.h"
#include "chain/chain_timing.h"
#include "chain/link_index.h"
#include "chain/node_properties.h"
#include "properties/properties.h"
#include "text/console.h"

namespace kovra::chain {
namespace {

// The location and euler keys of one element of a key record, when it holds both.
struct Key {
  float location[3];
  float euler[3];
};

bool readKey(const IDProperty* element, Key& key) {
  const IDProperty* location = findNamed(element, kKeyLocation);
  const IDProperty* euler = findNamed(element, kKeyEuler);
  return readFloat3(location, key.location) && readFloat3(euler, key.euler);
}

bool entersInput(const bNodeLink* link) {
  return link->tosock != nullptr && nameIs(link->tosock->identifier, kSocketInput);
}

// One walk: depth first from the start along the links into "INPUT" sockets, in list order,
// on an explicit stack. A key node is walked once; a later link into it (a cycle, or a
// second path) is not followed.
class ChainWalk {
 public:
  ChainWalk(const bNodeTree* tree, int32_t objectCount, int32_t& clock, int32_t& index)
      : index_(tree, entersInput),
        walked_(static_cast<size_t>(index_.nodeCount()), 0),
        objectCount_(objectCount),
        clock_(clock),
        keyIndex_(index) {
    stack_.reserve(static_cast<size_t>(index_.nodeCount()) + 1);
  }

  void walk(bNode* node) {
    stack_.push_back(index_.linksFrom(index_.idOf(node)));
    while (!stack_.empty()) {
      LinkIndex::Group& links = stack_.back();
      if (links.first == links.end) {
        stack_.pop_back();
        continue;
      }
      bNodeLink* link = index_.link(links.first++);
      const auto target = static_cast<size_t>(index_.idOf(link->tonode));
      if (walked_[target] != 0) continue;
      if (!visit(link->tonode)) continue;
      walked_[target] = 1;
      stack_.push_back(index_.linksFrom(static_cast<int32_t>(target)));  // `links` is stale from here
    }
  }

 private:
  // Numbers `target` and collects its keys; false when it is not a key node (the walk does
  // not go past it).
  bool visit(bNode* target) {
    IDProperty* nodeTime = nodeInt(target, kNodeTime);
    IDProperty* nodeIndex = nodeInt(target, kNodeIndex);
    text::console::print(" idp从开始第几个节点  %d  \n", low32(nodeIndex));
    if (!isKeyNode(target)) {
      text::console::print("不是类型    \n");
      setValue(nodeIndex, keyIndex_);
      return false;
    }
    const IDProperty* record = findNamed(target->prop, kKeyRecord);
    for (int32_t object = 0; object < objectCount_; ++object) {
      const IDProperty* element = collectionElement(record, object);
      Key key;
      if (element != nullptr && readKey(element, key)) appendKey(object, key.location, key.euler);
    }
    const int32_t time = valueOf(nodeTime);
    appendNodeSpan(time, clock_);
    clock_ = framesPlus(clock_, time);
    keyIndex_ = framesPlus(keyIndex_, 1);
    const int labelLength = static_cast<int>(strnlen(target->label, sizeof target->label));
    text::console::print("iξ时刻nowι_   %d   从开始第几个loc= %d   %.*s\n", clock_, keyIndex_, labelLength, target->label);
    setValue(nodeIndex, keyIndex_);
    return true;
  }

  LinkIndex index_;
  std::vector<uint8_t> walked_;  // by node id
  std::vector<LinkIndex::Group> stack_;  // the links each node on the path has left to follow
  int32_t objectCount_;
  int32_t& clock_;
  int32_t& keyIndex_;
};

}  // namespace

void walkChain(const bNodeTree* tree, bNode* node, int32_t objectCount, int32_t& clock, int32_t& index) {
  ChainWalk(tree, objectCount, clock, index).walk(node);
}

void countChainKeys(const bNodeTree* tree, bNode* node, int32_t objectCount, int32_t* out) {
  try {
    bNode* start = findChainStart(node);
    if (start == nullptr) return;
    int32_t clock = 1;
    int32_t index = -1;
    ChainWalk walk(tree, objectCount, clock, index);
    resetChainTables(objectCount);

    // The start node's keys open every object's lists.
    const IDProperty* record = findNamed(start->prop, kKeyRecord);
    for (int32_t object = 0; object < objectCount; ++object) {
      const IDProperty* element = collectionElement(record, object);
      Key key;
      if (!readKey(element, key)) {
        text::console::print("开始节点 没有 fvp3loc 属性  \n");
        continue;
      }
      text::console::print("第一个rot =   %f    %f   %f    \n", key.euler[0], key.euler[1], key.euler[2]);
      appendKey(object, key.location, key.euler);
    }
    walk.walk(start);

    out[0] = chainLoc().empty() ? 0 : static_cast<int32_t>(chainLoc()[0].size());
    for (const int32_t time : chainNodeTime()) out[1] = framesPlus(out[1], time);
  } catch (...) {  // out of memory (object count, tree size): no tables, out untouched
    resetChainTables(0);
  }
}

}  // namespace kovra::chain

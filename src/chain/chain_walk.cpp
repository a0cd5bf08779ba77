// Walking a chain: the key nodes from the start along "INPUT" links, numbered, with their
// keys, node times and start clocks collected into the chain tables.
#include "chain/chain_walk.h"

#include <cstring>
#include <unordered_set>

#include "chain/chain_tables.h"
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
  const IDProperty* location = properties::findByWideName(element, kKeyLocation);
  const IDProperty* euler = properties::findByWideName(element, kKeyEuler);
  return readFloat3(location, key.location) && readFloat3(euler, key.euler);
}

class ChainWalk {
 public:
  ChainWalk(bNodeTree* tree, int32_t objectCount, int32_t& clock, int32_t& index)
      : tree_(tree), objectCount_(objectCount), clock_(clock), index_(index) {}

  void walk(bNode* node) {
    if (tree_ == nullptr) return;
    for (auto* link = static_cast<bNodeLink*>(tree_->links.first); link != nullptr; link = link->next) {
      if (link->fromnode != node || !nameIs(link->tosock->identifier, kSocketInput)) continue;
      if (walked_.count(link->tonode) != 0) continue;  // a cycle, or a second link into a walked node
      visit(link->tonode);
    }
  }

 private:
  void visit(bNode* target) {
    IDProperty* nodeTime = nodeInt(target, kNodeTime);
    IDProperty* nodeIndex = nodeInt(target, kNodeIndex);
    console::print(" idp从开始第几个节点  %d  \n", low32(nodeIndex));
    if (!isKeyNode(target)) {
      console::print("不是类型    \n");
      setValue(nodeIndex, index_);
      return;
    }
    walked_.insert(target);

    const IDProperty* record = properties::findByWideName(target->prop, kKeyRecord);
    for (int32_t object = 0; object < objectCount_; ++object) {
      const IDProperty* element = collectionElement(record, object);
      Key key;
      if (element != nullptr && readKey(element, key)) appendKey(object, key.location, key.euler);
    }
    appendNodeSpan(valueOf(nodeTime), clock_);
    clock_ = framesPlus(clock_, valueOf(nodeTime));
    index_ = framesPlus(index_, 1);
    const int labelLength = static_cast<int>(strnlen(target->label, sizeof target->label));
    console::print("iξ时刻nowι_   %d   从开始第几个loc= %d   %.*s\n", clock_, index_, labelLength, target->label);
    setValue(nodeIndex, index_);
    walk(target);
  }

  bNodeTree* tree_;
  int32_t objectCount_;
  int32_t& clock_;
  int32_t& index_;
  std::unordered_set<const bNode*> walked_;
};

}  // namespace

void walkChain(bNodeTree* tree, bNode* node, int32_t objectCount, int32_t& clock, int32_t& index) {
  ChainWalk(tree, objectCount, clock, index).walk(node);
}

void countChainKeys(bNodeTree* tree, bNode* node, int32_t objectCount, int32_t* out) {
  bNode* start = findChainStart(node);
  if (start == nullptr) return;
  resetChainTables(objectCount);

  // The start node's keys open every object's lists.
  const IDProperty* record = properties::findByWideName(start->prop, kKeyRecord);
  for (int32_t object = 0; object < objectCount; ++object) {
    const IDProperty* element = collectionElement(record, object);
    Key key;
    if (!readKey(element, key)) {
      console::print("开始节点 没有 fvp3loc 属性  \n");
      continue;
    }
    console::print("第一个rot =   %f    %f   %f    \n", key.euler[0], key.euler[1], key.euler[2]);
    appendKey(object, key.location, key.euler);
  }

  int32_t clock = 1;
  int32_t index = -1;
  walkChain(tree, start, objectCount, clock, index);

  out[0] = chainLoc().empty() ? 0 : static_cast<int32_t>(chainLoc()[0].size());
  for (const int32_t time : chainNodeTime()) out[1] = framesPlus(out[1], time);
}

}  // namespace kovra::chain

// The links of a node tree grouped by the node they leave, for the passes that follow a
// node's links depth first.
//
// Each group keeps the tree's list order, so a pass that walks a node's group visits the
// same links, in the same order, as a scan of the whole list that skips the links of other
// nodes: built once per pass, the index turns that scan per visited node into a walk of
// the node's own links.
#pragma once

#include <cstdint>
#include <cstddef>
#include <utility>
#include <vector>

#include "chain/node_properties.h"
#include "host/lists.h"
#include "kovra/records.h"

namespace kovra::chain {

class LinkIndex {
 public:
  // The links of `tree` (null: none) that join two nodes and for which keep(link) holds.
  // Throws std::bad_alloc when the index cannot be had.
  template <class Keep>
  LinkIndex(const bNodeTree* tree, Keep keep);

  // Dense ids 0 .. nodeCount() - 1 of the nodes at either end of a kept link; -1 for any
  // other node.
  int32_t idOf(const bNode* node) const { return node != nullptr ? slots_[slotOf(node)].id : -1; }
  int32_t nodeCount() const { return static_cast<int32_t>(groups_.size()); }

  // Positions [first, end) in link() of the links leaving node `id` (-1: none).
  struct Group {
    uint32_t first = 0;
    uint32_t end = 0;
  };
  Group linksFrom(int32_t id) const { return id >= 0 ? groups_[static_cast<size_t>(id)] : Group{}; }
  bNodeLink* link(uint32_t position) const { return links_[position]; }

 private:
  void build(std::vector<bNodeLink*> kept);

  // Node -> id by open addressing with linear probing: one allocation for the whole table.
  struct Slot {
    const bNode* node = nullptr;
    int32_t id = -1;
  };
  // The slot that holds `node`, or the empty slot where it would go.
  size_t slotOf(const bNode* node) const {
    auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node));
    bits = (bits ^ (bits >> 29)) * 0xBF58476D1CE4E5B9ull;
    for (size_t at = static_cast<size_t>(bits >> 32) & mask_;; at = (at + 1) & mask_)
      if (slots_[at].node == node || slots_[at].node == nullptr) return at;
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  std::vector<Group> groups_;
  std::vector<bNodeLink*> links_;  // grouped by fromnode, list order within each group
};

template <class Keep>
LinkIndex::LinkIndex(const bNodeTree* tree, Keep keep) {
  std::vector<bNodeLink*> kept;
  if (tree != nullptr) {
    kept.reserve(static_cast<size_t>(host::countLinks(&tree->links)));
    for (bNodeLink* link : host::linksOf<bNodeLink>(&tree->links))
      if (joinsTwoNodes(link) && keep(link)) kept.push_back(link);
  }
  build(std::move(kept));
}

}  // namespace kovra::chain

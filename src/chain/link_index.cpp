#include "chain/link_index.h"

namespace kovra::chain {

void LinkIndex::build(std::vector<bNodeLink*> kept) {
  // At most two nodes per link, so a table of more than two slots per link never fills
  // (a chain or tree, about one node per link, fills at most half of it).
  size_t capacity = 4;
  while (capacity < 2 * kept.size() + 2) capacity *= 2;
  slots_.resize(capacity);
  mask_ = capacity - 1;
  groups_.reserve(2 * kept.size());
  const auto idFor = [this](const bNode* node) {
    Slot& slot = slots_[slotOf(node)];
    if (slot.node == nullptr) {
      slot.node = node;
      slot.id = static_cast<int32_t>(groups_.size());
      groups_.emplace_back();
    }
    return slot.id;
  };
  std::vector<int32_t> from(kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    from[i] = idFor(kept[i]->fromnode);
    idFor(kept[i]->tonode);
    ++groups_[static_cast<size_t>(from[i])].end;  // count first
  }
  // Counts to [first, end) positions, then place each link after the earlier ones of its
  // group: a stable counting sort, so list order holds within each group.
  uint32_t position = 0;
  for (Group& group : groups_) {
    group.first = position;
    position += group.end;
    group.end = group.first;
  }
  links_.resize(kept.size());
  for (size_t i = 0; i < kept.size(); ++i) links_[groups_[static_cast<size_t>(from[i])].end++] = kept[i];
}

}  // namespace kovra::chain

#include "chain/link_index.h"

namespace kovra::chain {

void LinkIndex::build(std::vector<bNodeLink*> kept) {
  const auto idFor = [this](const bNode* node) {
    const auto inserted = ids_.emplace(node, static_cast<int32_t>(groups_.size()));
    if (inserted.second) groups_.emplace_back();
    return inserted.first->second;
  };
  ids_.reserve(kept.size() + 1);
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

// Host list walking and appending.
#pragma once

#include "kovra/records.h"

namespace kovra::host {

// The element at `index` (0 = first), or null when the index is negative or the list is
// shorter.
inline void* findLink(const ListBase* list, int index) {
  if (index < 0) return nullptr;
  auto* link = static_cast<Link*>(list->first);
  while (link != nullptr && index-- > 0) link = link->next;
  return link;
}

// Tail append: element.next = null, element.prev = old last, old last (or first) -> element.
inline void appendToList(ListBase* list, void* element) {
  auto* link = static_cast<Link*>(element);
  auto* last = static_cast<Link*>(list->last);
  link->next = nullptr;
  link->prev = last;
  if (last != nullptr)
    last->next = link;
  else
    list->first = link;
  list->last = link;
}

// Number of elements from `first` along `next`.
inline int countLinks(const ListBase* list) {
  int count = 0;
  for (auto* link = static_cast<const Link*>(list->first); link != nullptr; link = link->next) ++count;
  return count;
}

}  // namespace kovra::host

// Host list walking and appending.
//
// Every walk of a host list (a ListBase from `first` along `next`, or a bare `next` chain)
// goes through `linksOf` / `chainFrom`: a damaged file or another add-on can leave a list
// whose `next` pointers loop, and a walk that never ends hangs the host. The iteration
// detects a loop with Brent's algorithm (O(1) memory, a handful of extra steps) and then
// ends as if the list had ended there. An element of the loop may be seen once more
// before the loop is detected; a cyclic list is damaged, and the walk only has to end.
#pragma once

#include <climits>
#include <cstddef>

#include "kovra/records.h"

namespace kovra::host {

// A forward range over list elements of type T (any record whose first field is `next`).
template <class T>
class LinkRange {
 public:
  class iterator {
   public:
    explicit iterator(T* first) : current_(first), mark_(first) {}
    T* operator*() const { return current_; }
    bool operator!=(const iterator& other) const { return current_ != other.current_; }
    iterator& operator++() {
      current_ = static_cast<T*>(current_->next);
      // Brent: the hare meets the mark again only inside a loop.
      if (current_ == mark_) {
        current_ = nullptr;
      } else if (++steps_ == power_) {
        mark_ = current_;
        power_ = power_ < (SIZE_MAX >> 1) ? power_ * 2 : power_;
        steps_ = 0;
      }
      return *this;
    }

   private:
    T* current_;
    T* mark_;
    std::size_t steps_ = 0;
    std::size_t power_ = 1;
  };

  explicit LinkRange(T* first) : first_(first) {}
  iterator begin() const { return iterator(first_); }
  iterator end() const { return iterator(nullptr); }

 private:
  T* first_;
};

// The elements of `list` as T (nothing for a null list).
template <class T>
LinkRange<T> linksOf(const ListBase* list) {
  return LinkRange<T>(list != nullptr ? static_cast<T*>(list->first) : nullptr);
}

// The chain that starts at `first` and follows `next`.
template <class T>
LinkRange<T> chainFrom(T* first) {
  return LinkRange<T>(first);
}

// The element at `index` (0 = first), or null when the index is negative or the list is
// shorter.
inline void* findLink(const ListBase* list, int index) {
  if (index < 0) return nullptr;
  for (Link* link : linksOf<Link>(list))
    if (index-- == 0) return link;
  return nullptr;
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

// Number of elements from `first` along `next` (saturates at INT_MAX).
inline int countLinks(const ListBase* list) {
  int count = 0;
  for (Link* link : linksOf<Link>(list)) {
    (void)link;
    if (count == INT_MAX) break;
    ++count;
  }
  return count;
}

}  // namespace kovra::host

// The parent/child registry and its editing operations.
//
// Beside the ordered map the registry keeps a hash index of its keys: for each key its
// list and, for a long list, the set of its children (so an add checks for a duplicate
// without scanning the list). The index changes only together with the map, and every edit
// either completes or leaves both as they were. The keys in order with their lists are also
// kept in an array (KeyOrder), so that the removal's listing and the rebuild's index read
// them without walking the map's nodes. The rebuild reads the keys through an index of its
// own (NestIndex): a compact copy of the fields the walk reads, in key order, which also
// notes whether the nesting walk is below a key right now (so meeting an object of the
// current path again costs one look-up, not a scan of the path) and which records a
// repeated rebuild has nothing to do for. Adds and removals keep it current (a new or
// removed key is ranked in or out at the next rebuild); a clear or a build has it made
// again, as have many new or removed keys between two rebuilds.
#include "hierarchy/registry.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <ostream>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "hierarchy/names.h"
#include "host/lists.h"
#include "text/console.h"

namespace kovra::hierarchy {

namespace {

// ---- Records without recursion ----------------------------------------------------------

// A record with the fields of `from` and no nested records.
void appendShallow(ChildList& to, const ChildRecord& from) {
  ChildRecord& copy = to.emplace_back();
  copy.o = from.o;
  copy.parent = from.parent;
  std::memcpy(copy.matrix, from.matrix, sizeof copy.matrix);
}

// Fills the empty `to` with a deep copy of `from`, level by level from an explicit stack.
// Each list is filled completely before any of its records' lists, so the addresses the
// stack holds stay valid.
void copyNested(const ChildList& from, ChildList& to) {
  std::vector<std::pair<const ChildList*, ChildList*>> pending{{&from, &to}};
  while (!pending.empty()) {
    const auto [source, target] = pending.back();
    pending.pop_back();
    target->reserve(source->size());
    for (const ChildRecord& record : *source) appendShallow(*target, record);
    for (std::size_t i = 0; i < source->size(); ++i)
      if (!(*source)[i].Vpare.empty()) pending.emplace_back(&(*source)[i].Vpare, &(*target)[i].Vpare);
  }
}

// Destroys `list` without allocating: clears a deepest list that still holds nested
// records, from the top again each time. Slow on deep nests; only used when memory for the
// fast way ran out.
void dismantleInPlace(ChildList& list) noexcept {
  while (!list.empty()) {
    ChildList* at = &list;
    for (;;) {
      ChildRecord* deeper = nullptr;
      for (ChildRecord& record : *at)
        if (!record.Vpare.empty()) {
          deeper = &record;
          break;
        }
      if (deeper == nullptr) break;
      at = &deeper->Vpare;
    }
    at->clear();
  }
}

// Destroys `list` with the nested lists moved onto an explicit stack first, so that every
// record is destroyed with an empty list of its own.
void releaseNested(ChildList& list) noexcept {
  if (list.empty()) return;
  std::vector<ChildList> pending;
  ChildList current;
  current.swap(list);
  for (;;) {
    for (ChildRecord& record : current) {
      if (record.Vpare.empty()) continue;
      try {
        pending.push_back(std::move(record.Vpare));  // leaves record.Vpare empty
      } catch (const std::exception&) {
        dismantleInPlace(record.Vpare);
      }
    }
    current.clear();
    if (pending.empty()) return;
    current = std::move(pending.back());
    pending.pop_back();
  }
}

// ---- The registry and its key index ----------------------------------------------------

struct KeyState {
  ChildList* records = nullptr;                // the key's list in the map
  std::unordered_set<const Object*> children;  // the `o` of every record of a long list
};

// Lists up to this long are checked for a duplicate child by a scan (no set to fill and
// release on every build); a longer list gets its set of children when it passes it.
constexpr std::size_t kScannedChildren = 32;

// Whether `child` has a record in the key's list.
bool hasChild(const KeyState& state, const Object* child) {
  if (state.records->size() <= kScannedChildren) {
    for (const ChildRecord& record : *state.records)
      if (record.o == child) return true;
    return false;
  }
  return state.children.count(child) != 0;
}

// Notes the record just appended for a child in the set of a long list, filling the set
// when the list passes the scanned length. Throws std::bad_alloc with the set unchanged.
void noteChild(KeyState& state) {
  const ChildList& records = *state.records;
  if (records.size() <= kScannedChildren) return;
  if (records.size() == kScannedChildren + 1) {
    std::unordered_set<const Object*> children;
    children.reserve(2 * records.size());
    for (const ChildRecord& record : records) children.insert(record.o);
    state.children.swap(children);
    return;
  }
  state.children.insert(records.back().o);
}

// Appends take(entry) for every entry of `registry` in ascending key order to `out`. A large
// map is walked as several runs of neighbouring keys side by side, one step of each in turn:
// each step of a walk waits for a node from memory, and the runs' waits overlap. Throws
// std::bad_alloc.
template <class T, class Take>
void appendInKeyOrder(Registry& registry, std::vector<T>& out, Take take) {
  constexpr size_t kRuns = 16;
  if (registry.size() < 64 * kRuns) {
    for (auto& entry : registry) out.push_back(take(entry));
    return;
  }
  // Run r starts at the first key at or above the r-th of kRuns equal steps of the pointers'
  // range (so runs may be empty), and ends where the next one starts.
  const uintptr_t low = reinterpret_cast<uintptr_t>(registry.begin()->first);
  const uintptr_t step = (reinterpret_cast<uintptr_t>(registry.rbegin()->first) - low) / kRuns + 1;
  Registry::iterator at[kRuns], end[kRuns];
  for (size_t r = 0; r < kRuns; ++r) at[r] = registry.lower_bound(reinterpret_cast<Object*>(low + r * step));
  for (size_t r = 0; r < kRuns; ++r) end[r] = r + 1 < kRuns ? at[r + 1] : registry.end();
  std::vector<T> runs[kRuns];
  for (size_t r = 0; r < kRuns; ++r) runs[r].reserve(2 * registry.size() / kRuns);
  for (bool going = true; going;) {
    going = false;
    for (size_t r = 0; r < kRuns; ++r)
      if (at[r] != end[r]) {
        runs[r].push_back(take(*at[r]));
        ++at[r];
        going = true;
      }
  }
  for (const std::vector<T>& run : runs) out.insert(out.end(), run.begin(), run.end());
}

// The keys in ascending order with their lists, for the rebuild's index and the removal's
// listing, kept from one use to the next: a new key waits in a list of keys added since,
// merged in at the next use, and a removal takes its key out (both linear, as the index and
// the listing are). Walking the map instead reads its nodes in key order, which lie in the
// order the keys were added: one wait on memory per key once the registry outgrows the
// caches. The first use after a build or a clear makes the order from the map, as does one
// after many new keys or after running out of memory; until then adds leave it alone.
class KeyOrder {
 public:
  struct Key {
    const Object* object;
    ChildList* list;  // the key's list in the map (its node stays while the key does)

    // The map's order, between keys and of a key against an object.
    static bool before(const Key& a, const Key& b) { return std::less<const Object*>()(a.object, b.object); }
    static bool beforeObject(const Key& key, const Object* o) { return std::less<const Object*>()(key.object, o); }
  };

  // The registry is empty: the order is made at the next use.
  void reset() noexcept {
    std::vector<Key>().swap(sorted_);
    std::vector<Key>().swap(added_);
    made_ = false;
  }

  void noteAdded(const Object* object, ChildList& list) noexcept {
    if (!made_) return;
    try {
      added_.push_back({object, &list});
    } catch (const std::exception&) {
      made_ = false;
    }
  }

  // The registry's keys in ascending order. Throws std::bad_alloc, leaving the order to be
  // made again.
  const std::vector<Key>& keys(Registry& registry) {
    const bool merge = made_ && added_.size() <= sorted_.size() / 8;
    made_ = false;
    if (merge) {
      mergeAdded();
    } else {
      sorted_.clear();
      sorted_.reserve(registry.size());
      appendInKeyOrder(registry, sorted_, [](Registry::value_type& entry) { return Key{entry.first, &entry.second}; });
    }
    added_.clear();
    made_ = true;
    return sorted_;
  }

  // `object`, a key when keys() was last called, is no longer one.
  void noteRemoved(const Object* object) noexcept {
    if (!made_) return;
    if (!added_.empty()) {  // not merged yet: made again at the next use
      made_ = false;
      return;
    }
    const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), object, Key::beforeObject);
    if (at != sorted_.end() && at->object == object) sorted_.erase(at);
  }

 private:
  // Merges the added keys (none of them listed yet) from the back, so that the keys below
  // the smallest added one stay where they are.
  void mergeAdded() {
    if (added_.empty()) return;
    std::sort(added_.begin(), added_.end(), Key::before);
    std::size_t listed = sorted_.size(), pending = added_.size();
    sorted_.resize(listed + pending);
    for (std::size_t to = listed + pending; pending > 0;) {
      if (listed > 0 && Key::before(added_[pending - 1], sorted_[listed - 1]))
        sorted_[--to] = sorted_[--listed];
      else
        sorted_[--to] = added_[--pending];
    }
  }

  std::vector<Key> sorted_;  // the keys in order, but those added since
  std::vector<Key> added_;
  bool made_ = false;
};

KeyOrder gKeyOrder;

// The rebuild's view of the keys, made again after a clear or a build, and brought up to
// date after adds and removals (see noteAppended, noteNewKey and noteRemovedKey): the keys
// in ascending order, each with its list, a compact copy of what the walk reads of every
// record of the lists (its RecordView; the views of all keys lie side by side in key order,
// but those of a key grown by adds or new), and an open-addressing table from a key to its
// rank. A large registry's lists lie far apart in memory and in no key order: the walk
// reads the views one key after another and goes to the records themselves only to follow
// a nested list, or to change or copy a list.
//
// A record of a key's own list is settled once the walk below it found nothing to do: its
// nested list was kept and names no key. It stays so while the index is current and its
// object a key, and later walks pass it by. Its nested list lies in the key's own tree,
// which only the walk below the key changes; that walk's look-ups of the list's objects
// stay as they are; and the keep rule matched it on a record with an object that is no key,
// whose own nested list no walk changes. A key whose records are all settled or name no
// key is idle: the walk passes it by one flag. A new key changes that only for the records
// that name it and the settled records whose nested lists may name it (told by a signature
// of their objects); a removed key only for the records that name it, which then name no
// key.
struct RecordView {
  const Object* o;      // the record's object
  ChildRecord* nested;  // the record's nested list: its records and count
  std::uint32_t nestedCount;
  std::uint32_t childKey;   // the rank of o's key: kNone, or kUnknown until first looked up
  std::uint32_t signature;  // once settled, signatureOf each object of the nested list, or-ed
  bool settled;
};

struct NestKey {
  ChildRecord* records;  // the key's list (its length stays while the index is current)
  RecordView* views;     // one per record, in list order
  std::uint32_t count;
  bool onPath;  // the nesting walk is below this key
};

class NestIndex {
 public:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  static constexpr std::uint32_t kUnknown = kNone - 1;
  static constexpr std::size_t kKeptKeys = 4096;
  static constexpr std::size_t kMostNewKeys = 64;

  bool current() const { return current_; }
  void invalidate() noexcept { current_ = false; }
  // Frees a large index; a small one keeps its arrays for the next build.
  void release() noexcept {
    current_ = false;
    if (keys_.capacity() <= kKeptKeys) return;
    std::vector<NestKey>().swap(keys_);
    std::vector<const Object*>().swap(objects_);
    std::vector<Slot>().swap(slots_);
    std::vector<RecordView>().swap(views_);
    std::vector<std::uint8_t>().swap(idle_);
    std::vector<KeyOrder::Key>().swap(newKeys_);
    std::vector<std::uint32_t>().swap(removedRanks_);
    grown_.clear();
  }

  // A bit per object, for RecordView::signature.
  static std::uint32_t signatureOf(const Object* o) { return std::uint32_t{1} << (hash(o) >> 59); }

  // Throws std::bad_alloc, leaving the index not current. Counts are 32-bit: a list as
  // long as 2^32 records would not fit in memory.
  void make(const std::vector<KeyOrder::Key>& ordered) {
    current_ = false;
    if (ordered.size() >= kUnknown) throw std::bad_alloc();  // ranks are 32-bit
    keys_.clear();
    objects_.clear();
    idle_.clear();
    grown_.clear();
    std::vector<KeyOrder::Key>().swap(newKeys_);  // (few at most: made as they come)
    std::vector<std::uint32_t>().swap(removedRanks_);
    keys_.reserve(ordered.size());
    objects_.reserve(ordered.size());
    std::size_t records = 0;
    constexpr std::size_t kAhead = 16;  // the lists lie far apart: each is asked for ahead
    for (std::size_t rank = 0; rank < ordered.size(); ++rank) {
      if (rank + kAhead < ordered.size()) __builtin_prefetch(ordered[rank + kAhead].list);
      const KeyOrder::Key& entry = ordered[rank];
      const ChildList& list = *entry.list;
      if (list.size() >= kUnknown) throw std::bad_alloc();
      keys_.push_back({const_cast<ChildRecord*>(list.data()), nullptr, static_cast<std::uint32_t>(list.size()), false});
      objects_.push_back(entry.object);
      records += list.size();
    }
    views_.resize(records);
    idle_.assign(keys_.size(), 0);
    records = 0;
    for (std::size_t rank = 0; rank < keys_.size(); ++rank) {
      if (rank + kAhead < keys_.size()) __builtin_prefetch(keys_[rank + kAhead].records);
      NestKey& key = keys_[rank];
      key.views = views_.data() + records;
      for (std::uint32_t i = 0; i < key.count; ++i) {
        const ChildRecord& record = key.records[i];
        if (record.Vpare.size() >= kUnknown) throw std::bad_alloc();
        key.views[i] = viewOf(record);
      }
      records += key.count;
    }
    fillSlots();
    // Every record's key, looked up here in one pass whose look-ups do not wait for each
    // other (the walk would look each up when it reaches it, between reads of its own).
    for (std::uint32_t rank = 0; rank < keys_.size(); ++rank) {
      if (rank + kAhead < keys_.size() && keys_[rank + kAhead].count != 0)
        __builtin_prefetch(&slots_[hash(keys_[rank + kAhead].views[0].o) >> shift_]);
      for (std::uint32_t i = 0; i < keys_[rank].count; ++i) childKey(rank, i);
    }
    current_ = true;
  }

  // Takes in the record just appended to the list of key `parent` by an add that made no
  // new key: the key's views grow by the record's (not settled) and the key is no longer
  // idle. Every other view and mark stays true, so the next rebuild walks only what the add
  // can change: the set of keys and their ranks are the same, the key's earlier records
  // keep their fields, and a kept nested copy of this list still shares the record the keep
  // rule matched it on. Leaves the index not current when it cannot take the record in.
  void noteAppended(const Object* parent, const ChildList& list) noexcept {
    if (!current_) return;
    if (isNewKey(parent)) return;  // its views are made when it is ranked
    const std::uint32_t rank = lookUp(parent);
    if (rank == kNone || list.size() >= kUnknown || list.size() != std::size_t{keys_[rank].count} + 1) {
      current_ = false;
      return;
    }
    NestKey& key = keys_[rank];
    try {
      // The views of a key that grows move to a list of its own, which then grows as lists do.
      std::vector<RecordView>& views = grown_[parent];
      if (views.empty()) views.assign(key.views, key.views + key.count);
      views.push_back(viewOf(list.back()));
      key.views = views.data();
    } catch (const std::exception&) {
      current_ = false;
      return;
    }
    key.records = const_cast<ChildRecord*>(list.data());
    key.count = static_cast<std::uint32_t>(list.size());
    idle_[rank] = 0;
  }

  // Takes in a key just made by an add, `object` with its list, to be ranked at the next
  // rebuild (applyEdits). Leaves the index not current when making it again is cheaper, or
  // after more new keys than an add looks through.
  void noteNewKey(const Object* object, ChildList& list) noexcept {
    if (!current_) return;
    if (!roomForEdit()) {
      current_ = false;
      return;
    }
    try {
      newKeys_.push_back({object, &list});
    } catch (const std::exception&) {
      current_ = false;
    }
  }

  // Takes in the removal of key `object`, applied at the next rebuild (applyEdits); its list
  // is gone, and nothing of it is read again. Leaves the index not current when making it
  // again is cheaper.
  void noteRemovedKey(const Object* object) noexcept {
    if (!current_) return;
    for (auto key = newKeys_.begin(); key != newKeys_.end(); ++key)
      if (key->object == object) {  // made since and not ranked: as if never made
        newKeys_.erase(key);
        return;
      }
    const std::uint32_t rank = lookUp(object);
    if (rank == kNone || !roomForEdit()) {
      current_ = false;
      return;
    }
    try {
      removedRanks_.push_back(rank);
    } catch (const std::exception&) {
      current_ = false;
    }
  }

  // Takes the keys removed and made since the index was made out and in, as making it again
  // would, keeping what the earlier walks settled. A removed key's rank goes, and the later
  // ranks move down; a record that names it names no key, which keeps its nested list, as
  // a settled one does. A new key moves the later ranks up, a record that names it has it
  // looked up, and a settled record whose nested list may name it is walked again, as are
  // their keys. Leaves the index not current when memory runs out.
  void applyEdits() noexcept {
    if (!current_ || (newKeys_.empty() && removedRanks_.empty())) return;
    try {
      if (!removedRanks_.empty()) dropRemovedKeys();
      if (!newKeys_.empty()) insertNewKeys();
    } catch (const std::exception&) {
      current_ = false;
    }
    newKeys_.clear();
    removedRanks_.clear();
  }

  std::size_t size() const { return keys_.size(); }
  bool idle(std::size_t rank) const { return idle_[rank] != 0; }
  void setIdle(std::size_t rank, bool idle) { idle_[rank] = idle ? 1 : 0; }
  NestKey& operator[](std::size_t rank) { return keys_[rank]; }

  // The rank of `o` among the keys, or kNone. `near` is a rank where `o` may well be found
  // or fall between two keys (the walk passes the key whose records it copies): children
  // often lie next to their parent in memory, so their neighbours in key order settle most
  // look-ups without the table.
  std::uint32_t find(const Object* o, std::uint32_t near) const {
    const std::uint32_t settled = besideKey(o, near);
    return settled != kUnsettled ? settled : lookUp(o);
  }

  // The rank of the key of record `index` of key `rank`'s own list, looked up once while the
  // index is current.
  std::uint32_t childKey(std::uint32_t rank, std::size_t index) {
    RecordView& view = keys_[rank].views[index];
    if (view.childKey == kUnknown) view.childKey = find(view.o, rank);
    return view.childKey;
  }

  // find(o, owner) for record `index` of a list that copies key `owner`'s records: where
  // the owner's record there has the same object, its looked-up key serves.
  std::uint32_t findInCopy(const Object* o, std::uint32_t owner, std::size_t index) {
    const NestKey& key = keys_[owner];
    if (index < key.count && key.views[index].o == o) return childKey(owner, index);
    return find(o, owner);
  }

  // Notes the nested list of record `index` of key `rank` after the walk replaced it (its
  // length is at most that of a key's list, or 0).
  void noteNested(std::uint32_t rank, std::size_t index) noexcept {
    RecordView& view = keys_[rank].views[index];
    const ChildList& nested = keys_[rank].records[index].Vpare;
    view.nested = const_cast<ChildRecord*>(nested.data());
    view.nestedCount = static_cast<std::uint32_t>(nested.size());
  }

  // Asks the memory for what the walk below key `rank` reads first (its settled records
  // need nothing), in two steps: `step` 0 the entries of its records' objects' keys and the
  // records' nested lists, 1 those keys' views (after their entries had time to arrive).
  void fetchAhead(std::size_t rank, int step) const {
    const NestKey& key = keys_[rank];
    const std::uint32_t count = std::min<std::uint32_t>(key.count, 2);
    for (std::uint32_t i = 0; i < count; ++i) {
      const RecordView& view = key.views[i];
      if (view.childKey == kUnknown) {
        if (step == 0) __builtin_prefetch(&slots_[hash(view.o) >> shift_]);
        continue;
      }
      if (view.childKey == kNone) continue;
      if (view.settled) continue;
      if (step == 0) {
        __builtin_prefetch(&keys_[view.childKey]);
        if (view.nestedCount != 0) __builtin_prefetch(view.nested);
      } else {
        __builtin_prefetch(keys_[view.childKey].views);
      }
    }
  }

 private:
  static RecordView viewOf(const ChildRecord& record) {
    return {record.o, const_cast<ChildRecord*>(record.Vpare.data()), static_cast<std::uint32_t>(record.Vpare.size()),
            kUnknown, 0, false};
  }

  // Whether one more edit fits in before the next rebuild (each costs the rebuild a look
  // through the new keys per record that names no key).
  bool roomForEdit() const { return newKeys_.size() + removedRanks_.size() < std::min(kMostNewKeys, keys_.size() / 8); }

  void dropRemovedKeys() {
    std::vector<std::uint32_t>& gone = removedRanks_;
    std::sort(gone.begin(), gone.end());
    // Old rank r, not removed, moves down by the removed ranks below it.
    const auto removed = [&gone](std::uint32_t rank) { return std::binary_search(gone.begin(), gone.end(), rank); };
    const auto moved = [&gone](std::uint32_t rank) {
      return rank - static_cast<std::uint32_t>(std::lower_bound(gone.begin(), gone.end(), rank) - gone.begin());
    };
    for (const std::uint32_t rank : gone) {
      eraseSlot(objects_[rank]);
      grown_.erase(objects_[rank]);
    }
    std::size_t to = 0;
    for (std::size_t rank = 0, next = 0; rank < keys_.size(); ++rank) {
      if (next < gone.size() && gone[next] == rank) {
        ++next;
        continue;
      }
      keys_[to] = keys_[rank], objects_[to] = objects_[rank], idle_[to] = idle_[rank];
      ++to;
    }
    keys_.resize(to), objects_.resize(to), idle_.resize(to);
    for (NestKey& key : keys_)
      for (std::uint32_t i = 0; i < key.count; ++i) {
        RecordView& view = key.views[i];
        if (view.childKey >= kUnknown) continue;
        if (removed(view.childKey)) {
          view.childKey = kNone;
          view.settled = false;  // a record settles only below a key
        } else {
          view.childKey = moved(view.childKey);
        }
      }
    for (Slot& slot : slots_)
      if (slot.object != nullptr) slot.rank = moved(slot.rank);
  }

  // Empties the slot of key `o`, moving up the later slots of its run that may stand there,
  // so that every look-up still finds its key before an empty slot.
  void eraseSlot(const Object* o) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = hash(o) >> shift_;
    while (slots_[hole].object != o) hole = (hole + 1) & mask;
    for (std::size_t at = (hole + 1) & mask; slots_[at].object != nullptr; at = (at + 1) & mask) {
      const std::size_t home = hash(slots_[at].object) >> shift_;
      // The entry at `at` may move to the hole when its home is not within (hole, at].
      const bool between = hole < at ? (home > hole && home <= at) : (home > hole || home <= at);
      if (between) continue;
      slots_[hole] = slots_[at];
      hole = at;
    }
    slots_[hole] = Slot{};
  }

  // Whether `o` is among the keys noted by noteNewKey (at most kMostNewKeys).
  bool isNewKey(const Object* o) const {
    for (const KeyOrder::Key& key : newKeys_)
      if (key.object == o) return true;
    return false;
  }

  void insertNewKeys() {
    std::sort(newKeys_.begin(), newKeys_.end(), KeyOrder::Key::before);
    const std::size_t added = newKeys_.size(), old = keys_.size();
    if (old + added >= kUnknown) throw std::bad_alloc();  // ranks are 32-bit
    // New key i goes between old ranks below[i] - 1 and below[i], to rank below[i] + i;
    // old rank r moves up by the new keys below it.
    std::vector<std::uint32_t> below(added);
    for (std::size_t i = 0; i < added; ++i)
      below[i] = static_cast<std::uint32_t>(
          std::lower_bound(objects_.begin(), objects_.end(), newKeys_[i].object, std::less<const Object*>()) -
          objects_.begin());
    const auto moved = [&below](std::uint32_t rank) {
      return rank + static_cast<std::uint32_t>(std::upper_bound(below.begin(), below.end(), rank) - below.begin());
    };
    std::vector<NestKey> keys;
    std::vector<const Object*> objects;
    std::vector<std::uint8_t> idle, made;  // made: 1 for a new key
    keys.reserve(old + added), objects.reserve(old + added), idle.reserve(old + added), made.reserve(old + added);
    for (std::size_t r = 0, i = 0; r <= old; ++r) {
      for (; i < added && below[i] == r; ++i) {
        const ChildList& list = *newKeys_[i].list;
        if (list.size() >= kUnknown) throw std::bad_alloc();
        std::vector<RecordView>& views = grown_[newKeys_[i].object];
        views.clear();
        views.reserve(list.size());
        for (const ChildRecord& record : list) views.push_back(viewOf(record));
        keys.push_back({const_cast<ChildRecord*>(list.data()), views.data(), static_cast<std::uint32_t>(list.size()), false});
        objects.push_back(newKeys_[i].object);
        idle.push_back(0);
        made.push_back(1);
      }
      if (r == old) break;
      keys.push_back(keys_[r]);
      objects.push_back(objects_[r]);
      idle.push_back(idle_[r]);
      made.push_back(0);
    }
    std::uint32_t newSignatures = 0;
    for (const KeyOrder::Key& key : newKeys_) newSignatures |= signatureOf(key.object);
    const auto isNew = [this](const Object* o) {
      const auto at = std::lower_bound(newKeys_.begin(), newKeys_.end(), o, KeyOrder::Key::beforeObject);
      return at != newKeys_.end() && at->object == o;
    };
    for (std::size_t rank = 0; rank < keys.size(); ++rank) {
      if (made[rank]) continue;
      for (std::uint32_t i = 0; i < keys[rank].count; ++i) {
        RecordView& view = keys[rank].views[i];
        if (view.childKey < kUnknown) {
          view.childKey = moved(view.childKey);
        } else if (view.childKey == kNone && isNew(view.o)) {
          view.childKey = kUnknown;
          view.settled = false;
          idle[rank] = 0;
        }
        if (view.settled && (view.signature & newSignatures) != 0) {
          view.settled = false;
          idle[rank] = 0;
        }
      }
    }
    keys_.swap(keys);
    objects_.swap(objects);
    idle_.swap(idle);
    if (2 * keys_.size() > slots_.size()) {
      fillSlots();
      return;
    }
    for (Slot& slot : slots_)
      if (slot.object != nullptr) slot.rank = moved(slot.rank);
    for (std::size_t i = 0; i < added; ++i) insertSlot(static_cast<std::uint32_t>(below[i] + i));
  }

  // The hash table of the keys, two slots per key at least.
  void fillSlots() {
    int bits = 4;
    while ((std::size_t{1} << bits) < 2 * keys_.size()) ++bits;
    shift_ = 64 - bits;
    slots_.assign(std::size_t{1} << bits, Slot{});
    constexpr std::size_t kAhead = 16;  // the slots lie far apart: each is asked for ahead
    for (std::uint32_t rank = 0; rank < keys_.size(); ++rank) {
      if (rank + kAhead < keys_.size()) __builtin_prefetch(&slots_[hash(objects_[rank + kAhead]) >> shift_], 1);
      insertSlot(rank);
    }
  }

  void insertSlot(std::uint32_t rank) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash(objects_[rank]) >> shift_;
    while (slots_[at].object != nullptr) at = (at + 1) & mask;
    slots_[at] = {objects_[rank], rank};
  }

  // kNone, the rank of `o`, or kUnsettled when the keys at `near` and after it do not tell.
  static constexpr std::uint32_t kUnsettled = kNone - 2;

  std::uint32_t besideKey(const Object* o, std::uint32_t near) const {
    const std::less<const Object*> below;
    const std::size_t n = keys_.size();
    for (std::size_t at = near; at < n && at <= std::size_t{near} + 1; ++at) {
      if (objects_[at] == o) return static_cast<std::uint32_t>(at);
      if (below(objects_[at], o) && (at + 1 == n || below(o, objects_[at + 1]))) return kNone;
    }
    return kUnsettled;
  }

  std::uint32_t lookUp(const Object* o) const {
    const std::uint64_t h = hash(o);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = h >> shift_;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.object == o) return slot.rank;
      if (slot.object == nullptr) return kNone;
    }
  }

  // Objects often lie at one stride apart, so the address is mixed fully (murmur3's finish).
  static std::uint64_t hash(const Object* o) {
    std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(o));
    h = (h ^ h >> 33) * 0xFF51AFD7ED558CCDull;
    h = (h ^ h >> 33) * 0xC4CEB9FE1A85EC53ull;
    return h ^ h >> 33;
  }

  std::vector<NestKey> keys_;
  std::vector<const Object*> objects_;  // the keys themselves, by rank
  std::vector<RecordView> views_;       // the NestKey::views of every key, in key order
  std::vector<std::uint8_t> idle_;      // by rank, 1 for an idle key
  // Open addressing by hash, holding each key itself, so that a look-up reads one place.
  struct Slot {
    const Object* object = nullptr;  // null: empty
    std::uint32_t rank = 0;
  };
  std::vector<Slot> slots_;
  std::unordered_map<const Object*, std::vector<RecordView>> grown_;  // views of keys grown by adds, or new
  std::vector<KeyOrder::Key> newKeys_;   // keys made by adds since, not ranked yet
  std::vector<std::uint32_t> removedRanks_;  // ranks of keys removed since
  int shift_ = 64;
  bool current_ = false;
};

NestIndex gNest;

Registry gRegistry;
std::unordered_map<const Object*, KeyState> gKeys;

int keyCount() { return static_cast<int>(gRegistry.size()); }

void dropEverything() noexcept {
  gNest.release();
  gKeyOrder.reset();
  gKeys.clear();
  gRegistry.clear();
}

// ---- Nesting -------------------------------------------------------------------------------

// A list as the walk sees it: records and count.
struct Span {
  const ChildRecord* records;
  std::size_t count;
};
Span spanOf(const ChildList& list) { return {list.data(), list.size()}; }

// The keep rule of the rebuild: an old nested list that still shares a child, with as many
// nested records, with the registry's list (read from the key's views) is left as it is.
// Long lists are matched through a hash set of (child, nested count) of one side instead
// of every pair.
struct ChildAndCount {
  const Object* o;
  std::size_t count;
  bool operator==(const ChildAndCount& other) const { return o == other.o && count == other.count; }
};
struct ChildAndCountHash {
  std::size_t operator()(const ChildAndCount& key) const {
    return std::hash<const Object*>()(key.o) ^ (key.count * 0x9E3779B97F4A7C15ull);
  }
};

bool stillMatches(const NestKey& current, Span nested) {
  const RecordView* views = current.views;
  if (std::size_t{current.count} * nested.count <= 16) {
    for (std::size_t i = 0; i < current.count; ++i)
      for (std::size_t j = 0; j < nested.count; ++j)
        if (views[i].o == nested.records[j].o && views[i].nestedCount == nested.records[j].Vpare.size())
          return true;
    return false;
  }
  std::unordered_set<ChildAndCount, ChildAndCountHash> seen;
  if (current.count <= nested.count) {
    seen.reserve(current.count);
    for (std::size_t i = 0; i < current.count; ++i) seen.insert({views[i].o, views[i].nestedCount});
    for (std::size_t j = 0; j < nested.count; ++j)
      if (seen.count({nested.records[j].o, nested.records[j].Vpare.size()}) != 0) return true;
    return false;
  }
  seen.reserve(nested.count);
  for (std::size_t j = 0; j < nested.count; ++j) seen.insert({nested.records[j].o, nested.records[j].Vpare.size()});
  for (std::size_t i = 0; i < current.count; ++i)
    if (seen.count({views[i].o, views[i].nestedCount}) != 0) return true;
  return false;
}

// One nested list being refilled: its records, its next record, the key whose records it
// copies (on the path while the frame is on the stack) and, for a list just filled by
// copying, the records it copies.
//
// A copy is made one level at a time: a list filled from `source` holds records without
// nested lists that stand for deep copies of the source records' lists. Visiting such a
// record either copies its stand-in list in full (its object is no key: it keeps its list),
// drops it (its object closes a loop), keeps it one more level (the keep rule matches, so the
// stand-in's records stand for the next level), or replaces it with its object's records.
// The result is that of copying every list in full and refilling the copies, without the
// copies that the walk replaces one level further down. Sources lie in other keys' trees,
// which the walk below one key does not change.
struct Frame {
  ChildRecord* records;
  std::size_t count;
  std::size_t next;
  std::uint32_t owner;
  const ChildRecord* source;
};

ChildList oneLevelOf(Span from) {
  ChildList level;
  level.reserve(from.count);
  for (std::size_t i = 0; i < from.count; ++i) appendShallow(level, from.records[i]);
  return level;
}

// Walks the frames on the stack until it is empty: a record whose object is not a key
// keeps its list; one whose object is on the path closes the loop with an empty list; any
// other keeps a still-matching list or gets a copy of its object's records, and is walked
// in turn.
void walkFrames(std::vector<Frame>& stack) {
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.count) {
      gNest[top.owner].onPath = false;
      stack.pop_back();
      continue;
    }
    const std::size_t index = top.next++;
    ChildRecord& record = top.records[index];
    const ChildList* standIn = top.source != nullptr ? &top.source[index].Vpare : nullptr;
    const std::uint32_t found = gNest.findInCopy(record.o, top.owner, index);
    if (found == NestIndex::kNone) {
      if (standIn != nullptr && !standIn->empty()) {
        ChildList copy(*standIn);
        record.Vpare.swap(copy);
      }
      continue;
    }
    NestKey& state = gNest[found];
    if (state.onPath) {
      record.Vpare.clear();
      continue;
    }
    const bool keep = stillMatches(state, spanOf(standIn != nullptr ? *standIn : record.Vpare));
    if (!keep || standIn != nullptr) {
      ChildList level = oneLevelOf(keep ? spanOf(*standIn) : Span{state.records, state.count});
      record.Vpare.swap(level);
    }
    stack.push_back({record.Vpare.data(), record.Vpare.size(), 0, found,
                     keep ? (standIn != nullptr ? standIn->data() : nullptr) : state.records});
    state.onPath = true;
  }
}

// Whether no record of the kept nested list of `view` (which copies key `owner`'s records)
// has a key for its object: walking the list would then change nothing. Then `signature`
// holds the list's objects' signatures.
bool namesNoKey(const RecordView& view, std::uint32_t owner, std::uint32_t& signature) {
  signature = 0;
  for (std::uint32_t j = 0; j < view.nestedCount; ++j) {
    const Object* o = view.nested[j].o;
    if (gNest.findInCopy(o, owner, j) != NestIndex::kNone) return false;
    signature |= NestIndex::signatureOf(o);
  }
  return true;
}

// Refills the nested lists below one key's records, depth first in list order. The key's
// own records are read through its views, and a record's view follows its nested list
// when that is replaced. Notes whether the key is idle afterwards. On running out of memory
// a record keeps its old list or gets its copy's first levels only, and the exception
// leaves with path flags still set (the caller makes the index again).
void nestBelow(std::uint32_t rank, std::vector<Frame>& stack) {
  NestKey& key = gNest[rank];
  bool idle = true;
  for (std::uint32_t index = 0; index < key.count; ++index) {
    RecordView& view = key.views[index];
    if (view.settled) continue;
    const std::uint32_t found = gNest.childKey(rank, index);
    if (found == NestIndex::kNone) continue;
    NestKey& state = gNest[found];
    if (found == rank) {  // the key is its own child: the record closes the loop
      if (view.nestedCount != 0) {
        key.records[index].Vpare.clear();
        gNest.noteNested(rank, index);
      }
      idle = false;
      continue;
    }
    if (!stillMatches(state, {view.nested, view.nestedCount})) {
      ChildList level = oneLevelOf({state.records, state.count});
      key.records[index].Vpare.swap(level);
      gNest.noteNested(rank, index);
      stack.push_back({view.nested, view.nestedCount, 0, found, state.records});
    } else if (namesNoKey(view, found, view.signature)) {
      view.settled = true;
      continue;
    } else {
      stack.push_back({view.nested, view.nestedCount, 0, found, nullptr});
    }
    idle = false;
    key.onPath = true;
    state.onPath = true;
    walkFrames(stack);
    key.onPath = false;
  }
  gNest.setIdle(rank, idle);
}

// Every key in ascending order, asking the memory for what the walk below a key reads a
// few keys ahead. Throws std::bad_alloc with the index no longer current.
void nestAll() {
  gNest.applyEdits();
  if (!gNest.current()) gNest.make(gKeyOrder.keys(gRegistry));
  std::vector<Frame> stack;
  constexpr std::size_t kAhead = 64;
  const std::size_t n = gNest.size();
  try {
    for (std::size_t rank = 0; rank < n; ++rank) {
      if (rank + 2 * kAhead < n && !gNest.idle(rank + 2 * kAhead)) gNest.fetchAhead(rank + 2 * kAhead, 0);
      if (rank + kAhead < n && !gNest.idle(rank + kAhead)) gNest.fetchAhead(rank + kAhead, 1);
      if (!gNest.idle(rank)) nestBelow(static_cast<std::uint32_t>(rank), stack);
    }
  } catch (...) {
    gNest.invalidate();
    throw;
  }
}

void printRebuildLine() {
  text::console::narrow() << text::console::gbk("ΔΔ再建父子嵌套关系 Do父Vpare子相对父ιGG.size") << gRegistry.size() << std::endl;
}

// The line an add prints, "<head><child's name><middle><parent's name><tail><key count>\n",
// with the bytes print() would write for the format "<head>%.*s<middle>%.*s<tail>%d\n" and
// the names bounded by their fields. It runs once per object of a build, so it is put
// together here rather than by printf: the literals' GBK bytes are looked up once, the
// line is written with one fwrite.
class AddedLine {
 public:
  AddedLine(const char* head, const char* middle, const char* tail) : parts_{{head}, {middle}, {tail}} {}

  void print(const Object& child, const Object& parent, int count) {
    char line[3 * kMaxPart + 2 * sizeof child.id.name + 16];
    std::size_t at = 0;
    const auto put = [&line, &at](const char* bytes, std::size_t length) {
      std::memcpy(line + at, bytes, length);
      at += length;
    };
    const auto putPart = [&put](Part& part) {
      const char* bytes = part.bytes();
      put(bytes, strnlen(bytes, kMaxPart));
    };
    putPart(parts_[0]);
    put(child.id.name, strnlen(child.id.name, sizeof child.id.name));
    putPart(parts_[1]);
    put(parent.id.name, strnlen(parent.id.name, sizeof parent.id.name));
    putPart(parts_[2]);
    at = static_cast<std::size_t>(std::to_chars(line + at, line + sizeof line - 1, count).ptr - line);
    line[at++] = '\n';
    std::fwrite(line, 1, at, stdout);
  }

 private:
  static constexpr std::size_t kMaxPart = 64;  // the literals' GBK bytes are far shorter

  // A literal and its GBK bytes, kept once converted (out of memory, the conversion is
  // tried again on the next line).
  struct Part {
    const char* utf8;
    const char* gbk = nullptr;
    const char* bytes() {
      if (gbk != nullptr) return gbk;
      const char* converted = text::console::gbk(utf8);
      if (converted != utf8) gbk = converted;
      return converted;
    }
  };
  Part parts_[3];
};

// Adds the record, or throws std::bad_alloc with the registry unchanged.
void addOrThrow(Object* child) {
  Object* parent = child->parent;
  if (parent == nullptr) return;
  const auto found = gKeys.find(parent);
  if (found != gKeys.end()) {
    KeyState& state = found->second;
    if (hasChild(state, child)) return;
    ChildRecord& record = state.records->emplace_back();
    record.o = child;
    record.parent = parent;
    try {
      noteChild(state);
    } catch (...) {
      state.records->pop_back();
      gNest.invalidate();  // the list may have moved
      throw;
    }
    gNest.noteAppended(parent, *state.records);
    static AddedLine line{"在原来子物,再添加一个 =", "    父=", "   size= "};
    line.print(*child, *parent, keyCount());
    return;
  }
  KeyState state;
  const auto entry = gRegistry.emplace(parent, ChildList{}).first;
  try {
    ChildRecord& record = entry->second.emplace_back();
    record.o = child;
    record.parent = parent;
    state.records = &entry->second;
    gKeys.emplace(parent, std::move(state));
  } catch (...) {
    gRegistry.erase(entry);
    throw;
  }
  gKeyOrder.noteAdded(parent, entry->second);
  gNest.noteNewKey(parent, entry->second);
  static AddedLine line{"添加了一个子物体=", "   父=", "   size= "};
  line.print(*child, *parent, keyCount());
}

}  // namespace

// ---- Records -------------------------------------------------------------------------------

ChildRecord::ChildRecord(const ChildRecord& other) : o(other.o), parent(other.parent) {
  std::memcpy(matrix, other.matrix, sizeof matrix);
  copyNested(other.Vpare, Vpare);
}

ChildRecord& ChildRecord::operator=(const ChildRecord& other) {
  if (this != &other) {
    ChildRecord copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// `other` may lie inside this record's nested list: the old list is kept alive until the
// fields are moved.
ChildRecord& ChildRecord::operator=(ChildRecord&& other) noexcept {
  if (this != &other) {
    ChildList old;
    old.swap(Vpare);
    o = other.o;
    parent = other.parent;
    std::memcpy(matrix, other.matrix, sizeof matrix);
    Vpare.swap(other.Vpare);
  }
  return *this;
}

ChildRecord::~ChildRecord() { releaseNested(Vpare); }

// ---- Registry ------------------------------------------------------------------------------

const Registry& registry() { return gRegistry; }

const ChildList* childRecords(const Object* parent) {
  const auto found = gKeys.find(parent);
  return found != gKeys.end() ? found->second.records : nullptr;
}

void addChild(Object* child) noexcept {
  try {
    addOrThrow(child);
  } catch (const std::exception&) {
  }
}

void clear() noexcept {
  text::console::print("ΔΔ清空父子层级GGLIB  size=%d  \n", keyCount());
  dropEverything();
}

// Every key's line, in key order, the removal's line after the removed key's. The names are
// read ahead of the printing (a large registry keeps its objects far apart in memory), from
// the ordered list of the keys; without memory for the list the map is printed as it is
// walked.
void removeParent(const Object* object) noexcept {
  const auto printRemoval = [object]() {
    text::console::print("删除这个物件从父子层级   %.*s   \n", printedLength(object->id.name), object->id.name);
  };
  const auto found = gRegistry.find(const_cast<Object*>(object));
  const std::vector<KeyOrder::Key>* keys = nullptr;
  try {
    keys = &gKeyOrder.keys(gRegistry);
  } catch (const std::exception&) {
  }
  if (keys == nullptr) {
    for (const auto& entry : gRegistry) {
      text::console::print("总父=%.*s   \n", printedLength(entry.first->id.name), entry.first->id.name);
      if (entry.first == object) printRemoval();
    }
  } else {
    const std::vector<KeyOrder::Key>& ordered = *keys;
    constexpr size_t kAhead = 32;
    const auto fetchName = [&ordered](size_t i) {  // the field may span two cache lines
      __builtin_prefetch(ordered[i].object->id.name);
      __builtin_prefetch(ordered[i].object->id.name + sizeof ordered[i].object->id.name - 1);
    };
    for (size_t i = 0; i < ordered.size() && i < kAhead; ++i) fetchName(i);
    const char* line = text::console::gbk("总父=%.*s   \n");
    for (size_t i = 0; i < ordered.size(); ++i) {
      if (i + kAhead < ordered.size()) fetchName(i + kAhead);
      const Object* key = ordered[i].object;
      std::printf(line, printedLength(key->id.name), key->id.name);
      if (key == object) printRemoval();
    }
  }
  if (found == gRegistry.end()) return;
  gNest.noteRemovedKey(object);
  gKeyOrder.noteRemoved(object);
  gKeys.erase(object);
  gRegistry.erase(found);
}

void rebuildNesting() noexcept {
  printRebuildLine();
  try {
    nestAll();
  } catch (const std::exception&) {
  }
}

void buildFromScene(const bContext* context) noexcept {
  text::console::print(" ΔΔ场景建立父子LIB   \n");
  clear();
  try {
    if (const Scene* scene = context->data.scene)
      for (const Base* base : host::linksOf<const Base>(&scene->base))
        if (base->object != nullptr) addOrThrow(base->object);
    printRebuildLine();
    nestAll();
  } catch (const std::exception&) {
    dropEverything();
  }
}

}  // namespace kovra::hierarchy

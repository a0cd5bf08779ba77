// Test views of the library's parent/child registry: a fixture that empties it around each
// test, a short rendering of nested records, and a full comparison with the plain algorithm
// of registry_reference.h.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "hierarchy/registry.h"
#include "kovra/hierarchy.h"
#include "support/console_capture.h"
#include "support/host_fixture.h"
#include "support/registry_reference.h"

namespace kovra::test {

// The registry is process-wide: every test starts and ends with it empty, so no pointer into
// a freed fixture survives a test.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { clearQuietly(); }
  void TearDown() override { clearQuietly(); }

  static void clearQuietly() {
    ConsoleCapture quiet;
    ΔΔ清空父子层级GGLIB();
  }

  HostFixture host;
};

// The user's name: ID.name without its type code.
inline std::string userName(const Object* o) { return o->id.name + 2; }

// "A[B[C],D]": the nested records below one list, by user name.
inline std::string render(const hierarchy::ChildList& list) {
  std::string text;
  for (const hierarchy::ChildRecord& record : list) {
    if (!text.empty()) text += ",";
    text += userName(record.o);
    if (!record.Vpare.empty()) text += "[" + render(record.Vpare) + "]";
  }
  return text;
}

// Empty when the library's registry holds the reference's keys and records, order, fields
// and nesting included; otherwise where the two part first. Walks from a stack, so deep
// chains compare too.
inline std::string differenceFrom(const ReferenceRegistry& reference) {
  const hierarchy::Registry& registry = hierarchy::registry();
  if (registry.size() != reference.keys.size())
    return "key count " + std::to_string(registry.size()) + " != " + std::to_string(reference.keys.size());
  auto mine = registry.begin();
  for (const auto& [key, theirs] : reference.keys) {
    if (mine->first != key) return "key " + userName(mine->first) + " != " + userName(key);
    std::vector<std::pair<const hierarchy::ChildList*, const ReferenceList*>> pending{{&mine->second, &theirs}};
    while (!pending.empty()) {
      const auto [a, b] = pending.back();
      pending.pop_back();
      if (a->size() != b->size())
        return "below " + userName(key) + ": list size " + std::to_string(a->size()) + " != " + std::to_string(b->size());
      for (size_t i = 0; i < a->size(); ++i) {
        const hierarchy::ChildRecord& x = (*a)[i];
        const ReferenceRecord& y = (*b)[i];
        if (x.o != y.o || x.parent != y.parent || std::memcmp(x.matrix, y.matrix, sizeof x.matrix) != 0)
          return "below " + userName(key) + ": record " + std::to_string(i) + " is " + userName(x.o) + ", expected " +
                 userName(y.o);
        pending.emplace_back(&x.Vpare, &y.Vpare);
      }
    }
    ++mine;
  }
  return "";
}

// A reference registry holding a copy of the library's registry as it is now, so that the
// plain algorithm can go on from any state the library reached. Copies from a stack.
inline ReferenceRegistry referenceOfRegistry() {
  ReferenceRegistry reference;
  std::vector<std::pair<const hierarchy::ChildList*, ReferenceList*>> pending;
  for (const auto& [key, list] : hierarchy::registry()) pending.emplace_back(&list, &reference.keys[key]);
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    to->resize(from->size());
    for (size_t i = 0; i < from->size(); ++i) {
      const hierarchy::ChildRecord& x = (*from)[i];
      ReferenceRecord& y = (*to)[i];
      y.o = x.o;
      y.parent = x.parent;
      std::memcpy(y.matrix, x.matrix, sizeof y.matrix);
      pending.emplace_back(&x.Vpare, &y.Vpare);
    }
  }
  return reference;
}

// `count` parents OBP<i>, each with one child OBC<i> that has a base in `scene`: as many
// keys, in no key order.
struct ParentChildPairs {
  std::vector<Object*> parents, children;

  ParentChildPairs(HostFixture& host, Scene* scene, int count) {
    for (int i = 0; i < count; ++i) {
      parents.push_back(host.object("OBP" + std::to_string(i)));
      children.push_back(host.object("OBC" + std::to_string(i), OB_EMPTY, parents.back()));
      host.addBase(scene, children.back());
    }
  }
};

// A scene where a new key is ranked right below a key that a record names: objects in
// ascending address order (so in key order) K < P < X < Y < C, nothing between P and X;
// K -> X -> {Y, P}, C without a parent until a test gives it P; and parent/child pairs
// above them, so that the registry has enough keys for its index to take new ones in.
struct NewKeyBelowANamedKey {
  static constexpr int kFillers = 16;
  std::vector<Object*> all;
  Object *k, *p, *x, *y, *c;
  Scene* scene;

  explicit NewKeyBelowANamedKey(HostFixture& host) {
    for (int i = 0; i < 5 + 2 * kFillers; ++i) all.push_back(host.object("OB" + std::to_string(i)));
    std::sort(all.begin(), all.end(), std::less<Object*>());
    k = all[0], p = all[1], x = all[2], y = all[3], c = all[4];
    scene = host.scene();
    for (Object* o : {x, y, p}) host.addBase(scene, o);
    for (int i = 0; i < kFillers; ++i) host.addBase(scene, all[6 + 2 * i]);
    setParents();
  }

  // The parents before C is given P.
  void setParents() {
    x->parent = k, y->parent = x, p->parent = x, c->parent = nullptr;
    for (int i = 0; i < kFillers; ++i) all[6 + 2 * i]->parent = all[5 + 2 * i];
  }
};

}  // namespace kovra::test

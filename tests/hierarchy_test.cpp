// The parent/child registry and the scene queries on fixture scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hierarchy/registry.h"
#include "kovra/hierarchy.h"
#include "support/console_capture.h"
#include "support/gbk.h"
#include "support/host_fixture.h"
#include "support/registry_views.h"

using namespace kovra;
using kovra::hierarchy::ChildList;
using kovra::hierarchy::ChildRecord;
using kovra::hierarchy::childRecords;
using kovra::hierarchy::registry;
using kovra::test::ConsoleCapture;
using kovra::test::differenceFrom;
using kovra::test::HostFixture;
using kovra::test::NewKeyBelowANamedKey;
using kovra::test::ParentChildPairs;
using kovra::test::ReferenceRegistry;
using kovra::test::render;
using kovra::test::utf8ToGbk;

namespace {

using Objects = std::unique_ptr<std::vector<Object*>>;

class Hierarchy : public kovra::test::RegistryTest {
 protected:
  // A scene whose bases hold `objects` in this order, and its context.
  Scene* sceneOf(std::initializer_list<Object*> objects) {
    // The order of the bases decides the order in which a build registers children, and with it
    // the order of each child list and of the printed lines.
    Scene* scene = host.scene();
    for (Object* o : objects) host.addBase(scene, o);
    return scene;
  }
};

std::string name(const Object* o) { return kovra::test::userName(o); }

// "A:[..] B:[..]" for every key in key order.
std::string renderRegistry() {
  // Keys are ordered by object address, so with several keys the text depends on where the objects
  // lie. Tests then either handle both orders or render single lists.
  std::string text;
  for (const auto& [parent, children] : registry()) {
    if (!text.empty()) text += " ";
    text += name(parent) + ":" + render(children);
  }
  return text;
}

// Keys in ascending pointer order.
std::vector<Object*> sorted(std::vector<Object*> objects) {
  // std::less gives a total order even for unrelated pointers, which the built-in < does not
  // promise.
  std::sort(objects.begin(), objects.end(), std::less<Object*>());
  return objects;
}

// ---- registry ------------------------------------------------------------------------

TEST_F(Hierarchy, BuildWithoutParentsPrintsItsThreeLinesAndLeavesItEmpty) {
  Scene* scene = sceneOf({host.object("OBA"), host.object("OBB")});
  ConsoleCapture console;
  ΔΔ场景建立父子LIB(host.context(scene));
  // Without any parent link the build still clears and still runs its nesting pass, so both lines
  // appear with size 0.
  EXPECT_EQ(console.outUtf8(),
            " ΔΔ场景建立父子LIB   \n"
            "ΔΔ清空父子层级GGLIB  size=0  \n"
            "ΔΔ再建父子嵌套关系 Do父Vpare子相对父ιGG.size0\n");
  EXPECT_TRUE(registry().empty());
}

TEST_F(Hierarchy, BuildMirrorsEverySubtreeBelowEachParent) {
  // R -> A -> C -> D, R -> B; the bases list children before their parents.
  Object* r = host.object("OBR");
  Object* a = host.object("OBA", OB_EMPTY, r);
  Object* b = host.object("OBB", OB_EMPTY, r);
  Object* c = host.object("OBC", OB_EMPTY, a);
  Object* d = host.object("OBD", OB_EMPTY, c);
  // The worst order for nesting: D is registered under C before C itself is registered under A.
  // Complete subtrees therefore depend on the pass that runs after all the adds.
  Scene* scene = sceneOf({d, c, a, r, b});
  ConsoleCapture console;
  ΔΔ场景建立父子LIB(host.context(scene));
  // The size counts keys, not children. D makes C a key (1), C makes A a key (2) and A makes R a
  // key (3). R has no parent and prints nothing, and B joins R's existing list, so the size stays
  // 3.
  EXPECT_EQ(console.outUtf8(),
            " ΔΔ场景建立父子LIB   \n"
            "ΔΔ清空父子层级GGLIB  size=0  \n"
            "添加了一个子物体=OBD   父=OBC   size= 1\n"
            "添加了一个子物体=OBC   父=OBA   size= 2\n"
            "添加了一个子物体=OBA   父=OBR   size= 3\n"
            "在原来子物,再添加一个 =OBB    父=OBR   size= 3\n"
            "ΔΔ再建父子嵌套关系 Do父Vpare子相对父ιGG.size3\n");
  ASSERT_EQ(registry().size(), 3u);
  EXPECT_EQ(render(*childRecords(r)), "A[C[D]],B");
  EXPECT_EQ(render(*childRecords(a)), "C[D]");
  EXPECT_EQ(render(*childRecords(c)), "D");
  EXPECT_EQ(childRecords(d), nullptr) << "a leaf is no key";
  EXPECT_EQ(childRecords(nullptr), nullptr);

  // A comes before B in the bases, so it is the first record of R's list.
  const ChildRecord& first = childRecords(r)->front();
  EXPECT_EQ(first.o, a);
  EXPECT_EQ(first.parent, r);
  const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // The comparison is bitwise, so even a negative zero in the record's matrix would fail.
  EXPECT_EQ(std::memcmp(first.matrix, identity, sizeof identity), 0);

  // A second build starts from scratch.
  console.stop();
  // The first capture has been stopped, so this one holds the output of the second build alone.
  ConsoleCapture again;
  ΔΔ场景建立父子LIB(host.context(scene));
  // The old three keys are counted and dropped before the new adds, so the rebuilt lists hold no
  // leftovers.
  EXPECT_NE(again.outUtf8().find("ΔΔ清空父子层级GGLIB  size=3  \n"), std::string::npos);
  EXPECT_EQ(render(*childRecords(r)), "A[C[D]],B");
}

TEST_F(Hierarchy, AddPrintsOnlyForANewRecord) {
  Object* parent = host.object("OB父体");
  Object* first = host.object("OB立方体", OB_EMPTY, parent);
  Object* second = host.object("OBSecond", OB_EMPTY, parent);
  Object* loose = host.object("OBLoose");
  ConsoleCapture console;
  // An object without a parent is passed over silently. The null first argument shows that an add
  // works from the object's own parent link.
  ΔΔ场景添加单个o子到父GGLIB(nullptr, loose);
  // The first child creates the parent's key. The repeated adds print nothing, and the second
  // child gets the other message with the size still at 1.
  ΔΔ场景添加单个o子到父GGLIB(nullptr, first);
  ΔΔ场景添加单个o子到父GGLIB(nullptr, first);
  ΔΔ场景添加单个o子到父GGLIB(nullptr, second);
  ΔΔ场景添加单个o子到父GGLIB(nullptr, second);
  // Host names go out as their stored UTF-8 bytes, the messages in GBK.
  EXPECT_EQ(console.out(), utf8ToGbk("添加了一个子物体=") + "OB立方体" + utf8ToGbk("   父=") + "OB父体" +
                               utf8ToGbk("   size= 1\n") + utf8ToGbk("在原来子物,再添加一个 =") + "OBSecond" +
                               utf8ToGbk("    父=") + "OB父体" + utf8ToGbk("   size= 1\n"));
  ASSERT_EQ(registry().size(), 1u);
  const ChildList& children = *childRecords(parent);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].o, first);
  EXPECT_EQ(children[1].o, second);
}

TEST_F(Hierarchy, NestedCopiesFollowOnlyAtARebuildAndKeepAStillMatchingCopy) {
  Object* a = host.object("OBA");
  Object* b = host.object("OBB", OB_EMPTY, a);
  Object* c = host.object("OBC", OB_EMPTY, b);
  Object* d = host.object("OBD", OB_EMPTY, b);
  ConsoleCapture console;
  ΔΔ场景添加单个o子到父GGLIB(nullptr, b);
  ΔΔ再建父子嵌套关系();
  EXPECT_EQ(render(*childRecords(a)), "B") << "B is no key yet: its record keeps an empty list";

  ΔΔ场景添加单个o子到父GGLIB(nullptr, c);
  EXPECT_EQ(render(*childRecords(a)), "B") << "an add changes only the parent's own list";
  ΔΔ再建父子嵌套关系();
  EXPECT_EQ(render(*childRecords(a)), "B[C]");

  // The old copy [C] still shares C (no nested records either side) with B's list [C, D].
  ΔΔ场景添加单个o子到父GGLIB(nullptr, d);
  ΔΔ再建父子嵌套关系();
  EXPECT_EQ(render(*childRecords(a)), "B[C]") << renderRegistry();
  EXPECT_EQ(render(*childRecords(b)), "C,D");
}

TEST_F(Hierarchy, RemovePrintsEveryKeyAndDropsOnlyTheParentEntry) {
  Object* a = host.object("OBA");
  Object* b = host.object("OBB", OB_EMPTY, a);
  Object* c = host.object("OBC", OB_EMPTY, b);
  Object* e = host.object("OBE");
  Object* f = host.object("OBF", OB_EMPTY, e);
  ConsoleCapture quiet;
  ΔΔ场景建立父子LIB(host.context(sceneOf({a, b, c, e, f})));
  quiet.stop();
  const std::vector<Object*> keys = sorted({a, b, e});
  auto keyLines = [&keys] {
    std::string text;
    for (Object* key : keys) text += "总父=" + std::string(key->id.name) + "   \n";
    return text;
  };

  {
    ConsoleCapture console;
    ΔΔ删除这个物从父子层级GG(c);  // only a child
    ΔΔ删除这个物从父子层级GG(nullptr);
    EXPECT_EQ(console.outUtf8(), keyLines() + keyLines());
    EXPECT_EQ(registry().size(), 3u);
  }
  ConsoleCapture console;
  ΔΔ删除这个物从父子层级GG(b);
  std::string expected;
  for (Object* key : keys) {
    expected += "总父=" + std::string(key->id.name) + "   \n";
    if (key == b) expected += "删除这个物件从父子层级   OBB   \n";
  }
  EXPECT_EQ(console.outUtf8(), expected);
  EXPECT_EQ(childRecords(b), nullptr);
  EXPECT_EQ(render(*childRecords(a)), "B[C]") << "records naming B as a child stay";
  EXPECT_EQ(render(*childRecords(e)), "F");
}

// A registry large enough to be listed in several runs at once prints every key once, in
// key order, for a removed key first, last, in the middle, and for an object that is none;
// also when keys came between removals: a removed key back, a few new keys (merged into the
// order the removals keep) or many (the order is made again from the registry).
TEST_F(Hierarchy, RemovalFromALargeRegistryPrintsEveryKeyOnceInOrder) {
  constexpr int kKeys = 3000;
  Scene* scene = host.scene();
  const ParentChildPairs pairs(host, scene, kKeys);
  const std::vector<Object*>& parents = pairs.parents;
  const std::vector<Object*>& children = pairs.children;
  ConsoleCapture quiet;
  ΔΔ场景建立父子LIB(host.context(scene));
  quiet.stop();
  std::vector<Object*> keys = sorted(parents);
  auto removeAndCheck = [&keys](Object* removed) {
    std::string expected;
    for (Object* key : keys) {
      expected += "总父=" + std::string(key->id.name) + "   \n";
      if (key == removed) expected += "删除这个物件从父子层级   " + std::string(key->id.name) + "   \n";
    }
    ConsoleCapture console;
    ΔΔ删除这个物从父子层级GG(removed);
    EXPECT_EQ(console.outUtf8(), expected) << name(removed);
    keys.erase(std::remove(keys.begin(), keys.end(), removed), keys.end());
    EXPECT_EQ(registry().size(), keys.size());
  };
  auto addKey = [this, &keys](Object* parent, Object* child) {
    ConsoleCapture quietAdd;
    ΔΔ场景添加单个o子到父GGLIB(nullptr, child != nullptr ? child : host.object("OBN" + std::string(parent->id.name + 2), OB_EMPTY, parent));
    keys.insert(std::upper_bound(keys.begin(), keys.end(), parent, std::less<Object*>()), parent);
  };
  const std::vector<Object*> first = {keys.front(), keys[kKeys / 2], keys.back()};
  for (Object* removed : first) removeAndCheck(removed);
  removeAndCheck(host.object("OBNone"));

  addKey(first[1], children[std::find(parents.begin(), parents.end(), first[1]) - parents.begin()]);
  std::vector<Object*> few;
  for (int i = 0; i < 3; ++i) few.push_back(host.object("OBFew" + std::to_string(i)));
  std::sort(few.begin(), few.end(), std::greater<Object*>());  // added against key order
  for (Object* parent : few) addKey(parent, nullptr);
  removeAndCheck(keys[7]);
  removeAndCheck(first[1]);
  for (int i = 0; i < kKeys / 4; ++i) addKey(host.object("OBMany" + std::to_string(i)), nullptr);
  addKey(first[0], children[std::find(parents.begin(), parents.end(), first[0]) - parents.begin()]);
  removeAndCheck(keys[kKeys / 3]);
  removeAndCheck(first[0]);
  removeAndCheck(keys.back());
}

TEST_F(Hierarchy, ClearPrintsTheKeyCountBefore) {
  Object* a = host.object("OBA");
  Object* b = host.object("OBB", OB_EMPTY, a);
  Object* c = host.object("OBC", OB_EMPTY, b);
  ConsoleCapture console;
  ΔΔ清空父子层级GGLIB();
  // B makes A a key and C makes B a key, so the next clear reports size=2.
  ΔΔ场景添加单个o子到父GGLIB(nullptr, b);
  ΔΔ场景添加单个o子到父GGLIB(nullptr, c);
  console.stop();
  ConsoleCapture cleared;
  ΔΔ清空父子层级GGLIB();
  // Clearing an empty registry is allowed and prints size=0.
  ΔΔ清空父子层级GGLIB();
  EXPECT_EQ(cleared.outUtf8(), "ΔΔ清空父子层级GGLIB  size=2  \nΔΔ清空父子层级GGLIB  size=0  \n");
  EXPECT_TRUE(registry().empty());
  // Searching backwards from position 0 can match only at the start, so this checks the first line
  // and ignores the lines of the two adds.
  EXPECT_EQ(console.outUtf8().rfind("ΔΔ清空父子层级GGLIB  size=0  \n", 0), 0u);
}

// True when every record that meets an object of its path again (the key included) ends
// there, with no nested records.
bool loopsEndAtTheFirstRepeat(const ChildList& list, std::vector<const Object*>& path) {
  for (const ChildRecord& record : list) {
    if (std::find(path.begin(), path.end(), record.o) != path.end()) {
      if (!record.Vpare.empty()) return false;
      // The object is already on the path, so it is neither pushed again nor followed.
      continue;
    }
    path.push_back(record.o);
    const bool ok = loopsEndAtTheFirstRepeat(record.Vpare, path);
    // The pop comes before the early return, so the caller's path is restored on failure as well.
    path.pop_back();
    if (!ok) return false;
  }
  return true;
}

// Parent links that loop (corrupted or mid-edit host data) must not make the nesting endless:
// the record that meets an object of its path again closes the loop with an empty list.
TEST_F(Hierarchy, LoopingParentLinksNestFinitely) {
  struct Case {
    const char* what;
    // In "two", A's parent is B and B's is A, so A lists B and that record lists A, which closes
    // the loop: "B[A]". In the tail case C hangs under B, joins A there and is no key itself.
    std::vector<int> parentOf;  // index of each object's parent, -1 none
    std::vector<std::string> expected;  // render of each object's list, "-" when no key
  } cases[] = {
      {"self", {0}, {"A"}},
      {"two", {1, 0}, {"B[A]", "A[B]"}},
      {"three", {2, 0, 1}, {"B[C[A]]", "C[A[B]]", "A[B[C]]"}},
      {"loop with a tail", {1, 0, 1}, {"B[A,C]", "A[B],C", "-"}},
  };
  for (const Case& c : cases) {
    HostFixture objects;
    std::vector<Object*> o;
    // All objects are created before any is linked, because a parent index may point to a later
    // object.
    for (size_t i = 0; i < c.parentOf.size(); ++i) o.push_back(objects.object(std::string("OB") + char('A' + i)));
    Scene* scene = objects.scene();
    for (size_t i = 0; i < o.size(); ++i) {
      if (c.parentOf[i] >= 0) o[i]->parent = o[c.parentOf[i]];
      objects.addBase(scene, o[i]);
    }
    ConsoleCapture quiet;
    ΔΔ场景建立父子LIB(objects.context(scene));
    ΔΔ再建父子嵌套关系();  // a second pass over the closed loops stays finite too
    quiet.stop();
    for (size_t i = 0; i < o.size(); ++i) {
      const ChildList* list = childRecords(o[i]);
      EXPECT_EQ(list != nullptr ? render(*list) : "-", c.expected[i]) << c.what << " object " << i;
    }
    for (const auto& [key, list] : registry()) {
      // The path starts with the key, so a record that leads back to the key counts as a repeat at
      // once. An object that is its own parent is thus listed with no nested records.
      std::vector<const Object*> path{key};
      EXPECT_TRUE(loopsEndAtTheFirstRepeat(list, path)) << c.what;
    }
    // The registry must be emptied here, since this round's objects are freed when the iteration
    // ends.
    clearQuietly();
  }
}

TEST_F(Hierarchy, AStaleRegistryThatLoopsAfterReparentingNestsFinitely) {
  Object* x = host.object("OBX");
  Object* y = host.object("OBY", OB_EMPTY, x);
  ConsoleCapture quiet;
  ΔΔ场景建立父子LIB(host.context(sceneOf({x, y})));
  // The host reparents X under Y, and the caller adds X without rebuilding first.
  y->parent = nullptr;
  // The scene itself has no loop now, but the registry still lists Y under X. Adding X under Y
  // closes a loop between the two entries.
  x->parent = y;
  ΔΔ场景添加单个o子到父GGLIB(nullptr, x);
  ΔΔ再建父子嵌套关系();
  quiet.stop();
  // Each entry goes round once and stops at its own key: X lists Y, whose copy lists X with
  // nothing below it. Only the order of the two entries depends on the addresses.
  EXPECT_EQ(renderRegistry(), x < y ? "X:Y[X] Y:X[Y]" : "Y:X[Y] X:Y[X]");
}

// ---- Oracle: the plain algorithm ---------------------------------------------------------

// Objects "OB0".., each given a parent by `parentOf` (-1 none, the object itself allowed),
// and a scene whose bases list them in `baseOrder` (-1: a base without an object).
struct Forest {
  HostFixture host;
  std::vector<Object*> objects;
  Scene* scene = nullptr;

  Forest(const std::vector<int>& parentOf, const std::vector<int>& baseOrder) {
    for (size_t i = 0; i < parentOf.size(); ++i) objects.push_back(host.object("OB" + std::to_string(i)));
    for (size_t i = 0; i < parentOf.size(); ++i) objects[i]->parent = parentOf[i] >= 0 ? objects[parentOf[i]] : nullptr;
    scene = host.scene();
    for (int i : baseOrder) host.addBase(scene, i >= 0 ? objects[i] : nullptr);
  }
};

std::vector<int> shuffled(int n, std::mt19937& random) {
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);
  return order;
}

// Builds, then edits at random (adds, removals, rebuilds, clears, host reparenting that the
// registry does not see until the next add or build), comparing after every step.
void checkEditsAgainstReference(Forest& forest, std::mt19937& random, int steps, const std::string& what) {
  ReferenceRegistry reference;
  ConsoleCapture quiet;
  ΔΔ场景建立父子LIB(forest.host.context(forest.scene));
  reference.build(forest.scene);
  ASSERT_EQ(differenceFrom(reference), "") << what << " after the build";
  const int n = static_cast<int>(forest.objects.size());
  for (int step = 0; step < steps; ++step) {
    Object* some = forest.objects[random() % n];
    switch (random() % 12) {
      case 0:
        ΔΔ场景建立父子LIB(forest.host.context(forest.scene));
        reference.build(forest.scene);
        break;
      case 1:
        some->parent = random() % 3 == 0 ? nullptr : forest.objects[random() % n];
        [[fallthrough]];
      case 2:
      case 3:
        ΔΔ场景添加单个o子到父GGLIB(nullptr, some);
        reference.add(some);
        break;
      case 4: {
        std::string listing;  // every key's line in key order, the removal's after its key's
        for (const auto& entry : reference.keys) {
          listing += "总父=" + std::string(entry.first->id.name) + "   \n";
          if (entry.first == some) listing += "删除这个物件从父子层级   " + std::string(some->id.name) + "   \n";
        }
        ConsoleCapture console;
        ΔΔ删除这个物从父子层级GG(some);
        console.stop();
        reference.remove(some);
        ASSERT_EQ(console.outUtf8(), listing) << what << " step " << step;
        break;
      }
      case 5:
      case 6:
      case 7:
        ΔΔ再建父子嵌套关系();
        reference.rebuild();
        break;
      case 8:
        some->parent = random() % 3 == 0 ? nullptr : forest.objects[random() % n];
        break;
      default:
        if (random() % 8 == 0) {
          ΔΔ清空父子层级GGLIB();
          reference.clear();
        }
    }
    ASSERT_EQ(differenceFrom(reference), "") << what << " step " << step;
  }
}

TEST_F(Hierarchy, RegistryMatchesThePlainAlgorithmOnRandomForestsAndEdits) {
  std::mt19937 random(20261224);
  for (int round = 0; round < 40; ++round) {
    const int n = 1 + static_cast<int>(random() % 40);
    std::vector<int> parentOf(n);
    for (int i = 0; i < n; ++i) {
      const unsigned kind = random() % 10;
      if (round % 2 == 0)  // forests: a parent among the objects made before
        parentOf[i] = i == 0 || kind < 3 ? -1 : static_cast<int>(random() % i);
      else  // anything: self-parenting and parent cycles included
        parentOf[i] = kind < 2 ? -1 : static_cast<int>(random() % n);
    }
    std::vector<int> bases = shuffled(n, random);
    for (int extra = static_cast<int>(random() % 4); extra > 0; --extra)  // duplicates, empty bases
      bases.insert(bases.begin() + random() % bases.size(), random() % 3 == 0 ? -1 : static_cast<int>(random() % n));
    Forest forest(parentOf, bases);
    checkEditsAgainstReference(forest, random, 150, "round " + std::to_string(round));
    clearQuietly();
  }
}

// Registries of hundreds of keys, where the rebuild asks for keys ahead of its walk and settles
// most look-ups by the neighbouring keys: parents next to their children in memory or far
// from them, loops among them, and edits between rebuilds (a list that grew, a key removed).
TEST_F(Hierarchy, RegistryMatchesThePlainAlgorithmOnLargeRegistriesAndEdits) {
  std::mt19937 random(20270103);
  for (int round = 0; round < 6; ++round) {
    const int n = 300 + static_cast<int>(random() % 400);
    std::vector<int> parentOf(n);
    for (int i = 0; i < n; ++i) {
      const unsigned kind = random() % 10;
      if (round % 3 == 0)  // chains of neighbours: a parent just before its child
        parentOf[i] = i == 0 || kind < 2 ? -1 : i - 1 - static_cast<int>(random() % std::min(i, 3));
      else if (round % 3 == 1)  // a forest with parents anywhere before
        parentOf[i] = i == 0 || kind < 3 ? -1 : static_cast<int>(random() % i);
      else  // anything: self-parenting and parent cycles included
        parentOf[i] = kind < 2 ? -1 : static_cast<int>(random() % n);
    }
    Forest forest(parentOf, shuffled(n, random));
    checkEditsAgainstReference(forest, random, 120, "round " + std::to_string(round));
    clearQuietly();
  }
}

// A chain through the objects in a shuffled order (so the keys' pointer order is no tree
// order), `loop` closing it into a parent cycle.
std::vector<int> shuffledChain(int n, bool loop, std::mt19937& random) {
  const std::vector<int> order = shuffled(n, random);
  std::vector<int> parentOf(n, -1);
  for (int k = 1; k < n; ++k) parentOf[order[k]] = order[k - 1];
  if (loop) parentOf[order[0]] = order[n - 1];
  return parentOf;
}

TEST_F(Hierarchy, RegistryMatchesThePlainAlgorithmOnWideAndDeepTrees) {
  std::mt19937 random(7);
  auto generated = [](int n, int (*parentOf)(int i, int n)) {
    std::vector<int> parents(n);
    for (int i = 0; i < n; ++i) parents[i] = parentOf(i, n);
    return parents;
  };
  const struct Case {
    const char* what;
    std::vector<int> parentOf;
  } cases[] = {
      {"one parent, many children", generated(2000, [](int i, int) { return i == 0 ? -1 : 0; })},
      {"two levels wide", generated(1500, [](int i, int) { return i == 0 ? -1 : i < 40 ? 0 : i % 39 + 1; })},
      {"a deep chain", generated(400, [](int i, int) { return i - 1; })},
      {"a deep chain upwards", generated(400, [](int i, int n) { return i == n - 1 ? -1 : i + 1; })},
      {"a deep chain in shuffled order", shuffledChain(300, false, random)},
      {"a deep loop in shuffled order", shuffledChain(200, true, random)},
      {"a chain under a self-parented root", generated(300, [](int i, int) { return i == 0 ? 0 : i - 1; })},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.parentOf.size());
    Forest forest(c.parentOf, shuffled(n, random));
    checkEditsAgainstReference(forest, random, 12, c.what);
    clearQuietly();
  }
}

// The keep rule on short and long lists (long ones are matched through a hash set): B's
// copy in A's list keeps a copy that still shares a child with as many nested records, and
// is replaced when the shared children's nested counts all changed. Both key orders.
TEST_F(Hierarchy, KeepRuleMatchesThePlainAlgorithmOnShortAndLongLists) {
  for (int width : {1, 4, 30})
    for (bool parentFirst : {true, false}) {
      HostFixture objects;
      Object* a = nullptr;
      Object* b = nullptr;
      if (parentFirst) a = objects.object("OBA");
      b = objects.object("OBB");
      if (!parentFirst) a = objects.object("OBA");
      b->parent = a;
      Scene* scene = objects.scene();
      objects.addBase(scene, b);
      std::vector<Object*> children;
      for (int i = 0; i < width; ++i) {
        children.push_back(objects.object("OBC" + std::to_string(i), OB_EMPTY, b));
        objects.addBase(scene, children.back());
      }
      Object* late = objects.object("OBLate");
      const std::string what = "width " + std::to_string(width) + (parentFirst ? ", A made first" : ", B made first");
      ReferenceRegistry reference;
      ConsoleCapture quiet;
      ΔΔ场景建立父子LIB(objects.context(scene));
      reference.build(scene);

      // A new sibling only: the old copy still shares C0 (no nested records either side).
      late->parent = b;
      ΔΔ场景添加单个o子到父GGLIB(nullptr, late);
      reference.add(late);
      ΔΔ再建父子嵌套关系();
      reference.rebuild();
      EXPECT_EQ(differenceFrom(reference), "") << what;
      EXPECT_EQ(render(*childRecords(a)).find("OBLate"), std::string::npos) << what << ": the old copy is kept";

      // Every C gets a child: no shared child keeps its nested count once B's list is refilled.
      std::vector<Object*> grandchildren;
      for (Object* c : children) {
        grandchildren.push_back(objects.object("OBG" + std::string(c->id.name + 3), OB_EMPTY, c));
        ΔΔ场景添加单个o子到父GGLIB(nullptr, grandchildren.back());
        reference.add(grandchildren.back());
      }
      for (int pass = 0; pass < 2; ++pass) {
        ΔΔ再建父子嵌套关系();
        reference.rebuild();
        EXPECT_EQ(differenceFrom(reference), "") << what << " pass " << pass;
      }
      quiet.stop();
      clearQuietly();
    }
}

// Rebuilds in a row, without an edit between them, pass by the records whose walk found
// nothing to do last time. Each must still match the plain algorithm: chains and loops in
// every memory order, after a new leaf at the end, a record listed under two keys (after
// host reparenting) that closes a loop, and a removal.
TEST_F(Hierarchy, RebuildsInARowMatchThePlainAlgorithm) {
  std::mt19937 random(31);
  const struct Case {
    const char* what;
    int n;
    bool loop;
  } cases[] = {{"a chain", 40, false}, {"a loop", 30, true}, {"a short chain", 3, false}};
  for (const Case& c : cases)
    for (int order = 0; order < 4; ++order) {
      const std::string what = std::string(c.what) + " in memory order " + std::to_string(order);
      // Objects 0..n-1 form the chain (o[k] the parent of o[k + 1]); o[n] is the new leaf,
      // o[n + 1] a second parent for a record already listed under another key.
      std::vector<int> parentOf(c.n + 2, -1);
      std::vector<int> chain = order < 2 ? shuffled(c.n, random) : std::vector<int>{};
      if (order >= 2)  // ascending or descending memory order along the chain
        for (int k = 0; k < c.n; ++k) chain.push_back(order == 2 ? k : c.n - 1 - k);
      for (int k = 1; k < c.n; ++k) parentOf[chain[k]] = chain[k - 1];
      if (c.loop) parentOf[chain[0]] = chain[c.n - 1];
      std::vector<int> bases(c.n);
      for (int k = 0; k < c.n; ++k) bases[k] = chain[k];
      Forest forest(parentOf, bases);
      ReferenceRegistry reference;
      ConsoleCapture quiet;
      ΔΔ场景建立父子LIB(forest.host.context(forest.scene));
      reference.build(forest.scene);
      std::string failure;  // the first difference (the console is captured meanwhile)
      auto rebuildsInARow = [&](const std::string& after) {
        for (int pass = 0; pass < 6 && failure.empty(); ++pass) {
          ΔΔ再建父子嵌套关系();
          reference.rebuild();
          const std::string difference = differenceFrom(reference);
          if (!difference.empty()) failure = after + ", pass " + std::to_string(pass) + ": " + difference;
        }
      };
      rebuildsInARow("the build");
      Object* leaf = forest.objects[c.n];
      leaf->parent = forest.objects[chain[c.n - 1]];
      ΔΔ场景添加单个o子到父GGLIB(nullptr, leaf);
      reference.add(leaf);
      rebuildsInARow("a new leaf");
      Object* middle = forest.objects[chain[c.n / 2]];
      middle->parent = forest.objects[c.n + 1];
      ΔΔ场景添加单个o子到父GGLIB(nullptr, middle);
      reference.add(middle);
      forest.objects[c.n + 1]->parent = forest.objects[chain[c.n - 1]];
      ΔΔ场景添加单个o子到父GGLIB(nullptr, forest.objects[c.n + 1]);
      reference.add(forest.objects[c.n + 1]);
      rebuildsInARow("a record under two keys and a new loop");
      ΔΔ删除这个物从父子层级GG(forest.objects[chain[c.n / 3]]);
      reference.remove(forest.objects[chain[c.n / 3]]);
      rebuildsInARow("a removal");
      quiet.stop();
      EXPECT_EQ(failure, "") << what;
      clearQuietly();
    }
}

// Adds to an existing key's list between rebuilds: the key's list grows past the length
// checked by a scan and moves in memory, the new children are keys themselves (their
// records' nested copies must be made), and the growing key is nested in other keys'
// records that a rebuild left alone.
TEST_F(Hierarchy, AddsToAKeysListBetweenRebuildsMatchThePlainAlgorithm) {
  constexpr int kAdded = 40;
  // 0 -> 1 -> 2 (the key 1 grows), 3 -> 1 as a second holder of a record of 1 (added after
  // the build), and objects 4 + 2k with their own child 5 + 2k.
  std::vector<int> parentOf(4 + 2 * kAdded, -1);
  parentOf[1] = 0, parentOf[2] = 1;
  for (int k = 0; k < kAdded; ++k) parentOf[5 + 2 * k] = 4 + 2 * k;
  std::mt19937 random(5);
  Forest forest(parentOf, shuffled(static_cast<int>(parentOf.size()), random));
  ReferenceRegistry reference;
  ConsoleCapture quiet;
  ΔΔ场景建立父子LIB(forest.host.context(forest.scene));
  reference.build(forest.scene);
  std::string failure;  // the first difference (the console is captured meanwhile)
  auto compare = [&](const std::string& after) {
    const std::string difference = differenceFrom(reference);
    if (failure.empty() && !difference.empty()) failure = after + ": " + difference;
  };
  Object* grown = forest.objects[1];
  forest.objects[1]->parent = forest.objects[3];
  ΔΔ场景添加单个o子到父GGLIB(nullptr, forest.objects[1]);
  reference.add(forest.objects[1]);
  for (int pass = 0; pass < 2; ++pass) ΔΔ再建父子嵌套关系(), reference.rebuild();
  compare("the build");
  for (int k = 0; k < kAdded && failure.empty(); ++k) {
    Object* child = forest.objects[4 + 2 * k];
    child->parent = grown;
    ΔΔ场景添加单个o子到父GGLIB(nullptr, child);
    reference.add(child);
    if (k % 3 == 0) {  // twice: also an add of a record already held
      ΔΔ场景添加单个o子到父GGLIB(nullptr, child);
      reference.add(child);
    }
    if (k % 4 == 1) continue;  // two adds before the next rebuild
    for (int pass = 0, passes = 1 + k % 2; pass < passes; ++pass) ΔΔ再建父子嵌套关系(), reference.rebuild();
    compare("add " + std::to_string(k));
  }
  quiet.stop();
  EXPECT_EQ(failure, "");
  ASSERT_NE(childRecords(grown), nullptr);
  EXPECT_EQ(childRecords(grown)->size(), std::size_t{kAdded + 1});
  EXPECT_EQ(childRecords(grown)->back().Vpare.size(), 1u) << "the last added child's own child is nested";
}

// A new key ranked right below a key that a settled record names, where the record's nested
// list names the new key: the record is walked again and must still find its own key. Then
// keys removed between rebuilds: one made and removed before any rebuild, and the key a
// settled record names, which comes back with another list.
TEST_F(Hierarchy, NewAndRemovedKeysBetweenRebuildsMatchThePlainAlgorithm) {
  NewKeyBelowANamedKey s(host);
  Object *k = s.k, *p = s.p, *x = s.x, *y = s.y, *c = s.c;
  Scene* scene = s.scene;
  ReferenceRegistry reference;
  ConsoleCapture quiet;
  ΔΔ场景建立父子LIB(host.context(scene));
  reference.build(scene);
  std::string failure;
  auto rebuildAndCompare = [&](const std::string& after) {
    for (int pass = 0; pass < 2; ++pass) {
      ΔΔ再建父子嵌套关系();
      reference.rebuild();
      const std::string difference = differenceFrom(reference);
      if (failure.empty() && !difference.empty()) failure = after + ": " + difference;
    }
  };
  rebuildAndCompare("the build");
  c->parent = p;
  ΔΔ场景添加单个o子到父GGLIB(nullptr, c);
  reference.add(c);
  rebuildAndCompare("P's add");
  const std::string nested = render(*childRecords(k));
  Object* d = s.all[6];  // a filler's child, moved below Y
  d->parent = y;
  ΔΔ场景添加单个o子到父GGLIB(nullptr, d);
  ΔΔ删除这个物从父子层级GG(y);
  reference.add(d);
  reference.remove(y);
  rebuildAndCompare("Y's add and removal");
  ΔΔ删除这个物从父子层级GG(p);  // X's list then names no key: K's record of X settles
  reference.remove(p);
  rebuildAndCompare("P's removal");
  ΔΔ删除这个物从父子层级GG(x);
  reference.remove(x);
  rebuildAndCompare("X's removal");
  c->parent = x;
  ΔΔ场景添加单个o子到父GGLIB(nullptr, c);
  reference.add(c);
  rebuildAndCompare("X's return");
  quiet.stop();
  EXPECT_EQ(failure, "");
  EXPECT_EQ(nested, name(x) + "[" + name(y) + "," + name(p) + "[" + name(c) + "]]");
  EXPECT_EQ(render(*childRecords(k)), name(x) + "[" + name(c) + "]") << renderRegistry();
}

// Random forests and graphs edited between runs of rebuilds in a row. In a graph with loops
// a rebuild after a rebuild may change lists again, and go on doing so, beside records
// that have settled.
TEST_F(Hierarchy, RandomEditsBetweenRebuildsInARowMatchThePlainAlgorithm) {
  std::mt19937 random(20270104);
  int changedAgain = 0;  // rebuilds after a rebuild that changed the registry
  for (int round = 0; round < 24; ++round) {
    const int n = 2 + static_cast<int>(random() % 120);
    std::vector<int> parentOf(n);
    for (int i = 0; i < n; ++i) {
      const unsigned kind = random() % 10;
      parentOf[i] = round % 2 == 0 ? (i == 0 || kind < 2 ? -1 : static_cast<int>(random() % i))
                                   : (kind < 2 ? -1 : static_cast<int>(random() % n));
    }
    Forest forest(parentOf, shuffled(n, random));
    ReferenceRegistry reference;
    ConsoleCapture quiet;
    ΔΔ场景建立父子LIB(forest.host.context(forest.scene));
    reference.build(forest.scene);
    std::string failure;  // the first difference (the console is captured meanwhile)
    for (int step = 0; step < 30 && failure.empty(); ++step) {
      Object* some = forest.objects[random() % n];
      if (random() % 3 == 0) {
        ΔΔ删除这个物从父子层级GG(some);
        reference.remove(some);
      } else {
        some->parent = forest.objects[random() % n];
        ΔΔ场景添加单个o子到父GGLIB(nullptr, some);
        reference.add(some);
      }
      for (int pass = 0, passes = 1 + static_cast<int>(random() % 6); pass < passes && failure.empty(); ++pass) {
        const std::string before = pass > 0 ? renderRegistry() : "";
        ΔΔ再建父子嵌套关系();
        reference.rebuild();
        const std::string difference = differenceFrom(reference);
        if (!difference.empty())
          failure = "step " + std::to_string(step) + ", pass " + std::to_string(pass) + ": " + difference;
        changedAgain += pass > 0 && renderRegistry() != before;
      }
    }
    quiet.stop();
    EXPECT_EQ(failure, "") << "round " << round;
    clearQuietly();
  }
  EXPECT_GT(changedAgain, 0) << "no rebuild in a row changed anything: the rounds miss their point";
}

// ---- scene queries -------------------------------------------------------------------

TEST_F(Hierarchy, ChildrenAreTheDirectChildrenInBaseOrder) {
  Object* root = host.object("OBRoot");
  Object* other = host.object("OBOther");
  Object* b = host.object("OBB", OB_EMPTY, root);
  Object* a = host.object("OBA", OB_EMPTY, root);
  Object* grandchild = host.object("OBG", OB_EMPTY, a);
  Scene* scene = sceneOf({b, root, grandchild, a, other});
  {
    ConsoleCapture console;
    // The query returns a new vector that the caller owns, so the smart pointer frees it.
    Objects children(VoΔΔ找子级(scene, root));
    ASSERT_NE(children, nullptr);
    EXPECT_EQ(*children, (std::vector<Object*>{b, a})) << "grandchildren are not children";
    EXPECT_EQ(console.outUtf8(), "添加了一个物体  OBB\n添加了一个物体  OBA\n");
  }
  {
    ConsoleCapture console;
    // A null parent asks for the objects without a parent, not for all objects.
    Objects roots(VoΔΔ找子级(scene, nullptr));
    EXPECT_EQ(*roots, (std::vector<Object*>{root, other}));
    EXPECT_EQ(console.outUtf8(), "添加了一个物体  OBRoot\n添加了一个物体  OBOther\n");
  }
  ConsoleCapture console;
  Objects none(VoΔΔ找子级(scene, other));
  // Finding no children gives an empty vector, not null.
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(console.out(), "");
  Objects emptyScene(VoΔΔ找子级(host.scene(), nullptr));
  EXPECT_TRUE(emptyScene->empty());
}

TEST_F(Hierarchy, ObjectsNamedInAGroupMatchTheWholeIdName) {
  Object* cube = host.object("OBCube");
  Object* lamp = host.object("OBLamp");
  Object* camera = host.object("OBCamera");
  Scene* scene = sceneOf({cube, lamp, camera});
  IDProperty* group = host.group("");
  host.add(group, host.intProperty("Cube", 1));     // the user's name only: no match
  host.add(group, host.intProperty("OBLamp", 2));
  host.add(group, host.stringProperty("OBCube", "x"));
  host.add(group, host.intProperty("OBCube", 3));   // a second match of the same object
  host.add(group, host.intProperty("OBCamer", 4));  // a prefix: no match
  ConsoleCapture console;
  Objects found(VoΔΔ找属性里所有物(group, scene));
  ASSERT_NE(found, nullptr);
  // The result follows the order of the scene, not that of the group, and holds each object once.
  // The type of the property plays no part: the string property matches.
  EXPECT_EQ(*found, (std::vector<Object*>{cube, lamp}));
  // The search for an object stops at its first match. OBCube reads three properties and never
  // reaches the second "OBCube", while OBCamera reads all five without a match.
  EXPECT_EQ(console.outUtf8(),
            "场景物名=  OBCube\n"
            "s属性名=  Cube\ns属性名=  OBLamp\ns属性名=  OBCube\n找到了一个物体  OBCube\n"
            "场景物名=  OBLamp\n"
            "s属性名=  Cube\ns属性名=  OBLamp\n找到了一个物体  OBLamp\n"
            "场景物名=  OBCamera\n"
            "s属性名=  Cube\ns属性名=  OBLamp\ns属性名=  OBCube\ns属性名=  OBCube\ns属性名=  OBCamer\n");
}

TEST_F(Hierarchy, ObjectsNamedInAnEmptyOrMissingGroup) {
  Scene* scene = sceneOf({host.object("OBCube"), host.object("OBLamp")});
  {
    ConsoleCapture console;
    Objects found(VoΔΔ找属性里所有物(host.group(""), scene));
    // A group without properties gives an empty vector, and each scene object is still printed.
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->empty());
    EXPECT_EQ(console.outUtf8(), "场景物名=  OBCube\n场景物名=  OBLamp\n");
  }
  ConsoleCapture console;
  // A missing group gives null, unlike an empty one, so callers have to check before using the
  // result. The message has no line break, and no scene object is printed.
  EXPECT_EQ(VoΔΔ找属性里所有物(nullptr, scene), nullptr);
  EXPECT_EQ(console.outUtf8(), "找不到属性");
}

TEST_F(Hierarchy, OutlineDeleteHierarchyChangesAndPrintsNothing) {
  Object* parent = host.object("OBParent");
  Object* child = host.object("OBChild", OB_EMPTY, parent);
  Scene* scene = sceneOf({parent, child});
  bContext* context = host.context(scene);
  Base* base = static_cast<Base*>(scene->base.first);
  ConsoleCapture quiet;
  ΔΔ场景建立父子LIB(context);
  quiet.stop();
  const std::string before = renderRegistry();
  // Copies by value, taken before the call and compared byte for byte afterwards, so a change to
  // any field shows, links included.
  const Scene sceneBefore = *scene;
  const Base baseBefore = *base;
  const Object childBefore = *child;
  ConsoleCapture console;
  outline_delete_hierarchy(context, scene, base);
  // All three arguments may be null, so the function must not follow any of them.
  outline_delete_hierarchy(nullptr, nullptr, nullptr);
  EXPECT_EQ(console.out(), "");
  EXPECT_EQ(std::memcmp(&sceneBefore, scene, sizeof(Scene)), 0);
  EXPECT_EQ(std::memcmp(&baseBefore, base, sizeof(Base)), 0);
  EXPECT_EQ(std::memcmp(&childBefore, child, sizeof(Object)), 0);
  EXPECT_EQ(renderRegistry(), before);
}

}  // namespace

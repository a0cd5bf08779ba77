// The hierarchy exports on host records as a damaged file or another add-on may leave
// them: looping lists, null sub-records, names without their terminator, parent chains
// thousands deep or looping back, and memory running out. One table per kind of damage,
// naming each export that reads that kind of record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "hierarchy/registry.h"
#include "kovra/hierarchy.h"
#include "support/allocation_failure.h"
#include "support/console_capture.h"
#include "support/host_fixture.h"
#include "support/registry_views.h"

namespace {

using namespace kovra;
using kovra::hierarchy::ChildList;
using kovra::hierarchy::ChildRecord;
using kovra::hierarchy::childRecords;
using kovra::hierarchy::registry;
using kovra::test::ConsoleCapture;
using kovra::test::FailAllocationsAfter;
using kovra::test::differenceFrom;
using kovra::test::HostFixture;
using kovra::test::NewKeyBelowANamedKey;
using kovra::test::ParentChildPairs;
using kovra::test::ReferenceRegistry;
using kovra::test::referenceOfRegistry;
using kovra::test::render;
using Objects = std::unique_ptr<std::vector<Object*>>;

class HierarchyCorrupt : public kovra::test::RegistryTest {};

// Empty when the registry is sound: every key has records, is found by childRecords, and
// names each child once; no other of `objects` is found as a key.
std::string unsoundness(const std::vector<Object*>& objects) {
  for (const auto& [key, list] : registry()) {
    if (list.empty()) return "a key without records";
    if (childRecords(key) != &list) return "childRecords misses a key";
    std::set<const Object*> children;
    for (const ChildRecord& record : list)
      if (record.o == nullptr || !children.insert(record.o).second) return "a null or repeated child";
  }
  for (Object* o : objects)
    if (registry().count(o) == 0 && childRecords(o) != nullptr) return "childRecords finds a non-key";
  return "";
}

// A scene A <- B <- C, A <- D (bases in that order), and every object named in `group`.
struct SmallScene {
  Object *a, *b, *c, *d;
  Scene* scene;
  std::vector<Base*> bases;
  IDProperty* group;
  std::vector<IDProperty*> members;

  explicit SmallScene(HostFixture& host) {
    a = host.object("OBA");
    b = host.object("OBB", OB_EMPTY, a);
    c = host.object("OBC", OB_EMPTY, b);
    d = host.object("OBD", OB_EMPTY, a);
    scene = host.scene();
    group = host.group("");
    for (Object* o : {a, b, c, d}) {
      bases.push_back(host.addBase(scene, o));
      members.push_back(host.add(group, host.intProperty(o->id.name, 1)));
    }
  }
  std::vector<Object*> objects() const { return {a, b, c, d}; }
};

// ---- Looping lists -----------------------------------------------------------------------

// Every walk of a looping list ends; what it reports is what the list holds up to the loop,
// an element of the loop perhaps once more.
TEST_F(HierarchyCorrupt, LoopingListsEndTheWalk) {
  struct Loop {
    const char* what;
    int from, to;  // base `from`'s next goes back to base `to`
  } loops[] = {{"last to first", 3, 0}, {"last to itself", 3, 3}, {"middle to first", 1, 0}};
  struct Export {
    const char* name;
    std::function<void(SmallScene&, int cutAfter)> run;
  } exports[] = {
      {"ΔΔ场景建立父子LIB",
       [this](SmallScene& s, int cutAfter) {
         ΔΔ场景建立父子LIB(host.context(s.scene));
         ReferenceRegistry reference;
         for (int i = 0; i <= cutAfter; ++i) reference.add(s.bases[i]->object);
         reference.rebuild();
         EXPECT_EQ(differenceFrom(reference), "");
       }},
      {"VoΔΔ找子级",
       [](SmallScene& s, int cutAfter) {
         Objects found(VoΔΔ找子级(s.scene, s.a));
         ASSERT_NE(found, nullptr);
         std::set<Object*> expected;
         for (int i = 0; i <= cutAfter; ++i)
           if (s.bases[i]->object->parent == s.a) expected.insert(s.bases[i]->object);
         EXPECT_EQ(std::set<Object*>(found->begin(), found->end()), expected);
         EXPECT_LE(found->size(), 2 * expected.size());
       }},
      {"VoΔΔ找属性里所有物",
       [](SmallScene& s, int cutAfter) {
         Objects found(VoΔΔ找属性里所有物(s.group, s.scene));
         ASSERT_NE(found, nullptr);
         std::set<Object*> expected;
         for (int i = 0; i <= cutAfter; ++i) expected.insert(s.bases[i]->object);
         EXPECT_EQ(std::set<Object*>(found->begin(), found->end()), expected);
       }},
  };
  for (const Export& e : exports)
    for (const Loop& loop : loops) {
      SCOPED_TRACE(std::string(e.name) + ", bases " + loop.what);
      HostFixture records;
      SmallScene s(records);
      s.bases[loop.from]->next = s.bases[loop.to];
      ConsoleCapture quiet;
      e.run(s, loop.from);
      quiet.stop();
      clearQuietly();
    }

  // The members of the property group loop.
  SmallScene s(host);
  s.members[3]->next = s.members[1];
  ConsoleCapture quiet;
  Objects found(VoΔΔ找属性里所有物(s.group, s.scene));
  quiet.stop();
  s.members[3]->next = nullptr;  // the fixture walks the group when it frees it
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, s.objects()) << "VoΔΔ找属性里所有物, members last to second";
}

// ---- Null sub-records --------------------------------------------------------------------

TEST_F(HierarchyCorrupt, NullSubRecordsAreSkipped) {
  struct Case {
    const char* what;
    std::function<void(HostFixture&, SmallScene&)> run;
  } cases[] = {
      {"ΔΔ场景建立父子LIB, a base without an object",
       [](HostFixture& records, SmallScene& s) {
         s.bases[1]->object = nullptr;  // B's base
         ΔΔ场景建立父子LIB(records.context(s.scene));
         ReferenceRegistry reference;
         reference.build(s.scene);
         EXPECT_EQ(differenceFrom(reference), "");
         EXPECT_EQ(render(*childRecords(s.a)), "D") << "B is listed nowhere";
       }},
      {"ΔΔ场景建立父子LIB, a context without a scene",
       [](HostFixture& records, SmallScene&) {
         ConsoleCapture console;
         ΔΔ场景建立父子LIB(records.context(nullptr));
         EXPECT_EQ(console.outUtf8(),
                   " ΔΔ场景建立父子LIB   \n"
                   "ΔΔ清空父子层级GGLIB  size=0  \n"
                   "ΔΔ再建父子嵌套关系 Do父Vpare子相对父ιGG.size0\n");
         EXPECT_TRUE(registry().empty());
       }},
      {"VoΔΔ找子级, a base without an object",
       [](HostFixture&, SmallScene& s) {
         s.bases[3]->object = nullptr;  // D's base
         Objects found(VoΔΔ找子级(s.scene, s.a));
         ASSERT_NE(found, nullptr);
         EXPECT_EQ(*found, std::vector<Object*>{s.b});
         Objects roots(VoΔΔ找子级(s.scene, nullptr));
         EXPECT_EQ(*roots, std::vector<Object*>{s.a}) << "an empty base is no root object";
       }},
      {"VoΔΔ找属性里所有物, a base without an object",
       [](HostFixture&, SmallScene& s) {
         s.bases[0]->object = nullptr;  // A's base
         Objects found(VoΔΔ找属性里所有物(s.group, s.scene));
         ASSERT_NE(found, nullptr);
         EXPECT_EQ(*found, (std::vector<Object*>{s.b, s.c, s.d}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostFixture records;
    SmallScene s(records);
    {
      ConsoleCapture quiet;
      c.run(records, s);
    }
    clearQuietly();
  }
}

// ---- Names without their terminator ----------------------------------------------------

// An ID.name filled to the end of its field (and the bytes after it not zero) prints as the
// 66 bytes of the field; a member name filled to its 64 bytes compares as those 64.
TEST_F(HierarchyCorrupt, NamesAreReadWithinTheirField) {
  const std::string parentName(sizeof(ID::name), 'P');
  const std::string childName(sizeof(ID::name), 'C');
  auto fill = [](Object* o, const std::string& name) {
    std::memcpy(o->id.name, name.data(), sizeof o->id.name);
    std::memset(o->id.pad1_, 'Z', sizeof o->id.pad1_);
  };
  struct Case {
    const char* what;
    std::function<std::string(HostFixture&, Object* parent, Object* child)> run;  // the output
    std::string expected;
  } cases[] = {
      {"ΔΔ场景添加单个o子到父GGLIB",
       [](HostFixture&, Object*, Object* child) {
         ConsoleCapture console;
         ΔΔ场景添加单个o子到父GGLIB(nullptr, child);
         return console.outUtf8();
       },
       "添加了一个子物体=" + childName + "   父=" + parentName + "   size= 1\n"},
      {"ΔΔ场景建立父子LIB",
       [](HostFixture& records, Object* parent, Object* child) {
         Scene* scene = records.scene();
         records.addBase(scene, parent);
         records.addBase(scene, child);
         ConsoleCapture console;
         ΔΔ场景建立父子LIB(records.context(scene));
         return console.outUtf8();
       },
       " ΔΔ场景建立父子LIB   \nΔΔ清空父子层级GGLIB  size=0  \n添加了一个子物体=" + childName + "   父=" + parentName +
           "   size= 1\nΔΔ再建父子嵌套关系 Do父Vpare子相对父ιGG.size1\n"},
      {"ΔΔ删除这个物从父子层级GG",
       [](HostFixture&, Object* parent, Object* child) {
         {
           ConsoleCapture quiet;
           ΔΔ场景添加单个o子到父GGLIB(nullptr, child);
         }
         ConsoleCapture console;
         ΔΔ删除这个物从父子层级GG(parent);
         return console.outUtf8();
       },
       "总父=" + parentName + "   \n删除这个物件从父子层级   " + parentName + "   \n"},
      {"VoΔΔ找子级",
       [](HostFixture& records, Object* parent, Object* child) {
         Scene* scene = records.scene();
         records.addBase(scene, child);
         ConsoleCapture console;
         Objects found(VoΔΔ找子级(scene, parent));
         return console.outUtf8();
       },
       "添加了一个物体  " + childName + "\n"},
      {"VoΔΔ找属性里所有物",
       [](HostFixture& records, Object*, Object* child) {
         Scene* scene = records.scene();
         records.addBase(scene, child);
         // A member whose 64 bytes are the first 64 of the child's name, then a terminator
         // in the child's name: they match.
         IDProperty* group = records.group("");
         IDProperty* member = records.add(group, records.intProperty("", 1));
         std::memset(member->name, 'C', sizeof member->name);
         child->id.name[sizeof member->name] = '\0';
         ConsoleCapture console;
         Objects found(VoΔΔ找属性里所有物(group, scene));
         EXPECT_EQ(found->size(), 1u);
         return console.outUtf8();
       },
       "场景物名=  " + childName.substr(0, 64) + "\ns属性名=  " + childName.substr(0, 64) + "\n找到了一个物体  " +
           childName.substr(0, 64) + "\n"},
  };
  for (const Case& c : cases) {
    HostFixture records;
    Object* parent = records.object("");
    Object* child = records.object("", OB_EMPTY, parent);
    fill(parent, parentName);
    fill(child, childName);
    EXPECT_EQ(c.run(records, parent, child), c.expected) << c.what;
    clearQuietly();
  }
}

// ---- Deep and looping parent chains ------------------------------------------------------

// Objects 0..n-1, object k the parent of k+1 (and, with `loop`, n-1 the parent of 0).
std::vector<Object*> chainOf(HostFixture& records, Scene* scene, int n, bool loop) {
  std::vector<Object*> chain;
  for (int k = 0; k < n; ++k) {
    chain.push_back(records.object("OB" + std::to_string(k), OB_EMPTY, k > 0 ? chain.back() : nullptr));
    records.addBase(scene, chain.back());
  }
  if (loop) chain.front()->parent = chain.back();
  return chain;
}

// Empty when key chain[k]'s records nest as the chain goes on: one record per level,
// chain[k + 1], chain[k + 2], ... up to chain[k + length], the last without records.
std::string nestingError(const std::vector<Object*>& chain, size_t k, size_t length) {
  const ChildList* list = childRecords(chain[k]);
  for (size_t level = 1; level <= length; ++level) {
    if (list == nullptr || list->size() != 1) return "level " + std::to_string(level) + " is no single record";
    if ((*list)[0].o != chain[(k + level) % chain.size()]) return "level " + std::to_string(level) + " names another";
    list = &(*list)[0].Vpare;
  }
  return list->empty() ? "" : "the nesting goes on past its end";
}

TEST_F(HierarchyCorrupt, DeepAndLoopingParentChainsNestWithoutRecursion) {
  struct Case {
    const char* what;
    int n;
    bool loop;
  } cases[] = {
      {"a chain 3000 deep", 3000, false},
      {"a parent loop of 1000", 1000, true},
      {"an object that is its own parent", 1, true},
  };
  for (const Case& c : cases) {
    HostFixture records;
    Scene* scene = records.scene();
    const std::vector<Object*> chain = chainOf(records, scene, c.n, c.loop);
    const size_t n = chain.size();
    ConsoleCapture quiet;
    ΔΔ场景建立父子LIB(records.context(scene));
    ΔΔ再建父子嵌套关系();  // a second pass keeps what still matches
    quiet.stop();
    ASSERT_EQ(registry().size(), c.loop ? n : n - 1) << c.what;
    EXPECT_EQ(unsoundness(chain), "") << c.what;
    // A chain mirrors what lies below each key; a loop stops where it meets the key again.
    for (size_t k = 0; k + 1 < n || (c.loop && k < n); ++k)
      ASSERT_EQ(nestingError(chain, k, c.loop ? n : n - 1 - k), "") << c.what << ", key " << k;

    ConsoleCapture again;
    ΔΔ删除这个物从父子层级GG(chain[n / 2]);
    ΔΔ再建父子嵌套关系();
    again.stop();
    EXPECT_EQ(unsoundness(chain), "") << c.what;
    clearQuietly();
    EXPECT_TRUE(registry().empty());
  }
}

// ---- Memory running out ------------------------------------------------------------------

// Runs `step` with the allocations after the first k refused, for k = 0, 1, ... until a run
// needs no refusal; `check` sees each run's outcome.
void everyFailurePoint(const std::function<void()>& setup, const std::function<void()>& step,
                       const std::function<void(bool refused)>& check) {
  for (long granted = 0;; ++granted) {
    setup();
    bool refused = false;
    {
      ConsoleCapture quiet;
      FailAllocationsAfter failing(granted);
      step();
      refused = failing.refused();
    }
    check(refused);
    if (!refused || ::testing::Test::HasFailure()) return;
  }
}

// The registry is sound, and `passes` rebuilds from here give what the plain algorithm
// gives from the same registry.
void expectLaterRebuildsAsThePlainAlgorithm(const std::vector<Object*>& objects, int passes) {
  EXPECT_EQ(unsoundness(objects), "");
  ReferenceRegistry reference = referenceOfRegistry();
  std::string failure;
  {
    ConsoleCapture quiet;
    for (int pass = 0; pass < passes && failure.empty(); ++pass) {
      ΔΔ再建父子嵌套关系();
      reference.rebuild();
      failure = differenceFrom(reference);
    }
  }
  EXPECT_EQ(failure, "");
}

TEST_F(HierarchyCorrupt, RunningOutOfMemoryGivesTheNeutralAnswer) {
  SmallScene s(host);
  Object* e = host.object("OBE");
  Object* f = host.object("OBF", OB_EMPTY, e);
  e->parent = f;  // a parent loop beside the tree
  Object* g = host.object("OBG", OB_EMPTY, s.c);
  Object* h = host.object("OBH", OB_EMPTY, g);  // A's records nest four deep
  for (Object* o : {e, f, g, h}) host.addBase(s.scene, o);
  std::vector<Object*> all = s.objects();
  all.insert(all.end(), {e, f, g, h});
  ReferenceRegistry built;
  built.build(s.scene);
  auto quietly = [](const std::function<void()>& run) {
    ConsoleCapture quiet;
    run();
  };
  bContext* context = host.context(s.scene);
  auto buildScene = [context]() { ΔΔ场景建立父子LIB(context); };

  struct Case {
    const char* what;
    std::function<void()> setup, step;
    std::function<void(bool refused)> check;
  } cases[] = {
      {"ΔΔ场景添加单个o子到父GGLIB, a new parent", [&quietly] { quietly([] { ΔΔ清空父子层级GGLIB(); }); },
       [&s] { ΔΔ场景添加单个o子到父GGLIB(nullptr, s.b); },
       [&s](bool refused) {
         ReferenceRegistry added;
         added.add(s.b);
         if (!refused || !registry().empty()) {
           EXPECT_EQ(differenceFrom(added), "") << "all or nothing";
         }
       }},
      {"ΔΔ场景添加单个o子到父GGLIB, a known parent",
       [&quietly, &s] {
         quietly([&s] {
           ΔΔ清空父子层级GGLIB();
           ΔΔ场景添加单个o子到父GGLIB(nullptr, s.b);
         });
       },
       [&s] { ΔΔ场景添加单个o子到父GGLIB(nullptr, s.d); },
       [&s, &quietly](bool refused) {
         ReferenceRegistry expected;
         expected.add(s.b);
         if (!refused || differenceFrom(expected) != "") expected.add(s.d);
         EXPECT_EQ(differenceFrom(expected), "") << "all or nothing";
         quietly([&s] { ΔΔ场景添加单个o子到父GGLIB(nullptr, s.d); });
         expected.add(s.d);
         EXPECT_EQ(differenceFrom(expected), "") << "the child index follows the lists";
       }},
      {"ΔΔ场景建立父子LIB", [] {}, buildScene,
       [&built](bool refused) {
         if (!refused || !registry().empty()) {
           EXPECT_EQ(differenceFrom(built), "") << "all or nothing";
         }
       }},
      {"ΔΔ再建父子嵌套关系",
       [&quietly, &buildScene, &s] {
         quietly([&buildScene, &s] {
           buildScene();
           ΔΔ删除这个物从父子层级GG(s.b);  // a stale copy of B's list stays nested in A's
           ΔΔ场景添加单个o子到父GGLIB(nullptr, s.c);
         });
       },
       [] { ΔΔ再建父子嵌套关系(); },
       [&built, &s, &quietly](bool refused) {
         ReferenceRegistry expected = built;
         expected.remove(s.b);
         expected.add(s.c);
         expected.rebuild();
         if (refused && differenceFrom(expected) != "") {
           // The registry's own lists stay; the nesting may stop early.
           ASSERT_EQ(registry().size(), expected.keys.size());
           for (const auto& [key, list] : expected.keys) {
             ASSERT_NE(childRecords(key), nullptr);
             ASSERT_EQ(childRecords(key)->size(), list.size());
           }
         } else {
           EXPECT_EQ(differenceFrom(expected), "");
         }
         // A later rebuild nests again: a record of another key always gets records then.
         quietly([] { ΔΔ再建父子嵌套关系(); });
         for (const auto& [key, list] : registry())
           for (const ChildRecord& record : list)
             if (record.o != key && registry().count(record.o) != 0) {
               EXPECT_FALSE(record.Vpare.empty()) << "the walk still sees itself below " << (record.o->id.name + 2);
             }
       }},
      {"ΔΔ清空父子层级GGLIB", [&quietly, &buildScene] { quietly(buildScene); }, [] { ΔΔ清空父子层级GGLIB(); },
       [](bool) { EXPECT_TRUE(registry().empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    everyFailurePoint(c.setup, c.step, [&c, &all](bool refused) {
      c.check(refused);
      EXPECT_EQ(unsoundness(all), "");
    });
  }

  // The queries: a whole answer or null.
  Objects answer;
  everyFailurePoint([] {}, [&answer, &s] { answer.reset(VoΔΔ找子级(s.scene, s.a)); },
                    [&answer, &s](bool refused) {
                      if (refused && answer == nullptr) return;
                      ASSERT_NE(answer, nullptr);
                      EXPECT_EQ(*answer, (std::vector<Object*>{s.b, s.d})) << "VoΔΔ找子级";
                    });
  everyFailurePoint([] {}, [&answer, &s] { answer.reset(VoΔΔ找属性里所有物(s.group, s.scene)); },
                    [&answer, &s](bool refused) {
                      if (refused && answer == nullptr) return;
                      ASSERT_NE(answer, nullptr);
                      EXPECT_EQ(*answer, s.objects()) << "VoΔΔ找属性里所有物";
                    });
}

// A rebuild that runs out of memory after earlier rebuilds settled some records, while
// another key's nesting alternates between two forms from one rebuild to the next: whatever
// state it leaves, the rebuilds after it go on from that state as the plain algorithm does.
TEST_F(HierarchyCorrupt, ARebuildOutOfMemoryLeavesNoStaleIndexBehind) {
  // Objects 0..5 in ascending memory order (so in key order), object i's parent parents[i]
  // (5 its own); then the host reparents 3, 2 and 0, and each is added again.
  const int parents[] = {4, 0, 0, 5, 2, 5};
  const std::pair<int, int> reparented[] = {{3, 4}, {2, 3}, {0, 2}};
  std::vector<Object*> objects;
  for (int i = 0; i < 6; ++i) objects.push_back(host.object("OB" + std::to_string(i)));
  std::sort(objects.begin(), objects.end(), std::less<Object*>());
  Scene* scene = host.scene();
  for (Object* o : objects) host.addBase(scene, o);
  bContext* context = host.context(scene);
  const auto setup = [&objects, context, &parents, &reparented] {
    ConsoleCapture quiet;
    for (int i = 0; i < 6; ++i) objects[i]->parent = objects[parents[i]];
    ΔΔ场景建立父子LIB(context);
    for (const auto& [child, parent] : reparented) {
      objects[child]->parent = objects[parent];
      ΔΔ场景添加单个o子到父GGLIB(nullptr, objects[child]);
    }
    ΔΔ再建父子嵌套关系();
    ΔΔ再建父子嵌套关系();
  };
  {
    setup();
    ConsoleCapture quiet;
    const std::string first = render(*childRecords(objects[0]));
    ΔΔ再建父子嵌套关系();
    const std::string second = render(*childRecords(objects[0]));
    ΔΔ再建父子嵌套关系();
    const std::string third = render(*childRecords(objects[0]));
    quiet.stop();
    ASSERT_NE(first, second) << "the fixture should alternate";
    ASSERT_EQ(third, first) << "the fixture should alternate";
  }
  everyFailurePoint(setup, [] { ΔΔ再建父子嵌套关系(); }, [&objects](bool) { expectLaterRebuildsAsThePlainAlgorithm(objects, 4); });
}

// A rebuild that runs out of memory while it ranks a new key into the index: whatever it
// leaves, the rebuilds after it go on as the plain algorithm does.
TEST_F(HierarchyCorrupt, ARebuildOutOfMemoryWhileRankingANewKeyLeavesNoStaleIndexBehind) {
  NewKeyBelowANamedKey s(host);
  bContext* context = host.context(s.scene);
  const auto setup = [&s, context] {
    ConsoleCapture quiet;
    s.setParents();
    ΔΔ场景建立父子LIB(context);
    ΔΔ再建父子嵌套关系();
    s.c->parent = s.p;
    ΔΔ场景添加单个o子到父GGLIB(nullptr, s.c);  // a new key, ranked by the rebuild below
  };
  everyFailurePoint(setup, [] { ΔΔ再建父子嵌套关系(); }, [&s](bool) { expectLaterRebuildsAsThePlainAlgorithm(s.all, 3); });
}

// A removal or a new key's add that runs out of memory at any point leaves the key order
// the removals print and the rebuild's index sound: the next removal lists every key once,
// in key order, and the next rebuilds give what the plain algorithm gives. The registry is
// large enough for a removal to merge a new key into the order it keeps.
TEST_F(HierarchyCorrupt, EditsKeepTheKeyOrderAndTheIndexSoundWhenMemoryRunsOut) {
  constexpr int kPairs = 64;  // enough keys for the index to take the edits in
  Scene* scene = host.scene();
  ParentChildPairs pairs(host, scene, kPairs);
  std::vector<Object*>& parents = pairs.parents;
  std::vector<Object*>& children = pairs.children;
  Object* newParent = host.object("OBNew");
  Object* newChild = host.object("OBNewChild", OB_EMPTY, newParent);
  Object* otherChild = host.object("OBOtherChild", OB_EMPTY, host.object("OBOther"));
  bContext* context = host.context(scene);
  const auto setup = [context, &parents, &children, otherChild](bool ordered) {
    ConsoleCapture quiet;
    ΔΔ场景建立父子LIB(context);
    if (!ordered) return;
    ΔΔ删除这个物从父子层级GG(parents[3]);  // the order is kept from here, as long as the keys
    ΔΔ场景添加单个o子到父GGLIB(nullptr, children[3]);  // two keys wait to be merged
    ΔΔ场景添加单个o子到父GGLIB(nullptr, otherChild);
  };
  const auto listingAfterRemoving = [](Object* removed) {
    std::string expected;
    for (const auto& entry : registry()) {
      expected += "总父=" + std::string(entry.first->id.name) + "   \n";
      if (entry.first == removed) expected += "删除这个物件从父子层级   " + std::string(removed->id.name) + "   \n";
    }
    ConsoleCapture console;
    ΔΔ删除这个物从父子层级GG(removed);
    console.stop();
    return std::make_pair(expected, console.outUtf8());
  };
  struct Case {
    const char* what;
    std::function<void()> step;
    bool ordered;  // the order is made before the step (else the step's removal makes it)
    Object* key;   // a key after the step, but when it ran out of memory
    bool kept;
  } cases[] = {
      {"a removal", [&parents] { ΔΔ删除这个物从父子层级GG(parents[5]); }, true, parents[5], false},
      {"the first removal", [&parents] { ΔΔ删除这个物从父子层级GG(parents[5]); }, false, parents[5], false},
      {"a new key's add", [newChild] { ΔΔ场景添加单个o子到父GGLIB(nullptr, newChild); }, true, newParent, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    everyFailurePoint([&setup, &c] { setup(c.ordered); }, c.step, [&](bool refused) {
      if (!refused) {
        EXPECT_EQ(registry().count(c.key), c.kept ? 1u : 0u);
      }
      std::vector<Object*> objects = parents;
      objects.insert(objects.end(), children.begin(), children.end());
      objects.insert(objects.end(), {newParent, newChild, otherChild});
      expectLaterRebuildsAsThePlainAlgorithm(objects, 2);  // the index the edits kept
      for (Object* removed : {parents[9], newParent, parents[0]}) {
        const auto [expected, printed] = listingAfterRemoving(removed);
        EXPECT_EQ(printed, expected) << (removed->id.name + 2);
      }
      {
        ConsoleCapture quiet;
        children[5]->parent = parents[5];
        ΔΔ场景添加单个o子到父GGLIB(nullptr, children[5]);  // the step's removed key back
        parents[7]->parent = parents[5];
        ΔΔ场景添加单个o子到父GGLIB(nullptr, parents[7]);
        parents[5]->parent = parents[8];  // and a record that names it
        ΔΔ场景添加单个o子到父GGLIB(nullptr, parents[5]);
      }
      expectLaterRebuildsAsThePlainAlgorithm(objects, 2);
    });
  }
}

}  // namespace

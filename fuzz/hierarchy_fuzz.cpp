// The parent/child registry and the scene queries on scenes of arbitrary parent links
// (loops, self-parents, deep chains, parents outside the scene), damaged the ways a file or
// another add-on can leave them: base lists that loop, bases without an object, a context
// without a scene, names filling their whole field without a terminator, property groups as
// property_records.h builds them. The host also reparents and renames objects between
// calls. The exports run in the order the input chooses; after each one the registry is
// checked for soundness and, record for record, against the plain algorithm of
// registry_reference.h run on the same calls; every query answer is checked against the
// scene as far as its lists go.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hierarchy/names.h"
#include "hierarchy/registry.h"
#include "kovra/hierarchy.h"
#include "support/host_fixture.h"
#include "support/registry_reference.h"

#include "fuzz_reader.h"
#include "property_records.h"

using namespace kovra;
using kovra::fuzz::PropertyRecords;
using kovra::fuzz::Reader;
using kovra::hierarchy::ChildList;
using kovra::hierarchy::ChildRecord;
using kovra::test::HostFixture;
using kovra::test::ReferenceList;
using kovra::test::ReferenceRegistry;

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// A list walked up to the first element seen again: what the list holds before its loop.
template <class T>
std::vector<T*> walkOnce(const ListBase& list, bool& looped) {
  std::vector<T*> elements;
  std::set<T*> seen;
  looped = false;
  for (auto* e = static_cast<T*>(list.first); e != nullptr; e = e->next)
    if (!seen.insert(e).second) {
      looped = true;
      break;
    } else {
      elements.push_back(e);
    }
  return elements;
}

// A query's answer against the walk of a scene: exactly `expected` on a sound list; on a
// looping one `expected` first, then at most repeats of what it already holds.
void requireAnswer(const std::vector<Object*>* found, const std::vector<Object*>& expected, bool looped) {
  require(found != nullptr);
  require(found->size() >= expected.size());
  require(std::equal(expected.begin(), expected.end(), found->begin()));
  if (!looped) require(found->size() == expected.size());
  const std::set<Object*> allowed(expected.begin(), expected.end());
  for (size_t i = expected.size(); i < found->size(); ++i) require(allowed.count((*found)[i]) != 0);
}

// Soundness of the registry: every key has records and is found by childRecords, no record
// names a null child, a child appears once per key and its record names the key as its
// parent; no other object of `objects` is found as a key.
void requireSound(const std::vector<Object*>& objects) {
  const hierarchy::Registry& registry = hierarchy::registry();
  for (const auto& [key, list] : registry) {
    require(key != nullptr);
    require(!list.empty());
    require(hierarchy::childRecords(key) == &list);
    std::set<const Object*> children;
    for (const ChildRecord& record : list) {
      require(record.o != nullptr);
      require(record.parent == key);
      require(children.insert(record.o).second);
    }
  }
  for (Object* o : objects)
    if (registry.count(o) == 0) require(hierarchy::childRecords(o) == nullptr);
}

// The registry equals the reference: keys, records, fields and nesting. Walks from a stack.
void requireSameAs(const ReferenceRegistry& reference) {
  const hierarchy::Registry& registry = hierarchy::registry();
  require(registry.size() == reference.keys.size());
  auto mine = registry.begin();
  for (const auto& [key, theirs] : reference.keys) {
    require(mine->first == key);
    std::vector<std::pair<const ChildList*, const ReferenceList*>> pending{{&mine->second, &theirs}};
    while (!pending.empty()) {
      const auto [a, b] = pending.back();
      pending.pop_back();
      require(a->size() == b->size());
      for (size_t i = 0; i < a->size(); ++i) {
        const ChildRecord& x = (*a)[i];
        const kovra::test::ReferenceRecord& y = (*b)[i];
        require(x.o == y.o && x.parent == y.parent && std::memcmp(x.matrix, y.matrix, sizeof x.matrix) == 0);
        pending.emplace_back(&x.Vpare, &y.Vpare);
      }
    }
    ++mine;
  }
}

// The host's records for one input. Objects [0, inScene) have bases (in an order the input
// picks, some left out); the rest are outsiders, reachable only as parents or through a
// direct add.
struct World {
  HostFixture host;
  std::vector<Object*> objects;
  std::vector<Base*> bases;
  Scene* scene = nullptr;
  bContext* context = nullptr;
  IDProperty* group = nullptr;
  int reparentsLeft = 6;  // a child listed under several parents multiplies the nesting

  // An object of the input, or null (selects nothing, or the root objects).
  Object* pick(Reader& in) {
    const uint8_t b = in.byte();
    return b == 0xFF ? nullptr : objects[b % objects.size()];
  }

  // ID.name: a property name (so that the group's members name it), "OB<index>", 64 letters
  // and a terminator (a member's whole name field), or the 66 bytes without one.
  void name(Object* o, size_t index, Reader& in, PropertyRecords& records) {
    std::memset(o->id.name, 0, sizeof o->id.name);
    switch (in.byte() % 4) {
      case 0:
        records.name(o->id.name, sizeof o->id.name);
        break;
      case 1:
        std::memcpy(o->id.name, ("OB" + std::to_string(index)).c_str(), 2 + std::to_string(index).size());
        break;
      case 2:
        std::memset(o->id.name, 'a' + in.byte() % 26, 64);
        break;
      default:
        std::memset(o->id.name, 'a' + in.byte() % 26, sizeof o->id.name);
        std::memset(o->id.pad1_, 'Z', sizeof o->id.pad1_);
        break;
    }
  }

  void reparent(Object* o, Reader& in) {
    const uint8_t b = in.byte();
    o->parent = b % 8 == 0 ? nullptr : objects[b % objects.size()];  // itself now and then
  }

  void make(Reader& in, PropertyRecords& records) {
    const uint8_t shape = in.byte();
    if (shape % 8 == 0) {
      // A chain up to 256 deep, closed to a loop or not, beside a few loose objects.
      const size_t length = 16 + static_cast<size_t>(in.byte()) % 241;
      for (size_t i = 0; i < length; ++i) objects.push_back(host.object("OB" + std::to_string(i)));
      for (size_t i = 1; i < length; ++i) objects[i]->parent = objects[i - 1];
      if (shape & 8) objects[0]->parent = objects[length - 1];
      const int loose = in.byte() % 4;
      for (int i = 0; i < loose; ++i) objects.push_back(host.object("OBloose"));
      for (size_t i = length; i < objects.size(); ++i) reparent(objects[i], in);
    } else {
      const uint8_t b = in.byte();
      const size_t count = 1 + (b < 128 ? b % 6 : b % 40);  // small scenes often: calls meet the same objects
      for (size_t i = 0; i < count; ++i) objects.push_back(host.object(""));
      for (size_t i = 0; i < count; ++i) {
        name(objects[i], i, in, records);
        reparent(objects[i], in);
      }
    }
    const size_t inScene = objects.size() - in.byte() % (objects.size() < 4 ? objects.size() : 4);

    scene = host.scene();
    // Bases in object order, or a rotation of it, or reversed; each object at most once.
    const uint8_t order = in.byte();
    for (size_t i = 0; i < inScene; ++i) {
      size_t k = i;
      if (order % 3 == 1) k = (i + order) % inScene;
      if (order % 3 == 2) k = inScene - 1 - i;
      if (in.byte() % 16 == 0) continue;  // not in this scene
      bases.push_back(host.addBase(scene, objects[k]));
    }
    context = host.context(scene);
    group = in.byte() % 8 == 0 ? nullptr : records.group(2);
  }

  // The host (or a damaged file) changes records between calls.
  void change(Reader& in, PropertyRecords& records) {
    switch (in.byte() % 6) {
      case 0:
        if (reparentsLeft > 0) {
          --reparentsLeft;
          reparent(objects[in.byte() % objects.size()], in);
        }
        break;
      case 1: {
        const size_t i = in.byte() % objects.size();
        name(objects[i], i, in, records);
        break;
      }
      case 2:  // the base list loops back
        if (!bases.empty()) static_cast<Base*>(scene->base.last)->next = bases[in.byte() % bases.size()];
        break;
      case 3:  // a base without an object
        if (!bases.empty()) bases[in.byte() % bases.size()]->object = nullptr;
        break;
      case 4:  // the context loses its scene, or gets it back
        context->data.scene = context->data.scene != nullptr ? nullptr : scene;
        break;
      default:  // the group's member list loops back
        if (group != nullptr && group->data.group.first != nullptr)
          static_cast<IDProperty*>(group->data.group.last)->next = static_cast<IDProperty*>(group->data.group.first);
        break;
    }
  }

  // The objects of the scene's bases as far as the list goes, null ones left out.
  std::vector<Object*> sceneObjects(bool& looped) const {
    std::vector<Object*> found;
    for (Base* base : walkOnce<Base>(scene->base, looped))
      if (base->object != nullptr) found.push_back(base->object);
    return found;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  PropertyRecords records(in);
  World world;
  world.make(in, records);
  ReferenceRegistry reference;

  for (int step = 0; step < 48 && in.size > 0; ++step) {
    switch (in.byte() % 10) {
      case 0: {
        ΔΔ场景建立父子LIB(world.context);
        reference.clear();
        if (world.context->data.scene != nullptr) {
          bool looped = false;
          for (Object* o : world.sceneObjects(looped)) reference.add(o);
          reference.rebuild();
        }
        break;
      }
      case 1: {
        Object* child = world.objects[in.byte() % world.objects.size()];
        ΔΔ场景添加单个o子到父GGLIB(in.byte() % 2 == 0 ? nullptr : world.scene, child);
        reference.add(child);
        break;
      }
      case 2:
        ΔΔ清空父子层级GGLIB();
        reference.clear();
        break;
      case 3: {
        // A registered parent most of the time, else any object or null.
        const uint8_t b = in.byte();
        const hierarchy::Registry& keys = hierarchy::registry();
        Object* o = b < 192 && !keys.empty() ? std::next(keys.begin(), b % keys.size())->first : world.pick(in);
        ΔΔ删除这个物从父子层级GG(o);
        reference.remove(o);
        break;
      }
      case 4:
        ΔΔ再建父子嵌套关系();
        reference.rebuild();
        break;
      case 5: {
        Object* parent = world.pick(in);
        std::unique_ptr<std::vector<Object*>> found(VoΔΔ找子级(world.scene, parent));
        bool looped = false;
        std::vector<Object*> expected;
        for (Object* o : world.sceneObjects(looped))
          if (o->parent == parent) expected.push_back(o);
        requireAnswer(found.get(), expected, looped);
        break;
      }
      case 6: {
        std::unique_ptr<std::vector<Object*>> found(VoΔΔ找属性里所有物(world.group, world.scene));
        if (world.group == nullptr) {
          require(found == nullptr);
          break;
        }
        bool looped = false;
        bool membersLooped = false;
        const std::vector<IDProperty*> members = walkOnce<IDProperty>(world.group->data.group, membersLooped);
        std::vector<Object*> expected;
        for (Object* o : world.sceneObjects(looped))
          for (const IDProperty* m : members)
            if (hierarchy::nameIn(m->name) == hierarchy::nameIn(o->id.name)) {
              expected.push_back(o);
              break;
            }
        requireAnswer(found.get(), expected, looped);
        break;
      }
      case 7: {
        Base* base = world.bases.empty() || in.byte() % 2 == 0 ? nullptr : world.bases[in.byte() % world.bases.size()];
        // One read per statement: the order of a call's arguments is unspecified.
        bContext* context = in.byte() % 2 == 0 ? nullptr : world.context;
        Scene* scene = in.byte() % 2 == 0 ? nullptr : world.scene;
        outline_delete_hierarchy(context, scene, base);
        break;
      }
      default:
        world.change(in, records);
        break;
    }
    requireSound(world.objects);
    requireSameAs(reference);
  }

  // The registry holds pointers to this input's objects: empty it before they go.
  ΔΔ清空父子层级GGLIB();
  require(hierarchy::registry().empty());
  return 0;
}

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/lists.h"
#include "math/vector_ops.h"
#include "properties/properties.h"
#include "properties/readers.h"
#include "properties/values.h"
#include "shapekey/shapekey_internal.h"
#include "text/conversions.h"

namespace kovra::shapekey {
namespace {

// The scene's objects by name as names are compared (ID.name without the type code, in the
// OEM code page): each name stands for the first object of the scene that bears it.
using ObjectsByName = std::unordered_map<std::string, const Object*>;

// The index of the context's scene, first base first, room made for `expected` objects;
// empty without a scene.
ObjectsByName sceneObjects(const bContext* context, size_t expected) {
  ObjectsByName objects;
  objects.reserve(expected);
  const Scene* scene = context->data.scene;
  if (scene == nullptr) return objects;
  for (const Base* base : host::linksOf<const Base>(&scene->base)) {
    if (base->object == nullptr) continue;
    const char* name = base->object->id.name + 2;
    const std::string stored(name, strnlen(name, sizeof base->object->id.name - 2));
    objects.emplace(text::utf8ToOem(stored.c_str()), base->object);  // a later namesake is not kept
  }
  return objects;
}

// The first scene object of that name, or null.
const Object* findObject(const ObjectsByName& objects, const std::string& name) {
  const auto found = objects.find(name);
  return found != objects.end() ? found->second : nullptr;
}

// The first of the smallest distances below 1e8; when none is, the first of the smallest
// that are not NaN, and the first of all when every one is NaN.
size_t nearestIndex(const std::vector<float>& distances) {
  float best = 1e8f;
  size_t nearest = distances.size();
  for (size_t j = 0; j < distances.size(); ++j)
    if (best > distances[j]) {
      best = distances[j];
      nearest = j;
    }
  if (nearest < distances.size()) return nearest;
  nearest = 0;
  for (size_t j = 1; j < distances.size(); ++j)
    if (!std::isnan(distances[j]) && !(distances[j] >= distances[nearest])) nearest = j;
  return nearest;
}

// The entry's "fp距离权重" := weight, created as a float when missing. A double keeps its
// type; a member of another type is not a weight and is left alone.
void storeWeight(IDProperty& entry, float weight) {
  if (entry.type != IDP_GROUP) return;
  IDProperty* group = &entry;
  IDProperty* member = nullptr;
  properties::findOrCreateProperty(nullptr, &group, L"fp距离权重", &member, true, IDP_FLOAT);
  if (member == nullptr) return;
  if (!properties::setFloatValue(member, weight)) properties::setDoubleValue(member, weight);
}

// weight_j = distances_j / sum; equal shares 1/m when the sum is not a positive finite
// number (one object, all equally far, or a non-finite position), so no weight is NaN.
void divideBySum(const std::vector<float>& distances, float sum, std::vector<float>& weights) {
  const size_t count = distances.size();
  if (!(sum > 0.0f && std::isfinite(sum))) {
    const float share = 1.0f / static_cast<float>(count);
    for (size_t j = 0; j < count; ++j) weights[j] = share;
    return;
  }
  for (size_t j = 0; j < count; ++j) weights[j] = distances[j] / sum;
}

void weighGroup(const bContext* context, const bNode* node) {
  const properties::Collection entries =
      properties::collectionOf(properties::findByWideName(node->prop, L"cp群组物体"));
  if (entries.items == nullptr) return;
  std::vector<std::string> names;
  std::string_view entryName;
  for (const IDProperty& entry : entries)
    if (properties::stringOf(properties::memberOf(&entry, "name"), entryName))
      names.push_back(text::utf8ToOem(std::string(entryName).c_str()));

  std::string_view anchorName;
  if (!properties::stringOf(properties::findByWideName(node->prop, L"sp计算距离物体"), anchorName) || anchorName.empty())
    return;
  const ObjectsByName objects = sceneObjects(context, names.size() + 1);
  const Object* anchor = findObject(objects, text::utf8ToOem(std::string(anchorName).c_str()));
  if (anchor == nullptr) return;
  std::vector<const Object*> found;
  for (const std::string& name : names)
    if (const Object* object = findObject(objects, name)) found.push_back(object);
  if (found.empty()) return;

  const size_t count = found.size();
  std::vector<float> distances(count), weights(count);
  for (size_t j = 0; j < count; ++j) distances[j] = math::distance3(anchor->obmat[3], found[j]->obmat[3]);
  const float nearest = distances[nearestIndex(distances)];
  float sum = 0.0f;
  for (size_t j = 0; j < count; ++j) {
    distances[j] = distances[j] - nearest;
    sum = sum + distances[j];
  }
  divideBySum(distances, sum, weights);

  for (size_t e = 0; e < count; ++e) storeWeight(entries.items[e], weights[e]);
}

}  // namespace

void computeDistanceWeights(const bContext* context, const bNode* node) {
  try {
    weighGroup(context, node);
  } catch (...) {
    // Out of memory for the tables of a large group: the weights are left as they were.
  }
}

}  // namespace kovra::shapekey

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "math/vector_ops.h"
#include "properties/properties.h"
#include "shapekey/shapekey_internal.h"
#include "text/conversions.h"

namespace kovra::shapekey {
namespace {

// A scene object with its name as names are compared: ID.name without the type code, in
// the OEM code page.
struct NamedObject {
  const Object* object;
  std::string name;
};

std::vector<NamedObject> sceneObjects(const bContext* context) {
  std::vector<NamedObject> objects;
  for (auto* base = static_cast<const Base*>(context->data.scene->base.first); base != nullptr; base = base->next) {
    if (base->object == nullptr) continue;
    const char* name = base->object->id.name + 2;
    const std::string stored(name, strnlen(name, sizeof base->object->id.name - 2));
    objects.push_back({base->object, text::utf8ToOem(stored.c_str())});
  }
  return objects;
}

// The first scene object of that name, or null.
const Object* findObject(const std::vector<NamedObject>& objects, const std::string& name) {
  for (const NamedObject& candidate : objects)
    if (candidate.name == name) return candidate.object;
  return nullptr;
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
  if (member->type == IDP_FLOAT) {
    std::memcpy(&member->data.val, &weight, sizeof weight);
  } else if (member->type == IDP_DOUBLE) {
    const double value = weight;
    std::memcpy(&member->data.val, &value, sizeof value);
  }
}

}  // namespace

void computeDistanceWeights(const bContext* context, const bNode* node) {
  int32_t entryCount;
  IDProperty* entries = collectionItems(properties::findByWideName(node->prop, L"cp群组物体"), entryCount);
  if (entries == nullptr) return;
  std::vector<std::string> names;
  for (int32_t e = 0; e < entryCount; ++e) {
    std::string name;
    if (stringOf(memberOf(&entries[e], "name"), name)) names.push_back(text::utf8ToOem(name.c_str()));
  }

  std::string anchorName;
  if (!stringOf(properties::findByWideName(node->prop, L"sp计算距离物体"), anchorName) || anchorName.empty()) return;
  const std::vector<NamedObject> objects = sceneObjects(context);
  const Object* anchor = findObject(objects, text::utf8ToOem(anchorName.c_str()));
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
  for (size_t j = 0; j < count; ++j) weights[j] = distances[j] / sum;

  for (size_t e = 0; e < count; ++e) storeWeight(entries[e], weights[e]);
}

}  // namespace kovra::shapekey

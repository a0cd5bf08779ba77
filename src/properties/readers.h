// Bounded, typed views of the data a property record points to: the elements of a
// collection, the numbers of an array, the bytes of a string, the members of a group.
//
// Every area that reads or writes a property's array, string or collection data goes
// through these views (scalar values go through properties/values.h). A record's type,
// len and totallen come from the user's file like the rest of it, so a view trusts none
// of them alone:
// - a view holds min(len, totallen) elements, none when either is negative or there is no
//   buffer; no element outside that range is read or written;
// - a string is read up to its first zero within min(len, totallen) bytes and written only
//   within its totallen bytes, whether or not a terminator is there;
// - a record of another type (or an array of another element type) gives an empty view.
// Elements are copied in and out with memcpy, so a buffer of any alignment is safe.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "kovra/records.h"

#include "properties/properties.h"

namespace kovra::properties {

// ---- bounds -----------------------------------------------------------------------------

// How many elements of the record's buffer may be touched: min(len, totallen), 0 when that
// is negative or the record has no buffer.
inline int32_t boundedCount(const IDProperty& property) {
  if (property.data.pointer == nullptr) return 0;
  return std::max(0, std::min(property.len, property.totallen));
}

// ---- collections (IDP_IDPARRAY) ---------------------------------------------------------

// The element records of a collection, 128 bytes each.
struct Collection {
  IDProperty* items = nullptr;
  int32_t count = 0;

  // Element `index`, or null outside 0 .. count - 1.
  IDProperty* at(int32_t index) const { return index >= 0 && index < count ? items + index : nullptr; }
  IDProperty* begin() const { return items; }
  IDProperty* end() const { return items + count; }
};

// The elements of `property` when it is a collection; empty otherwise (null included).
inline Collection collectionOf(const IDProperty* property) {
  if (property == nullptr || property->type != IDP_IDPARRAY) return {};
  const int32_t count = boundedCount(*property);
  return count > 0 ? Collection{static_cast<IDProperty*>(property->data.pointer), count} : Collection{};
}

// Element `index` of a collection; null for a non-collection or an index outside it.
inline IDProperty* collectionElement(const IDProperty* collection, int32_t index) {
  return collectionOf(collection).at(index);
}

// ---- numeric arrays (IDP_ARRAY) ---------------------------------------------------------

// The elements of an array of one element type T (int32_t, float or double).
template <class T>
class ArrayView {
 public:
  ArrayView() = default;
  ArrayView(void* data, int32_t count) : data_(static_cast<unsigned char*>(data)), count_(count) {}

  int32_t count() const { return count_; }

  // Element `index` into out; false, out untouched, outside 0 .. count - 1.
  bool get(int32_t index, T& out) const {
    if (index < 0 || index >= count_) return false;
    std::memcpy(&out, data_ + sizeof(T) * static_cast<size_t>(index), sizeof(T));
    return true;
  }
  // Element `index` := value; false, nothing written, outside 0 .. count - 1.
  bool set(int32_t index, T value) const {
    if (index < 0 || index >= count_) return false;
    std::memcpy(data_ + sizeof(T) * static_cast<size_t>(index), &value, sizeof(T));
    return true;
  }

 private:
  unsigned char* data_ = nullptr;
  int32_t count_ = 0;
};

template <class T>
struct ElementType;
template <>
struct ElementType<int32_t> {
  static constexpr char code = IDP_INT;
};
template <>
struct ElementType<float> {
  static constexpr char code = IDP_FLOAT;
};
template <>
struct ElementType<double> {
  static constexpr char code = IDP_DOUBLE;
};

// The elements of `property` when it is an array of T exactly; empty otherwise.
template <class T>
ArrayView<T> arrayOf(const IDProperty* property) {
  if (property == nullptr || property->type != IDP_ARRAY || property->subtype != ElementType<T>::code) return {};
  return ArrayView<T>(property->data.pointer, boundedCount(*property));
}

inline ArrayView<int32_t> intArrayOf(const IDProperty* property) { return arrayOf<int32_t>(property); }
inline ArrayView<float> floatArrayOf(const IDProperty* property) { return arrayOf<float>(property); }
inline ArrayView<double> doubleArrayOf(const IDProperty* property) { return arrayOf<double>(property); }

// Element `index` of an array of ints, floats or doubles as a double (every one of them
// converts exactly); false for another type or element type and an index outside the view.
inline bool numberAt(const IDProperty* array, int32_t index, double& out) {
  if (array == nullptr || array->type != IDP_ARRAY) return false;
  switch (array->subtype) {
    case IDP_INT: {
      int32_t value;
      if (!intArrayOf(array).get(index, value)) return false;
      out = value;
      return true;
    }
    case IDP_FLOAT: {
      float value;
      if (!floatArrayOf(array).get(index, value)) return false;
      out = value;
      return true;
    }
    case IDP_DOUBLE:
      return doubleArrayOf(array).get(index, out);
    default:
      return false;
  }
}

// The first three floats of a float array holding at least three into out; false, out
// untouched, otherwise (a double or int array is not a float vector).
inline bool readFloat3(const IDProperty* member, float out[3]) {
  const ArrayView<float> values = floatArrayOf(member);
  if (values.count() < 3) return false;
  for (int32_t i = 0; i < 3; ++i) values.get(i, out[i]);
  return true;
}

// Three floats into a float array holding at least three; false, nothing written, otherwise.
inline bool writeFloat3(IDProperty* member, const float value[3]) {
  const ArrayView<float> values = floatArrayOf(member);
  if (values.count() < 3) return false;
  for (int32_t i = 0; i < 3; ++i) values.set(i, value[i]);
  return true;
}

// ---- strings (IDP_STRING) ---------------------------------------------------------------

// The text of a string record: its bytes up to the first zero within min(len, totallen);
// false for null, another type or a string without a buffer.
inline bool stringOf(const IDProperty* property, std::string_view& out) {
  if (property == nullptr || property->type != IDP_STRING || property->data.pointer == nullptr) return false;
  const auto* text = static_cast<const char*>(property->data.pointer);
  out = std::string_view(text, strnlen(text, static_cast<size_t>(boundedCount(*property))));
  return true;
}

// Puts `text` and a terminator into the string's own buffer and sets len to their size;
// false, nothing written, for a non-string, a missing buffer or a buffer of fewer than
// text.size() + 1 bytes (totallen).
inline bool setString(IDProperty* property, std::string_view text) {
  if (property == nullptr || property->type != IDP_STRING || property->data.pointer == nullptr) return false;
  const size_t size = text.size() + 1;
  if (property->totallen < 0 || size > static_cast<size_t>(property->totallen)) return false;
  auto* buffer = static_cast<char*>(property->data.pointer);
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  property->len = static_cast<int32_t>(size);
  return true;
}

// ---- group members (IDP_GROUP) ----------------------------------------------------------

// The member `name` of `group` as findByName finds it (a null group prints
// "  idp==NULL %d  \n"); a record that is not a group holds no members and prints nothing.
inline IDProperty* memberOf(const IDProperty* group, const char* name) {
  if (group != nullptr && group->type != IDP_GROUP) return nullptr;
  return findByName(group, name);
}

}  // namespace kovra::properties

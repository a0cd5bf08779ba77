// Typed access to the value of a scalar property record.
//
// A record's type byte comes from the user's file and may not be the type a reader
// expects (a script stored a frame as a double, another add-on reused the name). Every
// read and write of a property's value goes through these functions, so that no read
// reinterprets the bits of one type as another and no write puts bits of one type into a
// record of another.
//
// Conversion rule: a value of another numeric type is taken only when it converts exactly
// (an integer from a double or float holding a whole number inside the int32 range; a
// float from an int or a double it represents exactly; a double from an int or a float).
// Anything else - a string, a group, a fractional or out-of-range number, NaN - reads as
// missing.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "kovra/records.h"

namespace kovra::properties {

inline float floatBits(int32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline double doubleBits(const IDPropertyData& data) {
  double value;
  std::memcpy(&value, &data.val, sizeof value);
  return value;
}

// The value of `property` as a whole frame / integer; false for a missing record or one
// whose value is not exactly an int32.
inline bool intValue(const IDProperty* property, int32_t& out) {
  if (property == nullptr) return false;
  double value;
  switch (property->type) {
    case IDP_INT: out = property->data.val; return true;
    case IDP_FLOAT: value = floatBits(property->data.val); break;
    case IDP_DOUBLE: value = doubleBits(property->data); break;
    default: return false;
  }
  if (!(value >= -2147483648.0 && value <= 2147483647.0) || value != std::trunc(value)) return false;
  out = static_cast<int32_t>(value);
  return true;
}

// The value of `property` as a single-precision float; false for a missing record or one
// whose value a float does not represent exactly.
inline bool floatValue(const IDProperty* property, float& out) {
  if (property == nullptr) return false;
  double value;
  switch (property->type) {
    case IDP_FLOAT: out = floatBits(property->data.val); return true;
    case IDP_INT: value = property->data.val; break;
    case IDP_DOUBLE: value = doubleBits(property->data); break;
    default: return false;
  }
  const auto narrowed = static_cast<float>(value);
  if (static_cast<double>(narrowed) != value) return false;  // NaN fails here too
  out = narrowed;
  return true;
}

// The value of `property` as a double; false for a missing or non-numeric record.
inline bool doubleValue(const IDProperty* property, double& out) {
  if (property == nullptr) return false;
  switch (property->type) {
    case IDP_DOUBLE: out = doubleBits(property->data); return true;
    case IDP_FLOAT: out = floatBits(property->data.val); return true;
    case IDP_INT: out = property->data.val; return true;
    default: return false;
  }
}

// Writes only into a record of the matching type; false (nothing written) otherwise.
inline bool setIntValue(IDProperty* property, int32_t value) {
  if (property == nullptr || property->type != IDP_INT) return false;
  property->data.val = value;
  return true;
}

inline bool setFloatValue(IDProperty* property, float value) {
  if (property == nullptr || property->type != IDP_FLOAT) return false;
  std::memcpy(&property->data.val, &value, sizeof value);
  return true;
}

inline bool setDoubleValue(IDProperty* property, double value) {
  if (property == nullptr || property->type != IDP_DOUBLE) return false;
  std::memcpy(&property->data.val, &value, sizeof value);
  return true;
}

// Writes a whole number into a record that intValue reads as one, in the record's own
// type: an int as it is, a float or a double as the same number when that type holds it
// exactly. False, nothing written, for any other record.
inline bool setWholeValue(IDProperty* property, int32_t value) {
  if (property == nullptr) return false;
  switch (property->type) {
    case IDP_INT: return setIntValue(property, value);
    case IDP_FLOAT: {
      const auto narrowed = static_cast<float>(value);
      return static_cast<double>(narrowed) == value && setFloatValue(property, narrowed);
    }
    case IDP_DOUBLE: return setDoubleValue(property, value);
    default: return false;
  }
}

}  // namespace kovra::properties

// Fixed-width name fields of host records (ID.name, IDProperty.name), read up to their
// terminator and never past the field: a damaged record may fill the field to its end.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace kovra::hierarchy {

template <std::size_t N>
std::string_view nameIn(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// The length to print a name field with "%.*s".
template <std::size_t N>
int printedLength(const char (&field)[N]) {
  return static_cast<int>(strnlen(field, N));
}

}  // namespace kovra::hierarchy

// The property-record kernel: creating property records by type code, finding and adding
// group members, releasing records.
//
// Records and their buffers are zero-filled allocations of the C heap (calloc), the heap
// the host releases property trees with. Once linked into a host tree a record is the
// host's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kovra/records.h"

namespace kovra::kernel {

// A stored name holds at most this many bytes before its terminator.
inline constexpr size_t kMaxNameBytes = 63;

// How many bytes of `name` a record keeps: all of it up to kMaxNameBytes, else
// kMaxNameBytes cut back to the start of the character that does not fit, so that a stored
// name never ends in part of a UTF-8 character.
size_t storedNameLength(const char* name);

// The initial value of a new record; only the field of the record's type is read.
struct IDPropertyTemplate {
  int32_t i = 0;    // IDP_INT
  float f = 0.0f;   // IDP_FLOAT
  double d = 0.0;   // IDP_DOUBLE
  struct {
    int32_t len = 0;  // element count
    char type = 0;    // element type: IDP_INT, IDP_FLOAT, IDP_GROUP or IDP_DOUBLE
  } array;            // IDP_ARRAY
};

// A new zero-filled record of `type` named by the stored form of `name` (null: ""):
//   IDP_STRING  a 64-byte zeroed buffer, len 1, totallen 64, subtype 0 (text)
//   IDP_INT     data.val := value.i          IDP_FLOAT   data.val := the bits of value.f
//   IDP_ARRAY   subtype := element type, len = totallen = count, a zeroed buffer of
//               count x element size bytes when count is not 0
//   IDP_DOUBLE  data.val, data.val2 := the 8 bytes of value.d
//   IDP_GROUP and any other code: the zero fill only.
// Null for an array of another element type or of a negative count, or when out of memory.
IDProperty* IDP_New(char type, const IDPropertyTemplate& value, const char* name);

// Whether the record's name equals `name` byte for byte, terminator included; a name
// without a terminator in its 64 bytes equals nothing.
bool hasName(const IDProperty& property, const char* name);

// The first member of group->data.group whose name equals `name` byte for byte, terminator
// included (hasName); the group's type is not examined.
IDProperty* findMember(const IDProperty* group, const char* name);

// findMember, with the kernel's assertion line when `group` is not a group.
IDProperty* IDP_GetPropertyFromGroup(const IDProperty* group, const char* name);

// Appends `property` at the tail of group->data.group and counts it in group->len (up to
// INT32_MAX), unless a member of the same name exists (false, nothing linked). A `last` that
// is null or not the end of the list is not trusted: the tail is where the walk ends. A `group` that is not a group
// prints the kernel's two assertion lines to standard error and is used regardless.
bool IDP_AddToGroup(IDProperty* group, IDProperty* property);

// Releases a record made by IDP_New and what hangs off it: the buffer of a string or an
// array, the members of a group. Null is ignored.
void IDP_FreeProperty(IDProperty* property);

}  // namespace kovra::kernel

// The property-record kernel: creating property records by type code, finding and adding
// group members, releasing records.
//
// Every block the library hands to the host (a record, its string or array buffer, a group)
// is laid out as the host's own allocator lays out its blocks, so that the host can free,
// copy and resize it with that allocator once the record is linked into its tree:
//
//   block:  [ L (size_t, 8 bytes) ][ L bytes, zero-filled ]
//                                  ^ the pointer handed out
//
// L is the payload's length rounded up to a multiple of 4 (its low bit, which the host
// reads as the mark of an aligned block with a longer header, is clear). The host frees a
// block by passing (pointer - 8) to its C runtime's free, duplicates it by copying L bytes
// and resizes it by copying into a new block; so the block comes from that runtime
// (host_heap.h). Records made by the host are never freed or resized here, and their
// header is never read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kovra/records.h"

namespace kovra::kernel {

// The host allocator's header in front of every block.
inline constexpr size_t kBlockHeaderBytes = 8;

// The payload of a record: the 128 bytes of the layout and a zero tail, since later host
// releases append fields to the record (every byte past the layout stays zero).
inline constexpr size_t kRecordBytes = 160;
static_assert(sizeof(IDProperty) <= kRecordBytes && kRecordBytes % 4 == 0);

// A zero-filled block of `bytes` bytes with the host allocator's header, from the host's C
// runtime; null when out of memory (or for a size no block can have).
void* newHostBlock(size_t bytes);

// Releases a block of newHostBlock the way the host does: (block - 8) to the runtime's
// free. Null is ignored.
void releaseHostBlock(void* block);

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

// A new record of `type` named by the stored form of `name` (null: ""), a zero-filled
// block of kRecordBytes; a buffer it holds is a zero-filled block of exactly the buffer's
// bytes (both newHostBlock):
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

// Releases a record made by IDP_New and what hangs off it (the buffer of a string or an
// array, the members of a group), each block with releaseHostBlock. Only for records the
// library made and the host never received. Null is ignored.
void IDP_FreeProperty(IDProperty* property);

}  // namespace kovra::kernel

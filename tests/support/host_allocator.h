// A stand-in for the host's allocator: what the host does with the property blocks of its
// trees, and nothing more. The host keeps an 8-byte header in front of every block it
// hands out, holding L, the payload's length rounded up to a multiple of 4 (its low bit set
// would mark an aligned block with a longer header). It frees a block by passing
// (pointer - 8) to the C runtime's free, duplicates one by allocating L bytes and copying L
// bytes, and resizes one by copying into a new block and freeing the old.
//
// The host's records are those of a later release: the 128 bytes of the layout and a
// pointer appended after totallen, which the host frees with the record when it is set.
//
// A block the host could not free (a header with the low bit set, an L shorter than the
// record or buffer it holds, a record whose appended pointer is set) ends the program with
// a message, as it would end the host. Plain portable C++: the C heap of the program.
#pragma once

#include <cstddef>

#include "kovra/records.h"

namespace kovra::test::host_allocator {

// The header, and the record of a later host release (the layout and the appended pointer).
inline constexpr size_t kHeaderBytes = 8;
inline constexpr size_t kRecordBytes = sizeof(IDProperty) + sizeof(void*);

// A zero-filled block of `bytes` with its header; never null (out of memory ends the program).
void* allocate(size_t bytes);

// L, from the header in front of `block`.
size_t lengthOf(const void* block);

// What is wrong with `block` as a block holding `holds` bytes: null when the host can free
// it, else a description. Reads only the header.
const char* fault(const void* block, size_t holds);

// Frees `block`, which must hold `holds` bytes (see fault); null is ignored.
void release(void* block, size_t holds = 0);

// A copy of the block: L bytes into a new block of L.
void* duplicate(const void* block);

// The block moved into a new block of `bytes` (its first min(L, bytes) bytes copied), the
// old one freed.
void* resize(void* block, size_t bytes);

// The bytes the buffer of `property` holds by its record: totallen for a string, totallen
// elements for an array or a collection; 0 for the other types.
size_t bufferBytes(const IDProperty& property);

// The host's release of a record and everything hanging off it: the buffer of a string or
// an array, the members of a group, the contents of a collection's elements and its buffer.
// Null is ignored.
void freeProperty(IDProperty* property);

// The host's duplicate of a record and everything hanging off it, each block duplicated;
// the copy is linked nowhere.
IDProperty* copyProperty(const IDProperty* property);

}  // namespace kovra::test::host_allocator

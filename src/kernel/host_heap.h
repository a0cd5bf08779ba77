// The C heap the host frees its property blocks from. The host releases a block by handing
// its start to the C runtime's free; the library takes its blocks from the same runtime so
// that this free knows them. One implementation per platform.
#pragma once

#include <cstddef>

namespace kovra::kernel::host_heap {

// `bytes` zero-filled bytes from the host's C runtime (its calloc); null when out of memory.
void* allocateZeroed(size_t bytes);

// Gives a block of allocateZeroed back (the runtime's free); null is ignored.
void release(void* block);

}  // namespace kovra::kernel::host_heap

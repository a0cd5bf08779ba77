// The process's C heap: calloc and free as the process resolves them, so that an allocator
// the host links in place of the C library's serves the library too.
#include <cstdlib>

#include "kernel/host_heap.h"

namespace kovra::kernel::host_heap {

void* allocateZeroed(size_t bytes) { return std::calloc(1, bytes); }

void release(void* block) { std::free(block); }

}  // namespace kovra::kernel::host_heap

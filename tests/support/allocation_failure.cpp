// The test program's global operator new and delete: the C library's malloc and free, with
// the allocation refused while a guard of allocation_failure.h asks for it. Every form is
// replaced, so no block crosses from one allocator to another (a sanitizer's included).
#include "support/allocation_failure.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements pair malloc with free, as the standard library's own do; gcc's mismatch
// warning cannot see that across the replaced functions.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

std::atomic<std::size_t> gFailFrom{0};     // 0: no size is refused
std::atomic<long> gGranted{-1};            // allocations still granted; -1: no count
std::atomic<long> gRefused{0};

bool refuse(std::size_t size) {
  const std::size_t from = gFailFrom.load(std::memory_order_relaxed);
  if (from != 0 && size >= from) return true;
  long granted = gGranted.load(std::memory_order_relaxed);
  while (granted >= 0) {
    if (granted == 0) return true;
    if (gGranted.compare_exchange_weak(granted, granted - 1, std::memory_order_relaxed)) return false;
  }
  return false;
}

}  // namespace

void* operator new(std::size_t size) {
  if (refuse(size)) {
    gRefused.fetch_add(1, std::memory_order_relaxed);
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace kovra::test {

FailAllocationsFrom::FailAllocationsFrom(std::size_t bytes) { gFailFrom = bytes; }
FailAllocationsFrom::~FailAllocationsFrom() { gFailFrom = 0; }

FailAllocationsAfter::FailAllocationsAfter(long granted) {
  gRefused = 0;
  gGranted = granted;
}
FailAllocationsAfter::~FailAllocationsAfter() { gGranted = -1; }
bool FailAllocationsAfter::refused() const { return gRefused.load() != 0; }

}  // namespace kovra::test

// Allocation failure on request, for the tests that check an export survives memory
// running out. The test program replaces the global operator new once (allocation_failure.cpp);
// while a guard below lives, the allocations it names throw std::bad_alloc.
#pragma once

#include <cstddef>

namespace kovra::test {

// While alive, every allocation of at least `bytes` bytes fails.
class FailAllocationsFrom {
 public:
  explicit FailAllocationsFrom(std::size_t bytes);
  ~FailAllocationsFrom();
  FailAllocationsFrom(const FailAllocationsFrom&) = delete;
  FailAllocationsFrom& operator=(const FailAllocationsFrom&) = delete;
};

// While alive, the first `granted` allocations succeed and every later one fails;
// `refused()` tells whether any did.
class FailAllocationsAfter {
 public:
  explicit FailAllocationsAfter(long granted);
  ~FailAllocationsAfter();
  FailAllocationsAfter(const FailAllocationsAfter&) = delete;
  FailAllocationsAfter& operator=(const FailAllocationsAfter&) = delete;
  bool refused() const;
};

}  // namespace kovra::test

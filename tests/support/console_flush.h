// Flushes every stream through which the library's console output can still sit in a
// buffer (the C++ narrow, wide and error streams, stdout and stderr), before file
// descriptors 1 and 2 are pointed elsewhere or back.
#pragma once

#include <cstdio>
#include <iostream>

namespace kovra::test {

inline void flushConsoleStreams() {
  std::cout.flush();
  std::wcout.flush();
  std::cerr.flush();
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace kovra::test

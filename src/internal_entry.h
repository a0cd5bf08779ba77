// Marks an internal routine that the test suite drives from outside the library. Such a
// routine is visible under its exact C++ name only: each one is listed by name in
// KOVRA_function64.map (every other mangled symbol stays local) and in the planned
// symbols of tests/check_symbols.cmake. The companion module never uses them.
#pragma once

#if defined(_WIN32)
#define KOVRA_INTERNAL_ENTRY
#else
#define KOVRA_INTERNAL_ENTRY __attribute__((visibility("default")))
#endif

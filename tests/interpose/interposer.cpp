// A library loaded before KOVRA_function64 that defines some of its export names, as
// another module in the host process might.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) void* kbΔBLI_findlink(void*, int32_t) { return nullptr; }

// The platform part of the folder opener: handing a path to the desktop's open action.
#pragma once

#include <cstdint>

namespace kovra::diagnostics {

// Asks the desktop to open `path` (UTF-8, neither null nor empty) with its default handler
// and returns at once with a result in the shell's convention (diagnostics.h).
intptr_t shellOpen(const char* path);

}  // namespace kovra::diagnostics

// The C header and the C++ headers in one C++ translation unit: every function both declare
// must be declared alike (a conflicting C-linkage redeclaration does not compile).
#include "kovra/kovra.h"
#include "kovra/kovra_c.h"
#include "kovra/version.h"

static_assert(KOVRA_VERSION_NUMBER == KOVRA_VERSION_MAJOR * 10000 + KOVRA_VERSION_MINOR * 100 + KOVRA_VERSION_PATCH,
              "one version number");

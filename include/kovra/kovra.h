// KOVRA_function64: every public header of the library.
#pragma once

#include "kovra/api.h"
#include "kovra/records.h"
#include "kovra/values.h"
#include "kovra/host.h"
#include "kovra/chain.h"
#include "kovra/math.h"
#include "kovra/properties.h"
#include "kovra/text.h"

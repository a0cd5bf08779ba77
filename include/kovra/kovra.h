// KOVRA_function64: every public header of the library.
#pragma once

#include "kovra/api.h"
#include "kovra/records.h"
#include "kovra/values.h"
#include "kovra/chain.h"
#include "kovra/diagnostics.h"
#include "kovra/hierarchy.h"
#include "kovra/host.h"
#include "kovra/math.h"
#include "kovra/mesh.h"
#include "kovra/properties.h"
#include "kovra/shapekey.h"
#include "kovra/text.h"

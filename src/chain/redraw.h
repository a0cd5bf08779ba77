// Redraw requests to the host's editors.
#pragma once

#include <cstdint>

#include "kovra/records.h"

namespace kovra::chain {

// Tags the first region of type `regionType` found in the areas of type `spaceType`, in
// area order, for a full redraw (unless it is being drawn); areas of that type passed on
// the way, which have no such region, are marked for refresh.
void tagNodeEditorRedraw(bScreen* screen, char spaceType, int16_t regionType);

}  // namespace kovra::chain

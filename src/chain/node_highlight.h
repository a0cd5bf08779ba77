// Highlight of the playing node in the host's custom node colour.
#pragma once

#include <cstdint>

#include "kovra/records.h"

namespace kovra::chain {

// Mode 1 switches the custom colour off (with a node-editor redraw); any other mode switches
// it on, yellow, at the frames where (int)frame % period == 1.
void highlightNode(bScreen* screen, bNode* node, float frame, float span, uint8_t mode, char* toggle);

}  // namespace kovra::chain

// Node-chain animation: chain timing and walking, easing, the chain curve, shape-key
// morphing and the highlight of the playing node.
//
// Each section below stands on its own (its own includes and C-linkage block).
#pragma once

// ==== Node highlight ====
#include <cstdint>

#include "kovra/api.h"
#include "kovra/records.h"

KOVRA_BEGIN_DECL

/// Flashes the playing node in the host's custom node colour, or switches that colour off.
///
/// mode 1 (switch off): when bit 0x8000 (custom colour) of bNode.flag is set, clears it and
/// asks the first node editor of `screen` to redraw (see below); otherwise does nothing.
///
/// Any other mode (switch on): from `span` (a length in frames) a divisor d is chosen:
///   span < 10:       d = (int)((double)(int)span * 0.5), at least 1;
///   10 <= span < 50: d = (int)((double)(int)span / 3.0), at least 1;
///   otherwise:       d = 40 for span > 300, 20 for span > 100, 10 for span > 50, else 5
///                    (span 50 or NaN).
/// The period is p = (int)(span / d), divided in single precision. Only when
/// (int)frame % p == 1 (remainder with the sign of the dividend) and the custom-colour bit
/// is still clear, the bit is set, bNode.color becomes (1, 1, 0) unless it already is
/// exactly that, and a toggle byte of 1 becomes 0. No redraw is requested.
/// Casts truncate toward zero. Degenerate input never highlights: a period of 0, and a
/// frame or a span/d that is NaN, infinite or truncates outside the 32-bit int range.
///
/// Redraw request: the areas of bScreen.areabase are visited in order; in each node editor
/// (ScrArea.spacetype 16) the first region of type 0 (main window) is looked for. The first
/// such region found ends the walk: unless it is being drawn (ARegion.do_draw bit 4) its
/// do_draw loses bit 2 and gains bit 1, and its drawrct becomes all zero. A node editor
/// without such a region gets ScrArea.do_refresh = 1 and the walk goes on.
///
/// Inputs: node (not null). toggle: a caller-owned byte, read and written only when the
/// node is switched on. screen: read only when mode 1 switches the colour off.
KOVRA_API void ΔΔ节点渐变色(kovra::bScreen* screen, kovra::bNode* node, float frame, float span, uint8_t mode,
                          char* toggle) KOVRA_NOEXCEPT;

KOVRA_END_DECL
// ==== end Node highlight ====

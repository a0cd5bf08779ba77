// Exported names of node-chain animation; each forwards to kovra::chain.
// Each section below stands on its own (its own includes, fully qualified names).
#include "kovra/chain.h"

// ==== Node highlight ====
#include "chain/node_highlight.h"

void ΔΔ节点渐变色(kovra::bScreen* screen, kovra::bNode* node, float frame, float span, uint8_t mode,
                char* toggle) noexcept {
  kovra::chain::highlightNode(screen, node, frame, span, mode, toggle);
}
// ==== end Node highlight ====

// Exported names of node-chain animation; each forwards to kovra::chain.
// Each section below stands on its own (its own includes, fully qualified names).
#include "kovra/chain.h"

// ==== Chain timing and walk ====
#include "chain/chain_walk.h"

void ΔΔUPDATE本链节点时刻(kovra::bNodeTree* tree, kovra::bNode* node) noexcept { kovra::chain::updateChainTimes(tree, node); }
void ΔΔ计算链节点数与路径点数(kovra::bNodeTree* tree, kovra::bNode* node, int32_t objectCount, int32_t* out) noexcept {
  kovra::chain::countChainKeys(tree, node, objectCount, out);
}
// ==== end Chain timing and walk ====

// ==== Node highlight ====
#include "chain/node_highlight.h"

void ΔΔ节点渐变色(kovra::bScreen* screen, kovra::bNode* node, float frame, float span, uint8_t mode,
                char* toggle) noexcept {
  kovra::chain::highlightNode(screen, node, frame, span, mode, toggle);
}
// ==== end Node highlight ====

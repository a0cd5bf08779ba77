// Exported names of the node-chain animation; each forwards to kovra::chain.
#include "kovra/chain.h"

#include "chain/chain_walk.h"

using namespace kovra;

void ΔΔUPDATE本链节点时刻(bNodeTree* tree, bNode* node) noexcept { chain::updateChainTimes(tree, node); }
void ΔΔ计算链节点数与路径点数(bNodeTree* tree, bNode* node, int32_t objectCount, int32_t* out) noexcept {
  chain::countChainKeys(tree, node, objectCount, out);
}

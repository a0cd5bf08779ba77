// Walking a node chain from its start node along "INPUT" links into the chain tables
// (ΔΔ计算链节点数与路径点数 in kovra/chain.h holds the contract).
#pragma once

#include <cstdint>

#include "kovra/records.h"

namespace kovra::chain {

// The chain walk from `node` over the links of `tree` into "INPUT" sockets, filling the
// chain tables (chain/chain_tables.h) and numbering the key nodes; `clock` and `index` run
// across the whole walk. Throws std::bad_alloc when out of memory.
void walkChain(const bNodeTree* tree, bNode* node, int32_t objectCount, int32_t& clock, int32_t& index);

// The export: finds the start, refills the chain tables, walks, adds up.
void countChainKeys(const bNodeTree* tree, bNode* node, int32_t objectCount, int32_t* out);

}  // namespace kovra::chain

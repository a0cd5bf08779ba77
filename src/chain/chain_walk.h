// Timing and walking a node chain: a start node ("KOVRA_NodeStart") followed by key nodes,
// each key node's "INPUT" socket linked from the node before it.
//
// Node graphs come from the user's node editor and may hold cycles: every pass below ends
// on any graph (see each routine for how a cycle is cut).
#pragma once

#include <cstdint>

#include "kovra/records.h"

namespace kovra::chain {

// The start node upstream of `node` along the links into the first "INPUT" socket of each
// node; `node` itself when it is one. Null when the search reaches a node without a
// linked "INPUT" socket, comes back to a node it has passed (a cycle), or `node` is null.
bNode* findChainStart(bNode* node);

// Takes the start node's frame from what feeds its "start_frame" socket and returns its
// actual frame ("ip实际帧").
int32_t refreshStartFrame(bNode* start);

// The timing pass from `node`, whose stop time and actual frame are given: every node
// linked from it (into any socket) is timed and the pass goes on from there, depth first
// in link-list order, so a node reached along several paths is timed once per path and the
// last timing stays. A link back to a node whose timing is in progress (a cycle) is not
// followed, and one pass follows at most (links in the tree)² links, which bounds graphs
// whose paths multiply.
void propagateNodeTimes(bNodeTree* tree, bNode* node, int32_t stopTime, int32_t actualFrame);

// The chain walk from `node` along links into "INPUT" sockets, filling the chain tables
// (chain/chain_tables.h) and numbering the key nodes; `clock` and `index` run across the
// whole walk. A key node is walked once per walk: a later link into it is not followed.
void walkChain(bNodeTree* tree, bNode* node, int32_t objectCount, int32_t& clock, int32_t& index);

// The two exports (kovra/chain.h).
void updateChainTimes(bNodeTree* tree, bNode* node);
void countChainKeys(bNodeTree* tree, bNode* node, int32_t objectCount, int32_t* out);

}  // namespace kovra::chain

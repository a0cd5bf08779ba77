// Timing a node chain: its start node upstream, the start frame, and the frame times of
// every node downstream (ΔΔUPDATE本链节点时刻 in kovra/chain.h holds the contract).
#pragma once

#include <cstdint>

#include "kovra/records.h"

namespace kovra::chain {

// The start node upstream of `node` along the links into the first "INPUT" socket of each
// node; `node` itself when it is one; null when the search ends without one (or on a
// cycle).
bNode* findChainStart(bNode* node);

// Takes the start node's frame from what feeds its "start_frame" socket and returns its
// actual frame ("ip实际帧").
int32_t refreshStartFrame(bNode* start);

// The timing pass from `node`, whose stop time and actual frame are given, over the links
// of `tree`. Throws std::bad_alloc, before anything is written, when out of memory.
void propagateNodeTimes(const bNodeTree* tree, bNode* node, int32_t stopTime, int32_t actualFrame);

// The export: finds the start, refreshes its frame, runs the pass.
void updateChainTimes(const bNodeTree* tree, bNode* node);

}  // namespace kovra::chain

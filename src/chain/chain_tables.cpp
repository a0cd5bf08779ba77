#include "chain/chain_tables.h"

namespace kovra::chain {
namespace {

std::vector<Vv> gChainLoc;
std::vector<Vv> gChainEuler;
Vi gChainNodeTime;
Vi gChainStartTime;

}  // namespace

const std::vector<Vv>& chainLoc() { return gChainLoc; }
const std::vector<Vv>& chainEuler() { return gChainEuler; }
const Vi& chainNodeTime() { return gChainNodeTime; }
const Vi& chainStartTime() { return gChainStartTime; }

void resetChainTables(int32_t objectCount) {
  const size_t count = objectCount > 0 ? static_cast<size_t>(objectCount) : 0;
  // Both lists are made before anything is released, so a failure leaves the tables as they
  // were; swapping with fresh vectors releases the inner lists' storage too.
  std::vector<Vv> locations(count);
  std::vector<Vv> eulers(count);
  locations.swap(gChainLoc);
  eulers.swap(gChainEuler);
  Vi().swap(gChainNodeTime);
  Vi().swap(gChainStartTime);
}

void appendKey(int32_t object, const float location[3], const float euler[3]) {
  gChainLoc[static_cast<size_t>(object)].emplace_back(location);
  gChainEuler[static_cast<size_t>(object)].emplace_back(euler);
}

void appendNodeSpan(int32_t nodeTime, int32_t startTime) {
  gChainNodeTime.push_back(nodeTime);
  gChainStartTime.push_back(startTime);
}

}  // namespace kovra::chain

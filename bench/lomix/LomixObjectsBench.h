// The rows of bench_lomixobjects: each source of the executable adds its
// pairs (ours against a reference doing the same work) from a static
// initialiser, and the executable's main runs them all in paired rounds.
#pragma once

#include <vector>

#include "bench/support/BenchRatio.h"

namespace orvbench {

// The pairs of the executable, in the order their sources added them.
std::vector<PairedRatio>& LomixObjectsPairs();

// Adds a pair; answers true so that it can initialise a static.
bool AddLomixObjectsPair(PairedRatio pair);

}  // namespace orvbench

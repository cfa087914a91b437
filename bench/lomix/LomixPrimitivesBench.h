// The rows of bench_lomixprimitives: each source file adds its paired
// comparisons (the interface's primitive calls against the engine code under
// them) at start-up, and the executable's main runs them all in paired
// rounds (bench/support/BenchRatio.h).
#pragma once

#include <vector>

#include "bench/support/BenchRatio.h"

namespace lomixbench {

// The rows added so far, in the order they were added.
std::vector<orvbench::PairedRatio>& Rows();

// Adds a row when constructed: one static instance per row.
struct RowAdder {
  explicit RowAdder(orvbench::PairedRatio row) { Rows().push_back(std::move(row)); }
};

}  // namespace lomixbench

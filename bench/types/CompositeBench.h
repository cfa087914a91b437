// The composite half of bench_types: rebuilding label composites (a text
// over a 64 x 64 frame image) against copying the same pixels with memcpy.
#pragma once

#include <vector>

#include "bench/support/BenchRatio.h"

namespace orvbench {

// Registers the composite benchmarks and gives their ratio lines. Needs the
// toolkit's GUI (texts are drawn on its surfaces).
std::vector<RatioPair> RegisterCompositeBenchmarks();

}  // namespace orvbench

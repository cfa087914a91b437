// The comparisons of the resource-type benchmarks, one list per file of
// bench_types; the main prints the ratio lines of every list.
#pragma once

#include <vector>

#include "bench/support/BenchRatio.h"

namespace orvbench {

// Font atlases (AtlasBench.cpp).
std::vector<RatioPair> AtlasRatios();

// Composite images (CompositeBench.cpp): registers its benchmarks and gives
// their ratio lines.
std::vector<RatioPair> RegisterCompositeBenchmarks();

}  // namespace orvbench

// bench_lomixprimitives: the primitive family's calls against the engine
// primitives' own operations, one ratio line per row.
#include "bench/lomix/LomixPrimitivesBench.h"

namespace lomixbench {

std::vector<orvbench::PairedRatio>& Rows() {
  static std::vector<orvbench::PairedRatio> rows;
  return rows;
}

}  // namespace lomixbench

int main(int argc, char** argv) { return orvbench::RunWithPairedRatios(argc, argv, lomixbench::Rows(), 15, 0.2); }

// The engine interface's object families against the engine code under
// them: every pair the executable's sources add (LomixObjectsBench.h),
// measured in paired rounds.
#include "bench/lomix/LomixObjectsBench.h"

#include <benchmark/benchmark.h>

namespace orvbench {

std::vector<PairedRatio>& LomixObjectsPairs() {
  static std::vector<PairedRatio> pairs;
  return pairs;
}

bool AddLomixObjectsPair(PairedRatio pair) {
  LomixObjectsPairs().push_back(std::move(pair));
  return true;
}

}  // namespace orvbench

int main(int argc, char** argv) {
  return orvbench::RunWithPairedRatios(argc, argv, orvbench::LomixObjectsPairs(), 15, 0.2);
}

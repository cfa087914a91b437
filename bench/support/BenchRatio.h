// Runs the registered benchmarks and prints one ratio line for each pair of
// (ours, reference) benchmark names:
//   ratio <what> vs <reference>: <value>
// where the value is the reference's time per iteration divided by ours, so a
// value above 1 means ours is faster. When both report items or bytes per
// second, the rate is compared instead of the time.
#pragma once

#include <string>
#include <vector>

namespace orvbench {

struct RatioPair {
  std::string what;       // what is measured, e.g. "BinStr encode 64 KiB"
  std::string ours;       // benchmark name of our implementation
  std::string reference;  // benchmark name of the reference
  std::string refLabel;   // text after "vs", e.g. "memcpy"
};

// Call from main() after registering benchmarks. Returns the process exit code.
int RunWithRatios(int argc, char** argv, const std::vector<RatioPair>& pairs);

}  // namespace orvbench

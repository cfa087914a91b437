// Runs the registered benchmarks and prints one ratio line for each pair of
// (ours, reference) benchmark names:
//   ratio <what> vs <reference>: <value>
// where the value is the reference's time per iteration divided by ours, so a
// value above 1 means ours is faster. When both report items or bytes per
// second, the rate is compared instead of the time.
//
// RunWithPairedRatios prints the same lines from paired rounds instead
// (bench/support/PairedRounds.h): each benchmark's own mean follows the load
// of a shared machine over its own seconds, so a ratio of two means carries
// that load's changes; paired rounds cancel it.
#pragma once

#include <functional>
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

// One pair measured in paired rounds. Each side does the work of one
// benchmark iteration and answers false when it failed.
struct PairedRatio {
  std::string what;      // as in RatioPair
  std::string refLabel;  // as in RatioPair
  std::function<bool()> ours;
  std::function<bool()> reference;
};

// Runs the registered benchmarks and prints their table as RunWithRatios
// does, then one ratio line for each pair, in the order given: the median
// over rounds paired rounds, ours then the reference in each, each side
// timing as many calls as ours takes for at least roundSeconds. A pair whose
// side fails prints a message to standard error instead of its line.
int RunWithPairedRatios(int argc, char** argv, const std::vector<PairedRatio>& pairs, int rounds,
                        double roundSeconds);

}  // namespace orvbench

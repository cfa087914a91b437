/*
 * Runs the registered benchmarks once, keeps their results by name and then prints a ratio for
 * each requested pair. The reporter fills its map while the benchmarks run, so pairs are looked up
 * only afterwards. A result holds both a time and a rate, which lets each pair choose its basis of
 * comparison.
 */
#include "bench/support/BenchRatio.h"

#include "bench/support/PairedRounds.h"

#include <benchmark/benchmark.h>

#include <map>

namespace orvbench {
namespace {

struct Measure {
  double secondsPerIteration = 0;
  double rate = 0;  // items or bytes per second, 0 when not reported
};

// Keeps each run's result by name while the console reporter prints as usual.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Failed runs and aggregates such as means are left out; if a name repeats, its last
      // iteration run stays.
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      Measure m;
      m.secondsPerIteration = r.iterations ? r.real_accumulated_time / static_cast<double>(r.iterations) : 0;
      auto it = r.counters.find("bytes_per_second");
      if (it == r.counters.end()) it = r.counters.find("items_per_second");
      if (it != r.counters.end()) m.rate = it->second.value;
      results[r.benchmark_name()] = m;
    }
  }
  std::map<std::string, Measure> results;
};

}  // namespace

int RunWithRatios(int argc, char** argv, const std::vector<RatioPair>& pairs) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const RatioPair& p : pairs) {
    auto a = reporter.results.find(p.ours);
    auto b = reporter.results.find(p.reference);
    // A pair lacking either result, for instance because a filter excluded it, prints no line.
    if (a == reporter.results.end() || b == reporter.results.end()) continue;
    double value = 0;
    // Rates divide ours by the reference, times the other way round, so above 1 means faster in
    // both: 300 against 200 bytes per second gives 1.5, as do 2 against 3 seconds.
    if (a->second.rate > 0 && b->second.rate > 0)
      value = a->second.rate / b->second.rate;
    else if (a->second.secondsPerIteration > 0)
      value = b->second.secondsPerIteration / a->second.secondsPerIteration;
    PrintRatio(p.what.c_str(), p.refLabel.c_str(), value);
  }
  return 0;
}

}  // namespace orvbench

// Paired rounds: ours and its reference measured close together in time, so
// that a ratio between them does not follow the load the rest of a shared
// machine puts on the processor from one second to the next.
//
// Each round runs every measure once, one right after the other, always in
// the same order, so that every measure always follows the same other one
// and meets the caches as that one left them: with two, each runs right
// after the other, in every round alike. Turning the order each round (A B,
// B A, A B, ...) would not: every other round each side would run twice in
// a row, the second time finding its own data still in the caches, and the
// rounds' ratios would split into two groups (a side whose data outgrows
// the caches gains more from that than the other) with the median landing
// on whichever edge of the two the noise favours.
//
// The ratio of two measures is the median over the rounds of each round's
// ratio. The two times of a round meet nearly the same load, so their ratio
// cancels load that changes more slowly than a round; the median then
// discards the rounds in which a burst hit only one side, up to half of them,
// without favouring either side. The ratio of the two minima would use the
// pairing not at all: each minimum is the single luckiest round of its own
// side, the two from different moments, and it moves with the outliers (a
// round on a quiet core, a lucky cache state) rather than with the typical
// cost; while the machine stays loaded neither side reaches its true minimum
// and the two fall short of it by different amounts.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace orvbench {

// The seconds one call of f takes by the steady clock.
double Seconds(const std::function<void()>& f);

// How many calls of f, doubling from one, take at least seconds together
// (at most maxCalls).
int CallsFor(const std::function<void()>& f, double seconds, int maxCalls = 1 << 20);

class PairedRounds {
 public:
  // A measure runs once and answers the seconds it took, timing itself so
  // that its untimed set-up stays out; a negative answer means it failed.
  // round is the round's number from 0.
  using Measure = std::function<double(int round)>;

  // Runs the measures, in the order given, in rounds rounds as described
  // above. False, with fewer rounds kept, when a measure failed.
  bool Run(int rounds, const std::vector<Measure>& measures);

  int Rounds() const { return m_seconds.empty() ? 0 : static_cast<int>(m_seconds.front().size()); }
  // The median of a measure's seconds over the rounds.
  double MedianSeconds(size_t measure) const;
  // The median over the rounds of reference's seconds divided by ours: above
  // 1, ours is faster. 0 without rounds.
  double MedianRatio(size_t ours, size_t reference) const;

 private:
  std::vector<std::vector<double>> m_seconds;  // [measure][round]
};

// Prints "ratio <what> vs <reference>: <value>" and flushes.
void PrintRatio(const char* what, const char* reference, double value);

}  // namespace orvbench

/*
 * Times measures in rounds and reduces the samples to medians. Run stores one time per measure and
 * round, and the median methods read that table, so they give 0 until a round has completed.
 */
#include "bench/support/PairedRounds.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace orvbench {
namespace {

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  const size_t half = v.size() / 2;
  // After this everything before half is no larger than v[half], so the lower middle value is that
  // part's maximum: 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5.
  std::nth_element(v.begin(), v.begin() + half, v.end());
  if (v.size() % 2 == 1) return v[half];
  const double upper = v[half];
  return (*std::max_element(v.begin(), v.begin() + half) + upper) / 2;
}

}  // namespace

double Seconds(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int CallsFor(const std::function<void()>& f, double seconds, int maxCalls) {
  int calls = 1;
  // Each count is timed afresh: with 1 ms calls and a 5 ms goal, 1, 2 and 4 fall short and 8 is
  // returned.
  while (calls < maxCalls && Seconds([&] {
           for (int c = 0; c < calls; ++c) f();
         }) < seconds)
    calls *= 2;
  return calls;
}

bool PairedRounds::Run(int rounds, const std::vector<Measure>& measures) {
  const size_t n = measures.size();
  m_seconds.assign(n, {});
  for (int r = 0; r < rounds; ++r) {
    std::vector<double> times(n);
    for (size_t m = 0; m < n; ++m) {
      times[m] = measures[m](r);
      if (times[m] < 0) return false;
    }
    // Stored only once the whole round has succeeded, which keeps all rows equally long for
    // MedianRatio.
    for (size_t m = 0; m < n; ++m) m_seconds[m].push_back(times[m]);
  }
  return true;
}

double PairedRounds::MedianSeconds(size_t measure) const {
  return measure < m_seconds.size() ? Median(m_seconds[measure]) : 0;
}

double PairedRounds::MedianRatio(size_t ours, size_t reference) const {
  if (ours >= m_seconds.size() || reference >= m_seconds.size()) return 0;
  std::vector<double> ratios;
  for (size_t r = 0; r < m_seconds[ours].size(); ++r)
    ratios.push_back(m_seconds[ours][r] > 0 ? m_seconds[reference][r] / m_seconds[ours][r] : 0);
  return Median(ratios);
}

void PrintRatio(const char* what, const char* reference, double value) {
  std::printf("ratio %s vs %s: %.3f\n", what, reference, value);
  std::fflush(stdout);
}

}  // namespace orvbench

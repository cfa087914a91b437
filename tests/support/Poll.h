// Waiting for a result in tests: poll a condition with a bound, never sleep a
// fixed time.
#pragma once

#include <chrono>
#include <thread>

namespace orvtest {

// Polls cond every `step` until it holds or `bound` passes; true when it held.
template <class Cond>
bool PollUntil(Cond cond, std::chrono::milliseconds bound = std::chrono::seconds(20),
               std::chrono::milliseconds step = std::chrono::milliseconds(1)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace orvtest

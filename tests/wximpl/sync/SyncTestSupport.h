// Small helpers shared by the kernel-object tests.
#pragma once

#include <chrono>
#include <thread>

namespace synctest {

// Polls cond every millisecond until it holds or the bound passes.
template <class Cond>
bool PollUntil(Cond cond, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Like PollUntil, yielding instead of sleeping: for checks made many times a test.
template <class Cond>
bool SpinUntil(Cond cond, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

// A time-out that no healthy test reaches; a wait that hits it is a hang.
constexpr unsigned kNoHang = 20000;

}  // namespace synctest

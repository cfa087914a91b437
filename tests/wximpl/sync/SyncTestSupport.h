// Small helpers shared by the kernel-object tests.
#pragma once

#include <chrono>
#include <thread>

#include "tests/support/Poll.h"

namespace synctest {

// Polls cond every millisecond until it holds or the hang bound passes.
using orvtest::PollUntil;

// Like PollUntil, yielding instead of sleeping: for checks made many times a test.
template <class Cond>
bool SpinUntil(Cond cond, std::chrono::milliseconds bound = orvtest::kHangBound) {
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

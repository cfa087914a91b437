// Waiting for a result in tests: poll a condition with a bound, never sleep a
// fixed time.
#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

namespace orvtest {

// The default bound of a wait. It only guards against a hang, so it must
// hold on a loaded machine ten times slower than a quiet one (a wait of 10 s
// alone, such as a pool's thousands of requests, still ends within it); it
// stays below a test case's time limit (120 s), so a hang fails here, with
// its message, before the case is killed.
constexpr std::chrono::milliseconds kHangBound{std::chrono::seconds(100)};

// Polls cond every `step` until it holds or `bound` passes; true when it held.
template <class Cond>
bool PollUntil(Cond cond, std::chrono::milliseconds bound = kHangBound,
               std::chrono::milliseconds step = std::chrono::milliseconds(1)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

// How long the terrain's newest blocks take to fade in over their parents:
// the engine grows their fade by the real time between frames, so a view
// is the same from run to run only once this much time of frames has
// passed after it reported quality 100.
constexpr std::chrono::milliseconds kFadeInTime{1500};

// The time between the frames of RunFor: the fade grows by the real time
// between frames, however many frames that time holds, so a few frames do
// what a busy loop of frames does, without drawing all the others.
constexpr std::chrono::milliseconds kFadeInFramePace{100};

// Calls step (one frame) every `pace` until `time` has passed, and once
// more after that, so that the frames have seen the whole time.
template <class Step>
void RunFor(Step step, std::chrono::milliseconds time = kFadeInTime,
            std::chrono::milliseconds pace = kFadeInFramePace) {
  const auto end = std::chrono::steady_clock::now() + time;
  for (;;) {
    step();
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return;
    std::this_thread::sleep_until(std::min(now + pace, end));
  }
}

}  // namespace orvtest

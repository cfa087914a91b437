// The pause the idle handler takes before each frame: one millisecond by
// the monotonic clock, as close to it as the machine allows.
//
// A plain relative sleep of one millisecond lasts 1.05 to 1.1 ms: the
// thread's timer slack (50 us by default) lets the kernel wake it late to
// batch wake-ups, and the wake-up itself comes late by some tens of
// microseconds. Every frame pays that. The pause sleeps to an absolute
// deadline with the slack lowered to one nanosecond for the sleep (the
// thread's own slack is put back afterwards), wakes a little before the
// deadline by the lateness the previous pauses measured, and waits out the
// rest on the clock. A signal does not cut the pause short.
// Threads: any; the lateness estimate is per thread.
#pragma once

#include <cstdint>

namespace orvapp {

// Pauses nanoseconds (one millisecond unless told) and returns when the
// monotonic clock has passed the start plus that much.
void IdlePause(int64_t nanoseconds = 1000000);

}  // namespace orvapp

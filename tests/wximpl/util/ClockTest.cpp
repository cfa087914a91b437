// The millisecond clocks against the time of day.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstdint>

#include "wximpl/util/Win32Util.h"

namespace {

uint32_t TimeOfDayMilliseconds() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  const uint64_t microseconds = static_cast<uint64_t>(tv.tv_sec) * 1000000u + static_cast<uint64_t>(tv.tv_usec);
  return static_cast<uint32_t>(microseconds / 1000u);
}

// True when value lies between before and after on the 32-bit circle.
bool Between(uint32_t before, uint32_t value, uint32_t after) {
  return static_cast<uint32_t>(value - before) <= static_cast<uint32_t>(after - before);
}

TEST(Clock, MillisecondsOfTheTimeOfDayTruncatedTo32Bits) {
  const uint32_t before = TimeOfDayMilliseconds();
  const uint32_t time = timeGetTime();
  const uint32_t ticks = GetTickCount();
  const uint32_t after = TimeOfDayMilliseconds();
  EXPECT_TRUE(Between(before, time, after)) << before << " " << time << " " << after;
  EXPECT_TRUE(Between(time, ticks, after)) << time << " " << ticks << " " << after;
}

}  // namespace

// Moments the sky's tests and benchmark draw at, as seconds since
// 1970-01-01 UTC.
#pragma once

#include <cstdint>
#include <ctime>

namespace orvtest {

inline int64_t UtcSeconds(int year, int month, int day, int hour, int minute = 0) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  return timegm(&t);
}

// 2000-06-21 12:00 UTC: on a map at longitude 0 the sun stands 66.5 degrees
// high, to the north (the map stands on the equator).
inline int64_t Midsummer() { return UtcSeconds(2000, 6, 21, 12); }

// 2000-06-21 17:20 UTC: on a map at longitude 0 the sun stands about 9
// degrees above the horizon, to the west.
inline int64_t MidsummerEvening() { return UtcSeconds(2000, 6, 21, 17, 20); }

}  // namespace orvtest

// The reading of decimal integers from texts the application is given: as
// atoi and "%d" read them, but a number beyond int is clamped to its range
// instead of being undefined.
#pragma once

#include <climits>
#include <cstdlib>

// The number at the start of text (leading white space skipped); end, when
// given, takes the position after it (text itself when there is none).
inline int OvReadInt(const char* text, char** end = nullptr) {
  const long value = std::strtol(text, end, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

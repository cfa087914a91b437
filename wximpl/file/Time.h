// CTime: a point in time as whole seconds since 1970-01-01 00:00 UTC, held in
// 64 bits. A value type; any thread may use its own objects.
#pragma once

#include <ctime>

class CTime {
 public:
  CTime() = default;
  explicit CTime(long long seconds) : m_seconds(seconds) {}

  void SetTicks(long long seconds) { m_seconds = seconds; }
  // The seconds since 1970.
  long long GetTime() const { return m_seconds; }

  static CTime GetCurrentTime() { return CTime(static_cast<long long>(std::time(nullptr))); }

  bool operator==(const CTime& other) const { return m_seconds == other.m_seconds; }

 private:
  long long m_seconds = 0;
};

// The waits and periods of the files fetched by URL (the URL disk cache and the
// download pool), in one record with their defaults, so that tests can shorten
// them. Change it only while no download thread runs.
#pragma once

#include <cstdint>

#include "wximpl/base/Win32Types.h"

struct tUrlFileTimes {
  // How long a downloaded file stays valid in the URL disk cache: 10 days.
  int64_t cacheExpirySeconds = 864000;
  // An idle download thread polls the work queue every poolIdleWaitMs and
  // ends after poolIdleWaitsToEnd polls in a row without work (five seconds).
  DWORD poolIdleWaitMs = 100;
  int poolIdleWaitsToEnd = 50;
  // How long stopping the pool waits for each download thread to end.
  DWORD poolStopWaitSeconds = 15;
  // A download stops, fails and is deleted past this many bytes, or past the
  // URL disk cache's size limit while the cache is open, whichever is less.
  int64_t downloadMaxBytes = int64_t(1) << 30;
  // The clock of the cache's expiry and access times, in seconds since
  // 1970-01-01 UTC; null uses the C library's time().
  int64_t (*clock)() = nullptr;
  // The idle wait of the download threads; null sleeps for real.
  void (*sleep)(DWORD milliseconds) = nullptr;
};

// The process-wide record.
tUrlFileTimes& UrlFileTimes();
// Back to the defaults.
void ResetUrlFileTimes();

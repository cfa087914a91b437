/*
 * Keeps one process-wide record, built on first use, reset by assignment.
 */
#include "engine/streaming/urlcache/UrlFileTimes.h"

tUrlFileTimes& UrlFileTimes() {
  static tUrlFileTimes times;
  return times;
}

void ResetUrlFileTimes() { UrlFileTimes() = tUrlFileTimes(); }

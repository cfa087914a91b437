/*
 * Holds the global disk cache setting and builds its default path; any failure leaves an empty
 * path.
 */
#include "engine/streaming/diskcache/DiskCacheInit.h"

#include <cstdio>
#include <cstring>

#include "wximpl/file/Folders.h"

tGlobalDiskCacheInit g_GlobalDiskCacheInit = {{0}, 0};

int GetDefaultDiskCachePath(char* out, unsigned long size) {
  if (!out || size == 0) return 0;
  out[0] = '\0';
  char folder[FOLDER_PATH_SIZE + 1];
  if (GetCachePath(sizeof folder, folder) == 0) return 0;
  // snprintf returns the length needed without the terminator, so n equal to size already means
  // truncation; the partial path is then cleared.
  const int n = std::snprintf(out, size, "%s%s", folder, "MPTDiskCache.dat");
  if (n < 0 || static_cast<unsigned long>(n) >= size) {
    out[0] = '\0';
    return 0;
  }
  return 1;
}

void ResetGlobalDiskCacheInit() {
  if (!GetDefaultDiskCachePath(g_GlobalDiskCacheInit.szPath, sizeof g_GlobalDiskCacheInit.szPath))
    g_GlobalDiskCacheInit.szPath[0] = '\0';
  g_GlobalDiskCacheInit.nSize = 0;
}

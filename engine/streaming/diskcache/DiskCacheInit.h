// Where the block disk cache lives and how large it may be, as the page
// configured it through the engine interface. The default is the product's
// cache folder followed by "MPTDiskCache.dat" with size 0 (no cache).
#pragma once

constexpr int DISKCACHE_PATH_SIZE = 1024;

struct tGlobalDiskCacheInit {
  char szPath[DISKCACHE_PATH_SIZE];  // the data file's path
  long long nSize;                   // bytes; the cache has size / 25,600 slots
};

// Browser thread only.
extern tGlobalDiskCacheInit g_GlobalDiskCacheInit;

// Writes the default data file path into out; 1 on success, 0 when the cache
// folder cannot be found or the path does not fit.
int GetDefaultDiskCachePath(char* out, unsigned long size);
// Sets the default path (empty when there is none) and size 0.
void ResetGlobalDiskCacheInit();

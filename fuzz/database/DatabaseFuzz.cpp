// Fuzz target: a database file of arbitrary bytes through the block cache
// manager's whole read road: open (header, map data), the root block, then
// a synchronous fetch at every level, which reads blocks through the local
// unit reader and copies them into the pool.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "fuzz/FuzzTemp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = FuzzTempFolder() + "/database.mpt";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  std::fclose(f);
  if (!written) return 0;
  {
    CBlockCacheManager manager;
    if (manager.Open(path.c_str(), 4) == 0) {
      manager.SetPosition(0, 0);
      const int levels = manager.GetLevelCount();
      for (int level = 0; level < levels && level < 6; ++level) {
        for (int p : {0, 70, 300}) {
          int len = -1, slot = -1;
          if (manager.GetBlockForce(p, p, level, 0, &len, &slot) != nullptr) {
            len = -1;
            if (manager.GetBlockAndLockSlot(p, p, level, &len, &slot) != nullptr) manager.UnLock(slot);
          }
        }
      }
    }
  }
  std::remove(path.c_str());
  return 0;
}

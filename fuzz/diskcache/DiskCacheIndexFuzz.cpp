// Fuzz target of the block disk cache's index reader: the input is the index
// file of a cache of eight slots beside a data file of the right size. The
// cache is opened (reading or resetting the index), the blocks the index
// names are copied to a memory pool, the cache is closed and opened again.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/streaming/diskcache/CacheDisk.h"
#include "engine/streaming/manager/BlockManagerLink.h"
#include "fuzz/FuzzTemp.h"

namespace {

constexpr int kSlots = 8;

class FuzzLink : public IBlockManagerLink {
 public:
  int GetLevelCount() override { return 12; }
  CBlockPool* GetMapPool(int map) override { return map == 0 ? &pool : nullptr; }
  int GetMapIdentifier(int map, unsigned char id[16]) override {
    std::memset(id, map == 0 ? 0x11 : 0, 16);
    return map == 0;
  }
  int GetMinimumFrame() override { return 2; }
  int GetUseSubBlockMasks() override { return 1; }
  int IsNotExist(int, int, int) override { return 0; }
  CBlockPool pool;
};

// The folder of the cache files, made once and removed at exit. The cache
// asks for its own temporary folder under TMPDIR: that is this folder too.
const std::string& Folder() {
  static const std::string folder = [] {
    std::string made = FuzzTempFolder();
    ::setenv("TMPDIR", made.c_str(), 1);
    return made;
  }();
  return folder;
}

bool WriteAll(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string dataPath = Folder() + "/c.dat";
  const std::string indexPath = Folder() + "/c.pol";
  ::unlink((Folder() + "/c.da~").c_str());
  const int fd = ::open(dataPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return 0;
  const bool sized = ::ftruncate(fd, static_cast<off_t>(kSlots) * DISKCACHE_SLOT_SIZE) == 0;
  ::close(fd);
  if (!sized || !WriteAll(indexPath, data, size)) return 0;

  // Each record on its own.
  for (size_t at = DISKCACHE_HEADER_SIZE; at + DISKCACHE_RECORD_SIZE <= size; at += DISKCACHE_RECORD_SIZE) {
    tDiskIndexRecord rec;
    DecodeIndexRecord(data + at, DISKCACHE_SLOT_SIZE, DISKCACHE_LEVELS, &rec);
  }

  FuzzLink link;
  const tInitPool p = {32, 16, 16384, 8, 3, 16};
  link.pool.Init(&p);
  const unsigned char id[16] = {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11};
  {
    CacheDisk cache;
    if (cache.Init(dataPath.c_str(), kSlots, 32, id, &link)) {
      for (int s = 0; s < kSlots; ++s) {
        const tPoolItem& it = cache.Item(s);
        const int x = it.nX.load(), y = it.nY.load(), level = it.nLevel.load();
        if (level >= 0) cache.ReadFromDiskCache(x, y, level, 0, 0);
      }
      cache.TryFillFromDiskCache(1000, 1000);
      cache.WritePoolToDisk();
    }
  }
  {
    CacheDisk again;
    if (again.Init(dataPath.c_str(), kSlots / 2, 32, id, &link)) again.WritePoolToDisk();
  }
  return 0;
}

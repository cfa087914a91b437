// CacheDisk: the block disk cache. Compressed terrain blocks of server
// sources are kept on the local disk between runs: a block pool whose slots
// (25,600 bytes each) live in a data file, with an index file that records
// per slot which block, which sub-blocks and which database it holds. One
// file pair may hold blocks of several databases: every slot carries the
// 16-byte identifier of its database, and lookups see only the slots of the
// asked map's identifier. The link given at Init (the open database's block
// cache manager) names the maps' identifiers and memory pools; the cache
// reaches the manager through nothing else.
//
// Files: the data file at the given path ("MPTDiskCache.dat" by default) and
// the index beside it with the last three characters of the path replaced
// by "pol" ("MPTDiskCache.pol"). While the cache is open the data file is
// named with its last character replaced by "~" ("MPTDiskCache.da~"); finding
// that name when opening means that the previous run did not close the cache,
// and it is started afresh.
//
// Threads: the update thread reads (ReadFromDiskCache), the read threads
// write (WriteToDiskCache). Slot data is read and written with positional
// file I/O, so no file position is shared. Copies between the memory pool
// and the cache go through a buffer: no operation here holds a lock of the
// memory pool and a lock of the cache at the same time. Callers must not hold
// a memory pool slot's lock when they call WriteToDiskCache(slot, ...) (the
// read threads call WriteSubBlock with the bytes they hold instead).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>

#include "engine/streaming/diskcache/DiskCacheIndex.h"
#include "engine/streaming/pool/BlockPool.h"

class IBlockManagerLink;

class CacheDisk : public CBlockPool {
 public:
  CacheDisk();
  ~CacheDisk() override;

  // Opens or creates the cache on path with `slots` slots (the pool part
  // always has 32 levels). 1 on success; 0 on failure, the cache is then
  // unusable and its files are deleted. identifier must not be null (it is
  // the opening database's; the cache's lookups ask link per map). link
  // must outlive the cache; null leaves the cache without maps (its slots
  // can still be read and written by number).
  int Init(const char* path, int slots, int levels, const unsigned char* identifier, IBlockManagerLink* link);
  // Reads the index file into the pool; 1 on success.
  int ReadPoolFromDisk();
  // Closes the cache (the data file gets its normal name back) and writes the
  // index; 1 on success. The index is written before the data file is
  // renamed, so that an interrupted close leaves the "~" name behind and the
  // next run starts afresh instead of trusting a stale index.
  int WritePoolToDisk();
  // Deletes the data file (under both its names) and the index file.
  void DeleteCacheFiles();
  int DeleteCacheFilesAndDestroy();
  void Destroy() override;

  // Reads or writes len bytes at slot x 25,600 + pos of the data file (the
  // pool's memory, of which the cache has none, until Init succeeded). 1 on
  // success, 0 on failure or when the range leaves the slot.
  int ReadData(int slot, int pos, void* dst, int len);
  int WriteData(int slot, int pos, const void* src, int len);

  // Copies one sub-block of a memory pool slot of map `map` into the cache.
  void WriteToDiskCache(int poolSlot, int sub, int map);
  // Writes one sub-block of block (x, y, level) given with its block record
  // and side data; 1 when stored. Nothing happens when the map is above 100,
  // the cache is not open, the map's identifier is null, the cache holds the
  // sub-block already, or side data and sub-block together do not fit a slot.
  int WriteSubBlock(int x, int y, int level, const BIGBOX& box, const unsigned char* side, int sideLength, int sub,
                    const unsigned char* data, int size, int map);
  // Copies the sub-blocks of mask (all when 0) that the cache holds for the
  // block into the memory pool of map `map`; the mask of sub-blocks copied.
  int ReadFromDiskCache(int x, int y, int level, int mask, int map);
  // Copies the root block around position (x, y) (pixels of the finest
  // level) and, up to the level limit, the 4 by 4 blocks around it at every
  // level; returns what the root copy returned.
  int TryFillFromDiskCache(unsigned int x, unsigned int y);

  int InternalExCondition(int slot, int other) override;
  int IsCacheDisk() override;
  // The lookup condition: 0 for map -1, else 1 when the slot's identifier is
  // the identifier of that map of the open database.
  static int GuidConditionTest(void* cache, int slot, int map);

  bool IsOpen() const { return m_bOpen.load(std::memory_order_acquire); }
  int GetStoredSlotCount() const { return m_nStoredSlots; }
  // The data file's path, the index path and the name used while open.
  const std::string& GetDataPath() const { return m_DataPath; }
  const std::string& GetIndexPath() const { return m_IndexPath; }
  std::string GetOpenDataPath() const;
  // A slot's database identifier (16 bytes).
  void GetSlotIdentifier(int slot, unsigned char out[DISKCACHE_ID_SIZE]) const;

  // The index path of a data path ("pol" for the last three characters) and
  // its name while open ("~" for the last character); empty for a path
  // shorter than three characters.
  static std::string IndexPathOf(const std::string& dataPath);
  static std::string OpenPathOf(const std::string& dataPath);

 protected:
  int StoreSlotData(int slot, int pos, const void* src, int len) override;
  int LoadSlotData(int slot, int pos, void* dst, int len) override;
  void SetSlotIdentifier(int slot, const unsigned char* identifier) override;

 private:
  int CreatePoolPart(int slots);
  bool SameIdentifier(int slot, const unsigned char id[DISKCACHE_ID_SIZE]) const;
  void CloseDataFile();
  int OpenDataFile(const std::string& path, bool create);
  int SetDataFileLength(long long length);
  long long DataFileSize(const std::string& path) const;
  void DeleteTempLeftovers();

  IBlockManagerLink* m_pLink = nullptr;  // the maps' identifiers and memory pools; set at Init
  int m_nDataFd = -1;                   // the data file, positional reads and writes
  mutable std::shared_mutex m_FileLock;  // shared for I/O, exclusive to open and close
  std::atomic<bool> m_bMemory{true};    // data operations on the pool's memory until Init succeeds
  int m_nStoredSlots = 0;
  // One identifier per slot, as four words so that lookups may read them
  // while a slot is being given to another block.
  std::unique_ptr<std::atomic<uint32_t>[]> m_pIds;
  std::atomic<bool> m_bOpen{false};
  std::string m_DataPath;
  std::string m_IndexPath;
};

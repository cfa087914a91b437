// NotExistList: blocks known not to exist, so that they are never requested
// again. Direct-mapped: entry (x & 31) + ((y & 31) << 5) + (level << 10);
// a newer block with the same key takes the entry over.
//
// Threads: the update thread, the read threads and the render thread use it
// at once. Writers take the list's lock; lookups take none. An entry is three
// words and a version: a writer makes the version odd, writes the words and
// makes it even again; a lookup reads the version, the words and the version
// again, and trusts the words only when both versions are the same even
// number (otherwise it looks again). A lookup therefore never sees half of
// an entry. Init and Destroy must not run while others use the list.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class NotExistList {
 public:
  NotExistList() = default;
  ~NotExistList() = default;
  NotExistList(const NotExistList&) = delete;
  NotExistList& operator=(const NotExistList&) = delete;

  // levels x 1024 entries, all -1 (levels outside 0 to 32 give none).
  void Init(int levels);
  void Destroy();
  // Stores the block at its key's entry when the key is valid.
  void AddToList(int x, int y, int level);
  // 1 when the key's entry holds exactly this block.
  int IsInList(int x, int y, int level) const;
  int GetNumLevels() const { return m_nLevels; }
  int GetNumEntries() const { return m_nEntries; }
  // The entry of a block, or -1 for a key outside the table.
  int KeyOf(int x, int y, int level) const;

 private:
  struct Entry {
    std::atomic<uint32_t> version{0};  // odd while a writer changes the words
    std::atomic<int32_t> x{-1};
    std::atomic<int32_t> y{-1};
    std::atomic<int32_t> level{-1};
  };
  std::mutex m_Lock;  // writers only
  std::unique_ptr<Entry[]> m_Table;
  int m_nLevels = 0;
  int m_nEntries = 0;
};

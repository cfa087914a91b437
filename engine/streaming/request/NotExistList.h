// NotExistList: blocks known not to exist, so that they are never requested
// again. Direct-mapped: entry (x & 31) + ((y & 31) << 5) + (level << 10);
// a newer block with the same key takes the entry over. The update thread,
// the read threads and the render thread use it at once; an entry is three
// words, written and compared under the list's lock so that a reader never
// sees half of an entry.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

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
  int IsInList(int x, int y, int level);
  int GetNumLevels() const { return m_nLevels; }
  int GetNumEntries() const { return m_nEntries; }
  // The entry of a block, or -1 for a key outside the table.
  int KeyOf(int x, int y, int level) const;

 private:
  struct Entry {
    int32_t x = -1;
    int32_t y = -1;
    int32_t level = -1;
  };
  std::mutex m_Lock;
  std::vector<Entry> m_Table;
  int m_nLevels = 0;
  int m_nEntries = 0;
};

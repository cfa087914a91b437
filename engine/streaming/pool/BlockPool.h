// CBlockPool: compressed terrain blocks in a fixed number of equal slots.
//
// A slot holds all or part of one block (x, y, level): the block's side data
// first, then the compressed data of some of its 16 sub-blocks. Slots are
// found through a hash table of chains keyed by (x, y, level), kept in a
// least-recently-used list that the renderer refreshes when it uses a slot,
// and recycled from the old end of that list, sparing blocks whose sons are
// in memory. Each slot has its own lock, under which data is appended and
// decoded. The pool also adapts the finest level that may be fetched to the
// memory pressure. The block disk cache derives from it with its slots in a
// file.
//
// Threads: the hash chains and the words that lookups read (coordinates,
// state, chain links, used lengths, sub-block offsets and sizes and the
// word that sums them up, last use)
// are atomics, so the renderer and the update thread look blocks up without a
// lock while the read threads fill slots. The list lock guards the use list,
// taking a free slot and the hash insertion; a slot's lock guards its data,
// its block record and its sub-block table. Lock order: the list lock before
// a slot lock; Attach takes the list lock itself, so it is called before,
// never while, a slot lock of the same pool is held. A lookup only says where
// a block was: confirm it under the slot's lock (LockBox, CopySubBlock) before
// trusting the data.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/streaming/mpt/BlockRecord.h"
#include "wximpl/sync/CriticalSection.h"

// The creation parameters, six 32-bit ints in this order.
struct tInitPool {
  int32_t nLevels;      // number of levels
  int32_t nSlots;       // number of slots
  int32_t nSlotSize;    // slot size in bytes; 0 = no data buffer
  int32_t nHashWidth;   // hash width W, a power of two
  int32_t nHashShift;   // log2 of W
  int32_t nSubBlocks;   // sub-blocks per block: 16, or 0 = no cluster records
};
static_assert(sizeof(tInitPool) == 24, "tInitPool is six 32-bit ints");

constexpr int POOL_SUB_BLOCKS = 16;
constexpr int32_t POOL_STATE_NONE = -1;          // an empty slot
constexpr int32_t POOL_STATE_BLOCK = 0;          // a block with sub-block data
constexpr int32_t POOL_STATE_EMPTY_BLOCK = 130;  // a block that exists without data
constexpr int32_t POOL_OFFSET_ABSENT = -1;       // the sub-block is not in this slot
constexpr int32_t POOL_OFFSET_NOT_EXIST = -2;    // the sub-block is known not to exist
constexpr int POOL_MAX_LEVELS = 32;

// A slot record. The words a look-up reads come first, and a record is 32
// bytes so that it never straddles a cache line. The slot's data address is
// not kept: it is the data buffer plus slot x slot size (GetSlotData).
struct alignas(32) tPoolItem {
  std::atomic<int32_t> nX{-1};
  std::atomic<int32_t> nY{-1};
  std::atomic<int32_t> nLevel{-1};
  std::atomic<int32_t> nNext{-1};     // hash chain
  std::atomic<int32_t> nPrev{-1};
  std::atomic<int32_t> nState{POOL_STATE_NONE};
  std::atomic<int32_t> nLastUse{-1};  // frame of the last use; -1 never used
  // The slot's sub-block table in one word, written with it under the
  // slot's lock: bit s when sub-block s is here (offset 0 or more), bit
  // 16 + s when it is marked not existing. Look-ups read this word instead
  // of the sixteen offsets in the cluster record.
  std::atomic<uint32_t> nSubBlocks{0};
};
static_assert(sizeof(tPoolItem) == 32, "a slot record is 32 bytes");

// The cluster record of a slot.
struct tPoolClusterEx {
  tPoolClusterEx();

  BIGBOX Box;                         // the block's record; its first 64 bytes are the son links
  std::atomic<int32_t> nUsed{0};      // bytes of the slot's data in use
  std::atomic<int32_t> nMapIndex{-1}; // the map the block came from; -1 none
  int32_t nUseNext = -1;              // use list, towards the tail (more recent); list lock
  int32_t nUsePrev = -1;
  const void* pIdentifier = nullptr;  // disk cache: where the slot's database identifier is kept
  int32_t nZero = 0;
  std::atomic<int32_t> nOffset[POOL_SUB_BLOCKS];  // from the slot's start; -1 absent, -2 not existing
  std::atomic<int32_t> nSize[POOL_SUB_BLOCKS];    // bytes, or -1
};

// The null records the disk cache resets entries with: a slot record with
// every field -1 (no sub-block held), and a cluster record with a zero block
// record, no bytes used, map -1, use links -1, no identifier and every
// sub-block offset and size -1.
extern const tPoolItem NullPoolItem;
extern const tPoolClusterEx NullPoolItemEx;

// The condition a lookup applies to each candidate slot (the disk cache
// matches the slot's database identifier against map arg). Non-zero passes.
// The context is the pool the test belongs to: the disk cache compares with
// its own identifiers, and a bare function could reach them only through one
// global, so two disk caches open at once would test each other's slots.
typedef int (*PoolConditionFn)(void* context, int slot, int arg);

class CBlockPool {
 public:
  CBlockPool();
  virtual ~CBlockPool();
  CBlockPool(const CBlockPool&) = delete;
  CBlockPool& operator=(const CBlockPool&) = delete;

  // (Re)creates the pool. Null only resets the fields. Returns 1, or 0 when
  // the parameters are unusable (levels 1 to 32, slots above 0, a slot size
  // of 0 or more, W = 2^shift with W from 1 to 4096, sub-blocks 0 or 16); the
  // pool is then empty.
  int Init(const tInitPool* init);
  // Fills a new data buffer of size bytes with 0xAB, from its end to its
  // start, so that the slots taken first are the ones written last.
  static void FillDataBuffer(unsigned char* data, long long size);
  // Frees everything: level limit 32, list ends -1.
  virtual void Destroy();
  // 1 when a son in slot `slot` counts for the block in slot `other`: always
  // in memory; the disk cache compares the two slots' database identifiers.
  virtual int InternalExCondition(int slot, int other);
  virtual int IsCacheDisk();

  int GetHashIndex(int x, int y, int level) const;
  // The first slot holding (x, y, level) that passes the condition; -1 when
  // none or the level is outside 0 to levels - 1.
  int GetBlockIndex(int x, int y, int level, int arg) const;
  // The same, the slot also holding sub-block sub (offset 0 or more).
  int GetBlockIndexBox(int x, int y, int level, int sub, int arg) const;
  // A slot of the block with room for size more bytes; -1 when none.
  int GetBlockPlace(int x, int y, int level, int size, int arg) const;
  // GetBlockIndexBox and, when that finds nothing, GetBlockPlace in *place,
  // in one walk of the block's chain (a copy into the pool asks both for
  // every sub-block).
  int FindSubBlockOrPlace(int x, int y, int level, int sub, int size, int* place, int arg) const;
  // The state of the block's first slot; -1 when absent.
  int GetBlockState(int x, int y, int level, int arg) const;
  // What a block holds, in one walk of its chain: bit s of *present is set
  // when GetBlockIndexBox would find sub-block s, bit s of *marked when a
  // slot of the block marks sub-block s as not existing. Returns what
  // GetBlockIndex returns (the first slot, or -1).
  int GetBlockMasks(int x, int y, int level, unsigned int* present, unsigned int* marked, int arg) const;

  // Picks a slot to (re)use, takes it off its hash chain and the use list and
  // empties it; the coordinates stay until the caller sets new ones. Takes
  // the list lock (callers may already hold it, it is re-entrant).
  int GetPoolFreeIndex();
  // Inserts a slot at the head of the hash chain of its coordinates (use
  // stamp -1). A slot that is not in the use list joins it at the most
  // recent end, so that a filled slot which nobody attaches still ages out.
  void AddPoolBlockToList(int slot);
  // Hands a slot taken with GetPoolFreeIndex back unused: it becomes empty and
  // the next one to be taken.
  void ReturnFreeSlot(int slot);

  // Marks the slot used in the current frame and moves it to the most
  // recent end of the use list; nothing when it was used in this frame.
  void Attach(int slot);
  // Slot locks; slot numbers outside the pool are ignored.
  void Lock(int slot);
  void UnLock(int slot);
  void LockList();
  void UnLockList();

  // Adapts the level limit to the last frame's use and sets the current frame.
  void Update(int frame);
  // 1 when one of the block's linked sons is in the pool (the root block
  // always counts as having sons in memory).
  int IsThereSon(int slot);
  int IsExCondition(int slot, int arg) const;
  void SetCondition(PoolConditionFn fn, void* context);

  // Compound operations that keep the locking rules.
  //
  // Takes a free slot for a block and fills it under the list lock and the
  // slot's lock: coordinates, state, block record, map index, the side data
  // at the slot's start (used length = side length) and, for the disk cache,
  // the database identifier; then inserts it into the hash. -1 (and the
  // slot goes back unused) when the side data does not fit the slot or
  // cannot be stored. With attach the slot is also marked used in the
  // current frame, as Attach right after would do.
  int TakeSlotForBlock(int x, int y, int level, int state, const BIGBOX& box, int mapIndex,
                       const unsigned char* side, int sideLength, const unsigned char* identifier = nullptr,
                       bool attach = false);
  // TakeSlotForBlock (no identifier) that returns with the slot's lock
  // still held, so that a copy goes on appending to it; the caller calls
  // UnLock(slot). Nothing is held when it returns -1.
  int TakeLockedSlotForBlock(int x, int y, int level, int state, const BIGBOX& box, int mapIndex,
                             const unsigned char* side, int sideLength, bool attach);
  // Appends a sub-block to a slot of block (x, y, level) under the slot's
  // lock (attach the slot first). 1 when stored; 0 when the slot no longer
  // holds that block, already holds the sub-block, has no room for it, or the
  // bytes cannot be stored (then nothing is recorded).
  int AppendSubBlock(int slot, int x, int y, int level, int sub, const unsigned char* data, int size);
  // AppendSubBlock for a caller that holds the slot's lock: a copy of
  // several sub-blocks into one slot takes the lock once.
  int AppendSubBlockLocked(int slot, int x, int y, int level, int sub, const unsigned char* data, int size);
  // True when Attach(slot) would do nothing: the slot was used in this
  // frame. A caller holding the slot's lock may skip Attach then (Attach
  // takes the list lock, which comes before a slot lock).
  bool UsedThisFrame(int slot) const {
    return IsValidSlot(slot) &&
           m_pItems[slot].nLastUse.load(std::memory_order_relaxed) == m_nCurrentFrame.load(std::memory_order_relaxed);
  }
  // Copies a sub-block out of a slot of block (x, y, level) under the slot's
  // lock. 1 with *size set; 0 when the slot does not hold it or it does not
  // fit capacity.
  int CopySubBlock(int slot, int x, int y, int level, int sub, unsigned char* out, int capacity, int* size);
  // Copies the block record and, when side is not null, up to capacity
  // bytes of the side data of a slot of block (x, y, level) under its lock;
  // 1 on success with *sideLength set.
  int CopyBlockHead(int slot, int x, int y, int level, BIGBOX* box, unsigned char* side, int capacity,
                    int* sideLength);
  // Finds the slot holding the sub-block, takes its lock and confirms it
  // still holds it: the slot, locked, with *offset and *size set; -1 when the
  // sub-block is not there (no lock held).
  int LockBox(int x, int y, int level, int sub, int arg, int* offset, int* size);
  // Marks a sub-block of a slot as known not to exist (offset -2); 1 when set.
  int MarkSubBlockNotExist(int slot, int sub);

  // Fields.
  int GetNumSlots() const { return m_nSlots; }
  int GetNumLevels() const { return m_nLevels; }
  int GetSlotSize() const { return m_nSlotSize; }
  int GetHashWidth() const { return m_nHashWidth; }
  int GetHashShift() const { return m_nHashShift; }
  int GetLevelLimit() const { return m_nLevelLimit.load(std::memory_order_relaxed); }
  void SetLevelLimit(int limit) { m_nLevelLimit.store(limit, std::memory_order_relaxed); }
  int GetCurrentFrame() const { return m_nCurrentFrame.load(std::memory_order_relaxed); }
  void SetCurrentFrame(int frame) { m_nCurrentFrame.store(frame, std::memory_order_relaxed); }
  int GetListHead();
  int GetListTail();
  bool HasClusters() const { return m_pClusters != nullptr; }
  bool IsValidSlot(int slot) const { return slot >= 0 && slot < m_nSlots; }
  // Slot records and cluster records; the slot must be valid (and the pool
  // must have cluster records for Cluster).
  tPoolItem& Item(int slot) { return m_pItems[slot]; }
  const tPoolItem& Item(int slot) const { return m_pItems[slot]; }
  tPoolClusterEx& Cluster(int slot) { return m_pClusters[slot]; }
  const tPoolClusterEx& Cluster(int slot) const { return m_pClusters[slot]; }
  // The slot's data (null without a data buffer).
  unsigned char* GetSlotData(int slot) const;
  // The use list from the least to the most recently used slot (for tests
  // and diagnostics); next of the last is -1.
  int GetUseNext(int slot);
  // A number that changes whenever a slot may have left its hash chain
  // (taken for another block, given back, or the pool made anew), and at no
  // other time. While it stays the same, what a look-up finds of a block
  // only grows: a caller may remember that a block was complete. Read it
  // before the look-ups that the memory relies on.
  uint64_t GetDropCount() const { return m_nDrops.load(std::memory_order_acquire); }
  // Checks the pool's links under the list lock: the use list walked from
  // either end is the same list, and every hash chain links back correctly,
  // holds only slots of its own hash position and ends; a slot is in one
  // chain at most, and a slot in a chain is in the use list; every slot's
  // sub-block word matches its sub-block table. True when all hold;
  // otherwise false with the first fault described in *fault (when not
  // null). For tests and diagnostics.
  bool CheckLists(std::string* fault = nullptr);

 protected:
  // Stores or loads bytes of a slot's data: the memory buffer here, the data
  // file in the disk cache. 1 on success; never outside the slot.
  virtual int StoreSlotData(int slot, int pos, const void* src, int len);
  virtual int LoadSlotData(int slot, int pos, void* dst, int len);
  // Keeps a taken slot's database identifier (disk cache); nothing here.
  virtual void SetSlotIdentifier(int slot, const unsigned char* identifier);

  // Chain and list operations; the list lock is held.
  //
  // GetPoolFreeIndex's choice: the slot taken off its chain and the use
  // list; *empty when it is empty already (otherwise the caller empties it
  // under its lock).
  int PickFreeSlot(bool* empty);
  // AddPoolBlockToList's work.
  void InsertSlot(int slot);
  // The work of TakeSlotForBlock and TakeLockedSlotForBlock.
  int TakeSlot(int x, int y, int level, int state, const BIGBOX& box, int mapIndex, const unsigned char* side,
               int sideLength, const unsigned char* identifier, bool attach, bool keepLocked);
  void ChainInsert(int slot);
  void ChainRemove(int slot);
  void UseUnlink(int slot);
  void UseAppendTail(int slot);
  void UsePushHead(int slot);
  bool InUseList(int slot) const;
  void ClearSlot(int slot);  // under the slot's lock: empty state, no sub-blocks
  // Sets a sub-block's offset and size and the slot's sub-block word to
  // match; the slot's lock is held.
  void StoreSubBlockLocked(int slot, int sub, int32_t offset, int32_t size);
  bool HoldsBlock(int slot, int x, int y, int level) const;
  int WalkFirst(int x, int y, int level) const;  // chain head of the block, or -1
  // CheckLists' walks; each returns the fault, empty when none.
  std::string CheckUseList(std::vector<int>& position) const;
  std::string CheckChains(const std::vector<int>& usePosition) const;
  // Every slot's sub-block word against its sub-block table.
  std::string CheckSubBlockWords() const;

 private:
  void ResetFields();
  void FreeAll();

  int m_nHashWidth = 0;
  int m_nHashShift = 0;
  std::unique_ptr<unsigned char[]> m_pDataBuffer;
  PoolConditionFn m_pCondition = nullptr;
  void* m_pConditionContext = nullptr;
  int m_nListHead = -1;  // least recently used; list lock
  int m_nListTail = -1;  // most recently used; list lock
  std::unique_ptr<std::atomic<int32_t>[]> m_pHash;
  int m_nHashSize = 0;
  int m_nSlots = 0;
  std::unique_ptr<tPoolItem[]> m_pItems;
  std::unique_ptr<tPoolClusterEx[]> m_pClusters;
  int m_nLevels = 0;
  int m_nSlotSize = 0;
  std::atomic<int> m_nLevelLimit{32};
  std::atomic<int> m_nCurrentFrame{0};
  std::atomic<uint64_t> m_nDrops{0};  // GetDropCount
  CRITICAL_SECTION m_ListLock = nullptr;
  std::unique_ptr<CRITICAL_SECTION[]> m_pSlotLocks;
};

// --- Look-ups: inline, they run for every sub-block the renderer draws ------------

inline int CBlockPool::GetBlockMasks(int x, int y, int level, unsigned int* present, unsigned int* marked,
                                     int arg) const {
  unsigned int have = 0, gone = 0;
  int first = -1;
  int s = WalkFirst(x, y, level);
  for (int steps = 0; static_cast<unsigned>(s) < static_cast<unsigned>(m_nSlots) && steps < m_nSlots; ++steps) {
    if (HoldsBlock(s, x, y, level)) {
      const bool passes = !m_pCondition || IsExCondition(s, arg);
      if (passes && first < 0) first = s;
      if (m_pClusters) {
        const uint32_t words = m_pItems[s].nSubBlocks.load(std::memory_order_acquire);
        if (passes) have |= words & 0xFFFFu;
        gone |= words >> 16;
      } else if (passes) {
        have = 0xFFFFu;
      }
    }
    s = m_pItems[s].nNext.load(std::memory_order_acquire);
  }
  if (present) *present = have;
  if (marked) *marked = gone;
  return first;
}

inline int CBlockPool::GetHashIndex(int x, int y, int level) const {
  const int mask = m_nHashWidth - 1;
  return (x & mask) + ((y & mask) << m_nHashShift) + (level << (2 * m_nHashShift));
}

inline int CBlockPool::IsExCondition(int slot, int arg) const {
  return m_pCondition ? m_pCondition(m_pConditionContext, slot, arg) : 1;
}

inline bool CBlockPool::HoldsBlock(int slot, int x, int y, int level) const {
  const tPoolItem& it = m_pItems[slot];
  return it.nX.load(std::memory_order_relaxed) == x && it.nY.load(std::memory_order_relaxed) == y &&
         it.nLevel.load(std::memory_order_relaxed) == level;
}

inline int CBlockPool::WalkFirst(int x, int y, int level) const {
  if (level < 0 || level >= m_nLevels) return -1;
  return m_pHash[GetHashIndex(x, y, level)].load(std::memory_order_acquire);
}

// The chains are walked without a lock while slots move between chains; a
// walk is bounded by the number of slots so that a stale link never loops.
inline int CBlockPool::GetBlockIndex(int x, int y, int level, int arg) const {
  int s = WalkFirst(x, y, level);
  // Blocks of a neighbourhood fall into different chains: most look-ups end
  // at the chain's first slot.
  if (static_cast<unsigned>(s) < static_cast<unsigned>(m_nSlots) && !m_pCondition && HoldsBlock(s, x, y, level))
    return s;
  for (int steps = 0; static_cast<unsigned>(s) < static_cast<unsigned>(m_nSlots) && steps < m_nSlots; ++steps) {
    if (HoldsBlock(s, x, y, level) && (!m_pCondition || IsExCondition(s, arg))) return s;
    s = m_pItems[s].nNext.load(std::memory_order_acquire);
  }
  return -1;
}

inline int CBlockPool::GetBlockIndexBox(int x, int y, int level, int sub, int arg) const {
  if (!m_pClusters) return GetBlockIndex(x, y, level, arg);
  if (static_cast<unsigned>(sub) >= static_cast<unsigned>(POOL_SUB_BLOCKS)) return -1;
  int s = WalkFirst(x, y, level);
  for (int steps = 0; static_cast<unsigned>(s) < static_cast<unsigned>(m_nSlots) && steps < m_nSlots; ++steps) {
    if (HoldsBlock(s, x, y, level) && ((m_pItems[s].nSubBlocks.load(std::memory_order_acquire) >> sub) & 1u) != 0 &&
        (!m_pCondition || IsExCondition(s, arg)))
      return s;
    s = m_pItems[s].nNext.load(std::memory_order_acquire);
  }
  return -1;
}

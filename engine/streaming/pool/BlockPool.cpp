#include "engine/streaming/pool/BlockPool.h"

#include <cstring>
#include <new>

namespace {
// Each pool's drop count starts from a number no other pool of the process
// has used, so that what was remembered of one pool never matches another
// made later at the same address.
uint64_t NewDropBase() {
  static std::atomic<uint64_t> next{0};
  return next.fetch_add(uint64_t{1} << 32, std::memory_order_relaxed) + (uint64_t{1} << 32);
}

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr auto kAcquire = std::memory_order_acquire;
constexpr auto kRelease = std::memory_order_release;

// RAII for the pool's re-entrant locks.
class ListGuard {
 public:
  explicit ListGuard(CBlockPool* pool) : m_pool(pool) { m_pool->LockList(); }
  ~ListGuard() { m_pool->UnLockList(); }
  ListGuard(const ListGuard&) = delete;
  ListGuard& operator=(const ListGuard&) = delete;

 private:
  CBlockPool* m_pool;
};

class SlotGuard {
 public:
  SlotGuard(CBlockPool* pool, int slot) : m_pool(pool), m_slot(slot) { m_pool->Lock(m_slot); }
  ~SlotGuard() { m_pool->UnLock(m_slot); }
  SlotGuard(const SlotGuard&) = delete;
  SlotGuard& operator=(const SlotGuard&) = delete;

 private:
  CBlockPool* m_pool;
  int m_slot;
};
}  // namespace

const tPoolItem NullPoolItem{};
const tPoolClusterEx NullPoolItemEx{};

tPoolClusterEx::tPoolClusterEx() {
  std::memset(&Box, 0, sizeof Box);
  for (int s = 0; s < POOL_SUB_BLOCKS; ++s) {
    nOffset[s].store(POOL_OFFSET_ABSENT, kRelaxed);
    nSize[s].store(-1, kRelaxed);
  }
}

CBlockPool::CBlockPool() { ResetFields(); }

CBlockPool::~CBlockPool() { FreeAll(); }

void CBlockPool::ResetFields() {
  m_nHashWidth = 0;
  m_nHashShift = 0;
  m_nListHead = -1;
  m_nListTail = -1;
  m_nHashSize = 0;
  m_nSlots = 0;
  m_nLevels = 0;
  m_nSlotSize = 0;
  m_nLevelLimit.store(32, kRelaxed);
  m_nCurrentFrame.store(0, kRelaxed);
  m_nDrops.store(NewDropBase(), kRelease);
}

void CBlockPool::FreeAll() {
  if (m_pSlotLocks) {
    for (int i = 0; i < m_nSlots; ++i) DeleteCriticalSection(&m_pSlotLocks[i]);
  }
  m_pSlotLocks.reset();
  m_pItems.reset();
  m_pClusters.reset();
  m_pHash.reset();
  m_pDataBuffer.reset();
  DeleteCriticalSection(&m_ListLock);
  ResetFields();
}

void CBlockPool::Destroy() { FreeAll(); }

int CBlockPool::InternalExCondition(int, int) { return 1; }

int CBlockPool::IsCacheDisk() { return 0; }

// Slots are taken from the head of the use list, slot 0 first, so the
// first blocks read after the pool is made land in the slots written last:
// those are still in the processor's caches, where a buffer larger than the
// caches filled from its start would have pushed them out.
void CBlockPool::FillDataBuffer(unsigned char* data, long long size) {
  constexpr long long kStep = 64 * 1024;
  for (long long end = size; end > 0; end -= kStep) {
    const long long begin = end > kStep ? end - kStep : 0;
    std::memset(data + begin, 0xAB, static_cast<size_t>(end - begin));
  }
}

int CBlockPool::Init(const tInitPool* init) {
  FreeAll();
  if (!init) return 1;
  const tInitPool p = *init;
  const bool usable = p.nLevels >= 1 && p.nLevels <= POOL_MAX_LEVELS && p.nSlots > 0 && p.nSlotSize >= 0 &&
                      p.nHashShift >= 0 && p.nHashShift <= 12 && p.nHashWidth == (1 << p.nHashShift) &&
                      (p.nSubBlocks == 0 || p.nSubBlocks == POOL_SUB_BLOCKS);
  if (!usable) return 0;
  const long long hashSize = static_cast<long long>(p.nHashWidth) * p.nHashWidth * p.nLevels;
  const long long dataSize = static_cast<long long>(p.nSlots) * p.nSlotSize;
  if (hashSize > (1 << 30) || p.nSlots > (1 << 26)) return 0;

  m_nLevels = p.nLevels;
  m_nSlots = p.nSlots;
  m_nSlotSize = p.nSlotSize;
  m_nHashWidth = p.nHashWidth;
  m_nHashShift = p.nHashShift;
  m_nLevelLimit.store(p.nLevels - 1, kRelaxed);
  try {
    // The data buffer first: the slot records made after it are then still
    // in the caches when the first blocks come in.
    if (dataSize > 0) {
      m_pDataBuffer.reset(new unsigned char[static_cast<size_t>(dataSize)]);
      FillDataBuffer(m_pDataBuffer.get(), dataSize);
    }
    m_pItems.reset(new tPoolItem[static_cast<size_t>(m_nSlots)]);
    if (p.nSubBlocks != 0) m_pClusters.reset(new tPoolClusterEx[static_cast<size_t>(m_nSlots)]);
    m_nHashSize = static_cast<int>(hashSize);
    m_pHash.reset(new std::atomic<int32_t>[static_cast<size_t>(m_nHashSize)]);
    m_pSlotLocks.reset(new CRITICAL_SECTION[static_cast<size_t>(m_nSlots)]());
  } catch (const std::bad_alloc&) {
    m_pSlotLocks.reset();
    FreeAll();
    return 0;
  }
  for (int i = 0; i < m_nHashSize; ++i) m_pHash[i].store(-1, kRelaxed);
  InitializeCriticalSection(&m_ListLock);
  for (int i = 0; i < m_nSlots; ++i) {
    InitializeCriticalSection(&m_pSlotLocks[i]);
    if (m_pClusters) {
      m_pClusters[i].nUsePrev = i - 1;
      m_pClusters[i].nUseNext = i + 1 < m_nSlots ? i + 1 : -1;
    }
  }
  if (m_pClusters) {
    m_nListHead = 0;
    m_nListTail = m_nSlots - 1;
  }
  return 1;
}

void CBlockPool::SetCondition(PoolConditionFn fn, void* context) {
  m_pCondition = fn;
  m_pConditionContext = context;
}

int CBlockPool::FindSubBlockOrPlace(int x, int y, int level, int sub, int size, int* place, int arg) const {
  *place = -1;
  if (!m_pClusters || static_cast<unsigned>(sub) >= static_cast<unsigned>(POOL_SUB_BLOCKS)) {
    const int found = GetBlockIndexBox(x, y, level, sub, arg);
    if (found < 0) *place = GetBlockPlace(x, y, level, size, arg);
    return found;
  }
  int s = WalkFirst(x, y, level);
  for (int steps = 0; static_cast<unsigned>(s) < static_cast<unsigned>(m_nSlots) && steps < m_nSlots; ++steps) {
    if (HoldsBlock(s, x, y, level) && (!m_pCondition || IsExCondition(s, arg))) {
      if (((m_pItems[s].nSubBlocks.load(kAcquire) >> sub) & 1u) != 0) return s;
      if (*place < 0 && size < m_nSlotSize - m_pClusters[s].nUsed.load(kRelaxed)) *place = s;
    }
    s = m_pItems[s].nNext.load(kAcquire);
  }
  return -1;
}

int CBlockPool::GetBlockPlace(int x, int y, int level, int size, int arg) const {
  int s = WalkFirst(x, y, level);
  for (int steps = 0; s >= 0 && s < m_nSlots && steps < m_nSlots; ++steps) {
    if (HoldsBlock(s, x, y, level) && (!m_pCondition || IsExCondition(s, arg))) {
      const int used = m_pClusters ? m_pClusters[s].nUsed.load(kRelaxed) : 0;
      if (size < m_nSlotSize - used) return s;
    }
    s = m_pItems[s].nNext.load(kAcquire);
  }
  return -1;
}

int CBlockPool::GetBlockState(int x, int y, int level, int arg) const {
  const int s = GetBlockIndex(x, y, level, arg);
  return s < 0 ? -1 : m_pItems[s].nState.load(kRelaxed);
}

void CBlockPool::LockList() {
  if (m_ListLock) EnterCriticalSection(&m_ListLock);
}

void CBlockPool::UnLockList() {
  if (m_ListLock) LeaveCriticalSection(&m_ListLock);
}

void CBlockPool::Lock(int slot) {
  if (IsValidSlot(slot)) EnterCriticalSection(&m_pSlotLocks[slot]);
}

void CBlockPool::UnLock(int slot) {
  if (IsValidSlot(slot)) LeaveCriticalSection(&m_pSlotLocks[slot]);
}

int CBlockPool::GetListHead() {
  ListGuard g(this);
  return m_nListHead;
}

int CBlockPool::GetListTail() {
  ListGuard g(this);
  return m_nListTail;
}

int CBlockPool::GetUseNext(int slot) {
  if (!IsValidSlot(slot) || !m_pClusters) return -1;
  ListGuard g(this);
  return m_pClusters[slot].nUseNext;
}

bool CBlockPool::CheckLists(std::string* fault) {
  ListGuard g(this);
  std::vector<int> position;
  std::string found = CheckUseList(position);
  if (found.empty()) found = CheckChains(position);
  if (found.empty()) found = CheckSubBlockWords();
  if (fault) *fault = found;
  return found.empty();
}

// Walks the use list from the head; position[s] becomes the slot's place in
// it (-1: not in it). The walk back from the tail must meet the same slots.
std::string CBlockPool::CheckUseList(std::vector<int>& position) const {
  position.assign(static_cast<size_t>(m_nSlots), -1);
  if (!m_pClusters) return {};
  int count = 0;
  int before = -1;
  for (int s = m_nListHead; s >= 0; s = m_pClusters[s].nUseNext) {
    if (s >= m_nSlots) return "use list: slot " + std::to_string(s) + " is outside the pool";
    if (position[static_cast<size_t>(s)] >= 0) return "use list: slot " + std::to_string(s) + " comes twice";
    if (m_pClusters[s].nUsePrev != before)
      return "use list: slot " + std::to_string(s) + " links back to " + std::to_string(m_pClusters[s].nUsePrev) +
             ", not " + std::to_string(before);
    position[static_cast<size_t>(s)] = count++;
    before = s;
  }
  if (m_nListTail != before)
    return "use list: the tail is " + std::to_string(m_nListTail) + ", the walk ends at " + std::to_string(before);
  for (int s = 0; s < m_nSlots; ++s)
    if (position[static_cast<size_t>(s)] < 0 && (m_pClusters[s].nUsePrev >= 0 || m_pClusters[s].nUseNext >= 0))
      return "use list: slot " + std::to_string(s) + " is out of the list but still linked";
  return {};
}

// Walks every hash chain: back links, hash positions, ends, and each slot in
// one chain at most and in the use list.
std::string CBlockPool::CheckChains(const std::vector<int>& usePosition) const {
  std::vector<char> chained(static_cast<size_t>(m_nSlots), 0);
  for (int h = 0; h < m_nHashSize; ++h) {
    int before = -1;
    for (int s = m_pHash[h].load(kAcquire); s >= 0; s = m_pItems[s].nNext.load(kAcquire)) {
      const std::string at = "chain " + std::to_string(h) + ": slot " + std::to_string(s);
      if (s >= m_nSlots) return at + " is outside the pool";
      if (chained[static_cast<size_t>(s)]) return at + " comes twice";
      chained[static_cast<size_t>(s)] = 1;
      const tPoolItem& it = m_pItems[s];
      if (it.nPrev.load(kRelaxed) != before) return at + " links back to " + std::to_string(it.nPrev.load(kRelaxed));
      const int level = it.nLevel.load(kRelaxed);
      if (level < 0 || level >= m_nLevels || GetHashIndex(it.nX.load(kRelaxed), it.nY.load(kRelaxed), level) != h)
        return at + " holds a block of another chain";
      if (m_pClusters && usePosition[static_cast<size_t>(s)] < 0) return at + " is not in the use list";
      before = s;
    }
  }
  return {};
}

std::string CBlockPool::CheckSubBlockWords() const {
  if (!m_pClusters) return {};
  for (int s = 0; s < m_nSlots; ++s) {
    uint32_t bits = 0;
    for (int sub = 0; sub < POOL_SUB_BLOCKS; ++sub) {
      const int offset = m_pClusters[s].nOffset[sub].load(kRelaxed);
      if (offset >= 0) bits |= 1u << sub;
      if (offset == POOL_OFFSET_NOT_EXIST) bits |= 1u << (16 + sub);
    }
    if (m_pItems[s].nSubBlocks.load(kRelaxed) != bits)
      return "slot " + std::to_string(s) + ": the sub-block word does not match the sub-block table";
  }
  return {};
}

unsigned char* CBlockPool::GetSlotData(int slot) const {
  if (!IsValidSlot(slot) || !m_pDataBuffer) return nullptr;
  return m_pDataBuffer.get() + static_cast<size_t>(slot) * static_cast<size_t>(m_nSlotSize);
}

// --- Chains and the use list (list lock held) -------------------------------

void CBlockPool::ChainInsert(int slot) {
  tPoolItem& it = m_pItems[slot];
  const int level = it.nLevel.load(kRelaxed);
  if (level < 0 || level >= m_nLevels) return;
  std::atomic<int32_t>& head = m_pHash[GetHashIndex(it.nX.load(kRelaxed), it.nY.load(kRelaxed), level)];
  const int first = head.load(kRelaxed);
  it.nPrev.store(-1, kRelaxed);
  it.nNext.store(first, kRelease);
  if (first >= 0) m_pItems[first].nPrev.store(slot, kRelaxed);
  head.store(slot, kRelease);  // published after the slot's fields are in place
}

void CBlockPool::ChainRemove(int slot) {
  tPoolItem& it = m_pItems[slot];
  const int prev = it.nPrev.load(kRelaxed);
  const int next = it.nNext.load(kRelaxed);
  const int level = it.nLevel.load(kRelaxed);
  if (prev >= 0) {
    m_pItems[prev].nNext.store(next, kRelease);
  } else if (level >= 0 && level < m_nLevels) {
    std::atomic<int32_t>& head = m_pHash[GetHashIndex(it.nX.load(kRelaxed), it.nY.load(kRelaxed), level)];
    if (head.load(kRelaxed) != slot) return;  // not in a chain
    head.store(next, kRelease);
  } else {
    return;
  }
  if (next >= 0) m_pItems[next].nPrev.store(prev, kRelaxed);
  it.nPrev.store(-1, kRelaxed);
  it.nNext.store(-1, kRelease);
  // Counted after the slot is off its chain: a look-up that reads the new
  // count cannot find the slot through the chain any more.
  m_nDrops.fetch_add(1, kRelease);
}

bool CBlockPool::InUseList(int slot) const {
  return m_pClusters && (m_nListHead == slot || m_pClusters[slot].nUsePrev >= 0);
}

void CBlockPool::UseUnlink(int slot) {
  if (!m_pClusters || !InUseList(slot)) return;
  tPoolClusterEx& c = m_pClusters[slot];
  if (c.nUsePrev >= 0) {
    m_pClusters[c.nUsePrev].nUseNext = c.nUseNext;
  } else {
    m_nListHead = c.nUseNext;
  }
  if (c.nUseNext >= 0) {
    m_pClusters[c.nUseNext].nUsePrev = c.nUsePrev;
  } else {
    m_nListTail = c.nUsePrev;
  }
  c.nUsePrev = -1;
  c.nUseNext = -1;
}

void CBlockPool::UseAppendTail(int slot) {
  if (!m_pClusters) return;
  tPoolClusterEx& c = m_pClusters[slot];
  c.nUsePrev = m_nListTail;
  c.nUseNext = -1;
  if (m_nListTail >= 0) {
    m_pClusters[m_nListTail].nUseNext = slot;
  } else {
    m_nListHead = slot;
  }
  m_nListTail = slot;
}

void CBlockPool::UsePushHead(int slot) {
  if (!m_pClusters) return;
  tPoolClusterEx& c = m_pClusters[slot];
  c.nUsePrev = -1;
  c.nUseNext = m_nListHead;
  if (m_nListHead >= 0) {
    m_pClusters[m_nListHead].nUsePrev = slot;
  } else {
    m_nListTail = slot;
  }
  m_nListHead = slot;
}

void CBlockPool::ClearSlot(int slot) {
  tPoolItem& it = m_pItems[slot];
  it.nState.store(POOL_STATE_NONE, kRelaxed);
  if (m_pClusters) {
    tPoolClusterEx& c = m_pClusters[slot];
    c.nUsed.store(0, kRelaxed);
    it.nSubBlocks.store(0, kRelease);
    for (int s = 0; s < POOL_SUB_BLOCKS; ++s) {
      c.nOffset[s].store(POOL_OFFSET_ABSENT, kRelease);
      c.nSize[s].store(-1, kRelaxed);
    }
  }
}

void CBlockPool::StoreSubBlockLocked(int slot, int sub, int32_t offset, int32_t size) {
  tPoolClusterEx& c = m_pClusters[slot];
  c.nSize[sub].store(size, kRelaxed);
  c.nOffset[sub].store(offset, kRelease);
  // Only the holder of the slot's lock writes the word: a plain store, no
  // read-modify-write.
  std::atomic<uint32_t>& word = m_pItems[slot].nSubBlocks;
  uint32_t bits = word.load(kRelaxed) & ~((1u | (1u << 16)) << sub);
  if (offset >= 0) bits |= 1u << sub;
  if (offset == POOL_OFFSET_NOT_EXIST) bits |= 1u << (16 + sub);
  word.store(bits, kRelease);  // published after the offset and size
}

// --- Recycling -----------------------------------------------------------------

int CBlockPool::IsThereSon(int slot) {
  if (!IsValidSlot(slot)) return 0;
  const tPoolItem& it = m_pItems[slot];
  const int level = it.nLevel.load(kRelaxed);
  if (level < 0 || level >= m_nLevels - 1) return 0;
  if (level == 0 && !IsCacheDisk()) return 1;
  if (!m_pClusters) return 0;
  const int x = it.nX.load(kRelaxed);
  const int y = it.nY.load(kRelaxed);
  for (int k = 0; k < 4; ++k) {
    if (m_pClusters[slot].Box.Sons[k].nMapId == -1) continue;
    const int sx = 2 * x + (k & 1);
    const int sy = 2 * y + (k >> 1);
    int s = WalkFirst(sx, sy, level + 1);
    for (int steps = 0; s >= 0 && s < m_nSlots && steps < m_nSlots; ++steps) {
      if (HoldsBlock(s, sx, sy, level + 1) && InternalExCondition(s, slot)) return 1;
      s = m_pItems[s].nNext.load(kAcquire);
    }
  }
  return 0;
}

int CBlockPool::GetPoolFreeIndex() {
  if (m_nSlots <= 0) return -1;
  ListGuard g(this);
  bool emptied = false;
  const int slot = PickFreeSlot(&emptied);
  if (!emptied) {
    SlotGuard sg(this, slot);
    ClearSlot(slot);
  }
  return slot;
}

int CBlockPool::PickFreeSlot(bool* empty) {
  *empty = false;
  if (!m_pClusters) {
    // Without a use list there is nothing to age: take the first empty slot,
    // else slot 0.
    for (int i = 0; i < m_nSlots; ++i)
      if (m_pItems[i].nX.load(kRelaxed) == -1 && m_pItems[i].nY.load(kRelaxed) == -1 &&
          m_pItems[i].nLevel.load(kRelaxed) == -1 && m_pItems[i].nState.load(kRelaxed) == POOL_STATE_NONE) {
        *empty = true;
        return i;
      }
    ChainRemove(0);
    return 0;
  }

  // 1. An empty head is taken as it is.
  const int head = m_nListHead;
  if (head >= 0) {
    const tPoolItem& h = m_pItems[head];
    if (h.nX.load(kRelaxed) == -1 && h.nY.load(kRelaxed) == -1 && h.nLevel.load(kRelaxed) == -1) {
      UseUnlink(head);
      *empty = true;
      return head;
    }
  }

  // 2. The oldest slot without a son in the pool (or already empty); the
  // head when every slot has one.
  int candidate = -1;
  for (int s = head, steps = 0; s >= 0 && steps < m_nSlots; s = m_pClusters[s].nUseNext, ++steps) {
    if (m_pItems[s].nState.load(kRelaxed) == POOL_STATE_NONE || !IsThereSon(s)) {
      candidate = s;
      break;
    }
  }
  if (candidate < 0) candidate = head;
  if (candidate < 0) {
    // Every slot is out of the use list (taken and not yet inserted): fall
    // back to slot 0 rather than fail.
    candidate = 0;
  }

  // 3. A candidate used in this frame means the pool is short of room.
  const int frame = m_nCurrentFrame.load(kRelaxed);
  if (m_pItems[candidate].nLastUse.load(kRelaxed) == frame) {
    int count = 0;
    int s = m_nListTail;
    while (s >= 0 && count < m_nSlots && m_pItems[s].nLastUse.load(kRelaxed) == frame) {
      ++count;
      s = m_pClusters[s].nUsePrev;
    }
    if (count > m_nSlots / 2) {
      const int limit = m_nLevelLimit.load(kRelaxed);
      // Not below 0: below the root level no block at all may be fetched,
      // and the view would be left with nothing to draw.
      if (limit > 0) m_nLevelLimit.store(limit - 1, kRelaxed);
      // Every slot used in this frame: no older slot to start from, so no
      // stamp is lowered.
      for (int i = 0; i < m_nSlots / 4 && s >= 0; ++i, s = m_pClusters[s].nUseNext)
        m_pItems[s].nLastUse.fetch_sub(1, kRelaxed);
    }
  }

  // 4. Off its chain and the use list; the caller empties it.
  ChainRemove(candidate);
  UseUnlink(candidate);
  return candidate;
}

void CBlockPool::AddPoolBlockToList(int slot) {
  if (!IsValidSlot(slot)) return;
  ListGuard g(this);
  InsertSlot(slot);
}

void CBlockPool::InsertSlot(int slot) {
  m_pItems[slot].nLastUse.store(-1, kRelaxed);
  ChainInsert(slot);
  // Back on the use list at once: a slot taken for an empty block is never
  // attached, and off the list it could never be recycled (the pool would
  // lose a slot for good with every such block).
  if (m_pClusters && !InUseList(slot)) UseAppendTail(slot);
}

void CBlockPool::ReturnFreeSlot(int slot) {
  if (!IsValidSlot(slot)) return;
  ListGuard g(this);
  ChainRemove(slot);
  {
    SlotGuard sg(this, slot);
    ClearSlot(slot);
    tPoolItem& it = m_pItems[slot];
    it.nX.store(-1, kRelaxed);
    it.nY.store(-1, kRelaxed);
    it.nLevel.store(-1, kRelaxed);
    it.nLastUse.store(-1, kRelaxed);
    if (m_pClusters) m_pClusters[slot].nMapIndex.store(-1, kRelaxed);
  }
  UseUnlink(slot);
  UsePushHead(slot);
}

void CBlockPool::Attach(int slot) {
  if (!IsValidSlot(slot)) return;
  const int frame = m_nCurrentFrame.load(kRelaxed);
  if (m_pItems[slot].nLastUse.load(kRelaxed) == frame) return;
  ListGuard g(this);
  m_pItems[slot].nLastUse.store(m_nCurrentFrame.load(kRelaxed), kRelaxed);
  if (!m_pClusters) return;
  if (m_nListTail == slot) return;
  UseUnlink(slot);
  UseAppendTail(slot);
}

void CBlockPool::Update(int frame) {
  // Only a lowered limit has anything to walk: a pool at its full depth
  // takes no lock here, so that the update thread does not pull the list
  // lock away from a read thread filling slots at every step.
  if (m_nLevelLimit.load(kRelaxed) == m_nLevels - 1) {
    m_nCurrentFrame.store(frame, kRelaxed);
    return;
  }
  ListGuard g(this);
  if (m_nSlots > 0 && m_pClusters && m_nLevelLimit.load(kRelaxed) != m_nLevels - 1) {
    const int current = m_nCurrentFrame.load(kRelaxed);
    int count = 0;
    bool stopped = false;
    int s = m_nListHead;
    for (int steps = 0;; ++steps) {
      if (steps >= m_nSlots) {
        stopped = true;
        break;
      }
      if (s < 0) break;  // ran off the end of the list: the limit stays
      if (s >= m_nSlots || m_pItems[s].nLastUse.load(kRelaxed) == current) {
        stopped = true;
        break;
      }
      ++count;
      s = m_pClusters[s].nUseNext;
    }
    if (stopped && count > 2 * m_nSlots / 3) {
      const int limit = m_nLevelLimit.load(kRelaxed);
      if (limit < m_nLevels - 1) m_nLevelLimit.store(limit + 1, kRelaxed);
    }
  }
  m_nCurrentFrame.store(frame, kRelaxed);
}

// --- Data -----------------------------------------------------------------------

int CBlockPool::StoreSlotData(int slot, int pos, const void* src, int len) {
  if (IsValidSlot(slot) && len == 0 && pos >= 0 && pos <= m_nSlotSize) return 1;
  unsigned char* data = GetSlotData(slot);
  if (!data || pos < 0 || len < 0 || len > m_nSlotSize - pos) return 0;
  if (len > 0) std::memcpy(data + pos, src, static_cast<size_t>(len));
  return 1;
}

int CBlockPool::LoadSlotData(int slot, int pos, void* dst, int len) {
  if (IsValidSlot(slot) && len == 0 && pos >= 0 && pos <= m_nSlotSize) return 1;
  const unsigned char* data = GetSlotData(slot);
  if (!data || pos < 0 || len < 0 || len > m_nSlotSize - pos) return 0;
  if (len > 0) std::memcpy(dst, data + pos, static_cast<size_t>(len));
  return 1;
}

void CBlockPool::SetSlotIdentifier(int, const unsigned char*) {}

int CBlockPool::TakeSlotForBlock(int x, int y, int level, int state, const BIGBOX& box, int mapIndex,
                                 const unsigned char* side, int sideLength, const unsigned char* identifier,
                                 bool attach) {
  return TakeSlot(x, y, level, state, box, mapIndex, side, sideLength, identifier, attach, false);
}

int CBlockPool::TakeLockedSlotForBlock(int x, int y, int level, int state, const BIGBOX& box, int mapIndex,
                                       const unsigned char* side, int sideLength, bool attach) {
  return TakeSlot(x, y, level, state, box, mapIndex, side, sideLength, nullptr, attach, true);
}

int CBlockPool::TakeSlot(int x, int y, int level, int state, const BIGBOX& box, int mapIndex,
                         const unsigned char* side, int sideLength, const unsigned char* identifier, bool attach,
                         bool keepLocked) {
  if (!m_pClusters || level < 0 || level >= m_nLevels || sideLength < 0 || sideLength > m_nSlotSize ||
      (sideLength > 0 && !side) || m_nSlots <= 0)
    return -1;
  // One hold of the list lock and one of the slot's lock: the slot is
  // emptied, filled and inserted under the same hold.
  ListGuard g(this);
  bool empty = false;
  const int slot = PickFreeSlot(&empty);
  Lock(slot);
  if (!empty) ClearSlot(slot);
  tPoolItem& it = m_pItems[slot];
  it.nX.store(x, kRelaxed);
  it.nY.store(y, kRelaxed);
  it.nLevel.store(level, kRelaxed);
  if (StoreSlotData(slot, 0, side, sideLength) == 0) {
    UnLock(slot);
    ReturnFreeSlot(slot);
    return -1;
  }
  tPoolClusterEx& c = m_pClusters[slot];
  c.Box = box;
  c.nUsed.store(sideLength, kRelaxed);
  c.nMapIndex.store(mapIndex, kRelaxed);
  SetSlotIdentifier(slot, identifier);
  it.nState.store(state, kRelaxed);
  InsertSlot(slot);
  // As Attach would: the slot, just put at the most recent end, is used now.
  if (attach) it.nLastUse.store(m_nCurrentFrame.load(kRelaxed), kRelaxed);
  if (!keepLocked) UnLock(slot);
  return slot;
}

int CBlockPool::AppendSubBlock(int slot, int x, int y, int level, int sub, const unsigned char* data, int size) {
  if (!IsValidSlot(slot)) return 0;
  SlotGuard sg(this, slot);
  return AppendSubBlockLocked(slot, x, y, level, sub, data, size);
}

int CBlockPool::AppendSubBlockLocked(int slot, int x, int y, int level, int sub, const unsigned char* data,
                                     int size) {
  if (!IsValidSlot(slot) || !m_pClusters || sub < 0 || sub >= POOL_SUB_BLOCKS || size < 0 || (size > 0 && !data))
    return 0;
  if (!HoldsBlock(slot, x, y, level) || m_pItems[slot].nState.load(kRelaxed) == POOL_STATE_NONE) return 0;
  tPoolClusterEx& c = m_pClusters[slot];
  if (c.nOffset[sub].load(kRelaxed) >= 0) return 0;
  const int used = c.nUsed.load(kRelaxed);
  if (used < 0 || size > m_nSlotSize - used) return 0;
  if (!StoreSlotData(slot, used, data, size)) return 0;
  c.nUsed.store(used + size, kRelaxed);
  StoreSubBlockLocked(slot, sub, used, size);
  return 1;
}

int CBlockPool::CopySubBlock(int slot, int x, int y, int level, int sub, unsigned char* out, int capacity,
                             int* size) {
  if (size) *size = 0;
  if (!IsValidSlot(slot) || !m_pClusters || sub < 0 || sub >= POOL_SUB_BLOCKS) return 0;
  SlotGuard sg(this, slot);
  if (!HoldsBlock(slot, x, y, level)) return 0;
  const tPoolClusterEx& c = m_pClusters[slot];
  const int offset = c.nOffset[sub].load(kRelaxed);
  const int n = c.nSize[sub].load(kRelaxed);
  if (offset < 0 || n < 0 || n > capacity || (n > 0 && !out)) return 0;
  if (!LoadSlotData(slot, offset, out, n)) return 0;
  if (size) *size = n;
  return 1;
}

int CBlockPool::CopyBlockHead(int slot, int x, int y, int level, BIGBOX* box, unsigned char* side, int capacity,
                              int* sideLength) {
  if (sideLength) *sideLength = 0;
  if (!IsValidSlot(slot) || !m_pClusters) return 0;
  SlotGuard sg(this, slot);
  if (!HoldsBlock(slot, x, y, level) || m_pItems[slot].nState.load(kRelaxed) == POOL_STATE_NONE) return 0;
  const tPoolClusterEx& c = m_pClusters[slot];
  const int n = c.Box.nSideLength;
  if (n < 0 || n > m_nSlotSize || n > c.nUsed.load(kRelaxed)) return 0;
  if (box) *box = c.Box;
  if (side) {
    if (n > capacity || !LoadSlotData(slot, 0, side, n)) return 0;
  }
  if (sideLength) *sideLength = n;
  return 1;
}

// The lookup takes no lock, so the slot it finds may change hands before it
// is locked:
//  1. the renderer looks the sub-block up and finds slot s;
//  2. a read thread takes s for another block (GetPoolFreeIndex empties it
//     under its lock, TakeSlotForBlock gives it new coordinates);
//  3. the renderer locks s and finds other coordinates or no sub-block.
// So the slot is confirmed under its lock, and looked up again when it no
// longer holds the sub-block (the block may be in another slot by now).
int CBlockPool::LockBox(int x, int y, int level, int sub, int arg, int* offset, int* size) {
  if (sub < 0 || sub >= POOL_SUB_BLOCKS || !m_pClusters) return -1;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int slot = GetBlockIndexBox(x, y, level, sub, arg);
    if (slot < 0) return -1;
    Lock(slot);
    const tPoolClusterEx& c = m_pClusters[slot];
    const int o = c.nOffset[sub].load(kRelaxed);
    const int n = c.nSize[sub].load(kRelaxed);
    if (HoldsBlock(slot, x, y, level) && o >= 0 && n >= 0) {
      if (offset) *offset = o;
      if (size) *size = n;
      return slot;
    }
    UnLock(slot);  // step 2 happened: look again
  }
  return -1;
}

int CBlockPool::MarkSubBlockNotExist(int slot, int sub) {
  if (!IsValidSlot(slot) || !m_pClusters || sub < 0 || sub >= POOL_SUB_BLOCKS) return 0;
  SlotGuard sg(this, slot);
  if (m_pClusters[slot].nOffset[sub].load(kRelaxed) >= 0) return 0;
  StoreSubBlockLocked(slot, sub, POOL_OFFSET_NOT_EXIST, -1);
  return 1;
}

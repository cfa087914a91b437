/*
 * Stores block requests in a direct-mapped slot table and hands them out again by score. The Add
 * calls end in AddRequestLocked, which fills a slot and sets its bit in m_Requested.
 * GetMaxImportant walks those bits and returns a slot index; TakeRequest or GetMaxPriorityBoxes
 * then reads that slot under a new hold of the lock, so the slot can change in between.
 * CheckRequestsForAllLevels copies the current requests and feeds coarser blocks back through
 * AddMask. Until Init has set the levels, SlotOf answers -1 and nothing is stored.
 */
#include "engine/streaming/request/RequestList.h"

#include <algorithm>
#include <bit>

#include "engine/streaming/diskcache/CacheDisk.h"
#include "engine/streaming/manager/BlockManagerLink.h"
#include "engine/streaming/pool/BlockPool.h"

namespace {
constexpr int kSlotsPerLevel = 64;
constexpr int kMaxLevels = 32;
constexpr long long kRootScore = 100000;
}  // namespace

CRequestList::CRequestList() = default;

CRequestList::~CRequestList() {
  Destroy();
  m_pManager = nullptr;
}

// Slot and bit change together, because the walks find requests by the bit alone. Slot 70, for
// example, is bit 6 of word 1. The caller has checked the range.
void CRequestList::FreeSlot(int slot) {
  m_Slots[static_cast<size_t>(slot)] = tRequestSlot();
  m_Requested[static_cast<size_t>(slot / kSlotsPerLevel)] &= ~(uint64_t{1} << (slot % kSlotsPerLevel));
}

template <class Visit>
void CRequestList::ForEachRequested(Visit visit) const {
  for (size_t level = 0; level < m_Requested.size(); ++level) {
    // Each round drops the lowest set bit, so slots come in rising order: binary 1010 visits slot
    // 1, then slot 3 of the level.
    for (uint64_t bits = m_Requested[level]; bits != 0; bits &= bits - 1) {
      const int slot = static_cast<int>(level) * kSlotsPerLevel + std::countr_zero(bits);
      visit(slot, m_Slots[static_cast<size_t>(slot)]);
    }
  }
}

void CRequestList::Init(int levels, unsigned int value, IBlockManagerLink* manager) {
  std::lock_guard<std::mutex> lock(m_Lock);
  // Emptying the vector first makes the resize build each slot from its defaults instead of
  // keeping requests from an earlier Init.
  m_Slots.clear();
  m_nLevels = levels >= 0 && levels <= kMaxLevels ? levels : 0;
  m_nSlots = m_nLevels * kSlotsPerLevel;
  m_Slots.resize(static_cast<size_t>(m_nSlots));
  m_Requested.assign(static_cast<size_t>(m_nLevels), 0);
  m_nRequestCount = 0;
  m_nValue = value;
  m_pManager = manager;
}

void CRequestList::Destroy() {
  std::lock_guard<std::mutex> lock(m_Lock);
  m_Slots.clear();
  m_Slots.shrink_to_fit();
  m_Requested.clear();
  // With both counts at 0, the range checks and SlotOf turn later calls away before they index the
  // emptied vectors.
  m_nSlots = 0;
  m_nLevels = 0;
}

// Masking keeps negative coordinates in range too (x = -1 gives 7). Block (10, 3) at level 2 lands
// in 2 + 24 + 128 = slot 154.
int CRequestList::SlotOf(int x, int y, int level) const {
  if (level < 0 || level >= m_nLevels) return -1;
  return (x & 7) + ((y & 7) << 3) + level * kSlotsPerLevel;
}

int CRequestList::AddRequest(int x, int y, int level, int sub, unsigned int mask, AddKind kind, int frame,
                            int importance) {
  std::lock_guard<std::mutex> lock(m_Lock);
  return AddRequestLocked(x, y, level, sub, mask, kind, frame, importance);
}

void CRequestList::AddBoxesList(const tBoxesRequest* requests, int count) {
  if (count <= 0) return;
  // The mutex is not recursive, so the loop must call AddRequestLocked; AddBoxes would lock it a
  // second time.
  std::lock_guard<std::mutex> lock(m_Lock);
  for (int i = 0; i < count; ++i) {
    const tBoxesRequest& r = requests[i];
    AddRequestLocked(r.x, r.y, r.level, 0, r.mask, AddKind::kBoxes, r.frame, r.importance);
  }
}

int CRequestList::AddRequestLocked(int x, int y, int level, int sub, unsigned int mask, AddKind kind, int frame,
                                   int importance) {
  // sub indexes nStamps, so it is checked before anything is written. An empty mask is refused for
  // kBoxes only; kMask accepts it and still marks the block as requested.
  if (kind == AddKind::kBox && (sub < 0 || sub >= 16)) return -1;
  if (kind == AddKind::kBoxes && (mask & 0xFFFFu) == 0) return -1;
  const int slot = SlotOf(x, y, level);
  if (slot < 0) return -1;
  tRequestSlot& s = m_Slots[static_cast<size_t>(slot)];
  if (s.nX != x || s.nY != y || s.nLevel != level) {
    // Another block takes the slot over; the stamps and the importance
    // already there stay and are combined with the new ones.
    s.nX = x;
    s.nY = y;
    s.nLevel = level;
  }
  s.nFree = 0;
  m_Requested[static_cast<size_t>(level)] |= uint64_t{1} << (slot % kSlotsPerLevel);
  // Frame and importance only rise here, so a late call with an older frame cannot make the
  // request look older.
  if (s.nFrame < frame) s.nFrame = frame;
  if (s.nImportance < importance) s.nImportance = importance;
  if (kind == AddKind::kBox) {
    if (s.nStamps[sub] < frame) s.nStamps[sub] = frame;
  } else if (kind == AddKind::kBoxes) {
    for (int b = 0; b < 16; ++b)
      if ((mask & (1u << b)) && s.nStamps[b] < frame) s.nStamps[b] = frame;
  } else {
    // Unlike kBoxes, this overwrites and can lower a stamp: a stamp of 50 asked again with frame
    // 40 becomes 40, where kBoxes would leave 50.
    for (int b = 0; b < 16; ++b)
      if (mask & (1u << b)) s.nStamps[b] = frame;
  }
  return slot;
}

int CRequestList::AddBox(int x, int y, int level, int sub, int frame, int importance) {
  return AddRequest(x, y, level, sub, 0, AddKind::kBox, frame, importance);
}

int CRequestList::AddBoxes(int x, int y, int level, unsigned int mask, int frame, int importance) {
  return AddRequest(x, y, level, 0, mask, AddKind::kBoxes, frame, importance);
}

int CRequestList::AddMask(int x, int y, int level, unsigned int mask, int frame, int importance) {
  return AddRequest(x, y, level, 0, mask, AddKind::kMask, frame, importance);
}

int CRequestList::GetMaxImportant(int frameBound, CacheDisk* diskCache) {
  struct Candidate {
    int x, y, level;
  };
  // The candidates are kept only for a disk cache, which is asked without
  // the list's lock; the choice itself is made from the words copied under
  // the lock, so it is the same either way.
  std::vector<Candidate> candidates;
  // L is the open database's depth, read through the process's manager link,
  // so that a list without a manager of its own (the decoded-block cache's) scores alike.
  IBlockManagerLink* open = GetBlockManagerLink();
  const long long levels = open ? open->GetLevelCount() : 0;
  int best = -1;
  long long bestScore = 0;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    ForEachRequested([&](int i, const tRequestSlot& s) {
      if (s.nFree != 0 || s.nFrame < frameBound) return;
      if (diskCache != nullptr) candidates.push_back({s.nX, s.nY, s.nLevel});
      // With 10 levels, a level 3 block of importance 2 scores 10 + 10 - 12 = 8; at level 4 with
      // importance -1 it scores -11 and cannot be chosen. The 64-bit factors keep a large
      // importance from overflowing.
      const long long score = s.nLevel == 0 ? kRootScore : levels + 5LL * s.nImportance - 4LL * s.nLevel;
      // The strict comparison lets the lowest slot win a tie.
      if (score > bestScore) {
        bestScore = score;
        best = i;
      }
    });
  }
  // What the disk holds goes to the memory pool before anything is fetched.
  for (const Candidate& c : candidates) diskCache->ReadFromDiskCache(c.x, c.y, c.level, 0xFFFF, 0);
  // The lock is no longer held, so the slot may have been freed or taken over by now; TakeRequest
  // checks nFree again and reports the block it really finds.
  return best;
}

unsigned int CRequestList::GetMaxPriorityBoxes(int slot, int frameBound) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (slot < 0 || slot >= m_nSlots) return 0;
  // A slot freed since it was chosen (another thread served it) holds no
  // request: it answers no sub-block and stays as free slots are.
  tRequestSlot& s = m_Slots[static_cast<size_t>(slot)];
  if (s.nFree != 0) return 0;
  return TakePriorityBoxes(s, frameBound);
}

// Taking does not free the slot; that is left to Remove. With boxes set, the returned stamps are
// used up and nFrame drops to 1, so a choice with a bound above 1 passes over the slot until it is
// asked for again.
int CRequestList::TakeRequest(int slot, int frameBound, bool boxes, tTakenRequest* out) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (slot < 0 || slot >= m_nSlots) return 0;
  tRequestSlot& s = m_Slots[static_cast<size_t>(slot)];
  if (s.nFree != 0) return 0;
  out->x = s.nX;
  out->y = s.nY;
  out->level = s.nLevel;
  out->importance = s.nImportance;
  out->boxes = boxes ? TakePriorityBoxes(s, frameBound) : 0xFFFFFFFFu;
  return 1;
}

unsigned int CRequestList::TakePriorityBoxes(tRequestSlot& s, int frameBound) {
  unsigned int mask = 0;
  // Widened before the subtraction so that the smallest int cannot overflow. For frameBound 100,
  // stamps of 99 and later are returned and cleared, while 98 stays. At a bound of 1 or less,
  // unasked sub-blocks (stamp 0) count as well.
  const long long bound = static_cast<long long>(frameBound) - 1;
  for (int b = 0; b < 16; ++b) {
    if (s.nStamps[b] >= bound) {
      mask |= 1u << b;
      s.nStamps[b] = 0;
    }
  }
  s.nFrame = 1;
  return mask;
}

void CRequestList::Remove(int slot) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (slot < 0 || slot >= m_nSlots) return;
  FreeSlot(slot);
}

void CRequestList::RemoveList() {
  std::lock_guard<std::mutex> lock(m_Lock);
  // Slots and bits are reset under one hold, so no walk can meet a set bit over a free slot.
  for (tRequestSlot& s : m_Slots) s = tRequestSlot();
  std::fill(m_Requested.begin(), m_Requested.end(), 0);
  m_nRequestCount = 0;
}

int CRequestList::IsMaskInList(int x, int y, int level, int /*flag*/) {
  // A block lies only in its own slot, and only its own level's slots
  // can hold it.
  std::lock_guard<std::mutex> lock(m_Lock);
  const int slot = SlotOf(x, y, level);
  if (slot < 0) return -1;
  const tRequestSlot& s = m_Slots[static_cast<size_t>(slot)];
  return s.nFree == 0 && s.nX == x && s.nY == y && s.nLevel == level ? slot : -1;
}

int CRequestList::GetSlot(int slot, tRequestSlot* out) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (slot < 0 || slot >= m_nSlots) return 0;
  // Free slots are copied too; the result 1 tells only that the index is in range, so callers look
  // at nFree.
  if (out) *out = m_Slots[static_cast<size_t>(slot)];
  return 1;
}

int CRequestList::GetRequest(int slot, int* x, int* y, int* level, int* importance) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (slot < 0 || slot >= m_nSlots) return 0;
  const tRequestSlot& s = m_Slots[static_cast<size_t>(slot)];
  if (s.nFree != 0) return 0;
  if (x) *x = s.nX;
  if (y) *y = s.nY;
  if (level) *level = s.nLevel;
  if (importance) *importance = s.nImportance;
  return 1;
}

int CRequestList::GetRequestCount() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_nRequestCount;
}

int CRequestList::CheckRequestsForAllLevels() {
  IBlockManagerLink* manager = m_pManager;
  if (!manager) return 1;
  const int minFrame = manager->GetMinimumFrame();
  const bool masks = manager->GetUseSubBlockMasks() != 0;
  CBlockPool* pool = manager->GetMapPool(0);

  struct Request {
    int x, y, level, importance;
    unsigned int bits;
  };
  // The requests are copied because AddMask takes the same lock further down, and so that the
  // manager and the pool are asked without holding it.
  std::vector<Request> requests;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    ForEachRequested([&](int, const tRequestSlot& s) {
      if (s.nFree != 0 || s.nFrame < minFrame) return;
      unsigned int bits = 0xFFFF;
      if (masks) {
        // A request with no stamp from minFrame on ends up with no bits and is then neither walked
        // nor added.
        bits = 0;
        for (int b = 0; b < 16; ++b)
          if (s.nStamps[b] >= minFrame) bits |= 1u << b;
      }
      requests.push_back({s.nX, s.nY, s.nLevel, s.nImportance, bits});
    });
  }

  for (Request r : requests) {
    const int startLevel = r.level;
    while (r.level > 0 && r.bits != 0 && !manager->IsNotExist(r.x, r.y, r.level)) {
      unsigned int fatherBits = 0;
      for (int s = 0; s < 16; ++s) {
        if (!(r.bits & (1u << s))) continue;
        // Each father sub-block covers two by two sub-blocks of its child. For child x = 5, y = 4
        // and s = 6 (column 2, row 1), column is 2 + 1 = 3 and row is 0 + 0, so fatherSub is 3.
        const int column = 2 * (r.x & 1) + ((s & 3) >> 1);
        const int row = 2 * (r.y & 1) + ((s >> 2) >> 1);
        const int fatherSub = column + 4 * row;
        // Without a pool, each father sub-block counts as missing.
        if (!pool || pool->GetBlockIndexBox(r.x >> 1, r.y >> 1, r.level - 1, fatherSub, 0) < 0)
          fatherBits |= 1u << fatherSub;
      }
      // A complete father ends the walk: the request goes to the coarsest
      // block that still misses sub-blocks. Moving on to it with no bits would
      // drop the missing sub-blocks found below it, and nothing would be asked.
      if (fatherBits == 0) break;
      // Without sub-block masks blocks are asked for whole, so one missing sub-block requests all
      // 16.
      if (!masks) fatherBits = 0xFFFF;
      r.x >>= 1;
      r.y >>= 1;
      r.level -= 1;
      r.bits = fatherBits;
    }
    // A request that did not climb is already in the list. The father is stamped with minFrame,
    // the oldest frame this pass still counts as current.
    if (r.level < startLevel && r.bits != 0) AddMask(r.x, r.y, r.level, r.bits, minFrame, r.importance);
  }
  return 1;
}

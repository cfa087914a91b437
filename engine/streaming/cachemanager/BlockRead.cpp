// Block links, read threads and copying: where a block's data lies, the read
// threads that fetch blocks through the map's unit reader, the copy of a
// read block into the pool and the disk cache, and the synchronous fetch.
// Internal levels (0 the root) unless said otherwise.
#include <algorithm>
#include <thread>
#include <vector>

#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/timings/StreamingTimings.h"
#include "engine/streaming/mpt/BlockAddData.h"
#include "engine/streaming/pool/BlockAt.h"
#include "engine/streaming/units/IUnitData.h"
#include "wximpl/sync/Events.h"
#include "wximpl/sync/Threads.h"

namespace {

bool IsLink(const tSon& son) { return son.nPos != 0 && son.nPos != SON_POS_NONE; }

// The neighbours of a level-0 block, in side-link order.
const int kSideDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
const int kSideDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int kSideDiagonal = 7;  // (x + 1, y + 1)
constexpr int kSideRight = 4;     // (x + 1, y)
constexpr int kSideDown = 6;      // (x, y + 1)

}  // namespace

// ---------------------------------------------------------------------------
// Links

tSon CBlockCacheManager::SideLink(int slot, int x, int y, int side) {
  CBlockPool* pool = GetPool();
  if (pool == nullptr) return NoSon();
  std::vector<unsigned char> bytes(size_t(std::max(pool->GetSlotSize(), 1)));
  BIGBOX box;
  int sideLength = 0;
  if (pool->CopyBlockHead(slot, x, y, 0, &box, bytes.data(), static_cast<int>(bytes.size()), &sideLength) == 0)
    return NoSon();
  box.nSideLength = sideLength;
  const unsigned char* link = CBlockAddData::GetSideBlock(side, &box, bytes.data());
  if (link == nullptr) return NoSon();
  tSon son;
  ReadSon(link, &son);
  return son;
}

tSon CBlockCacheManager::FindBlockOnSides(int* x, int* y, int* level, int mapIndex, int) {
  CBlockPool* pool = GetPool();
  if (pool == nullptr) return NoSon();
  const int bx = *x, by = *y;

  // 1. A neighbour in the pool knows the block from its side links.
  for (int i = 0; i < 8; ++i) {
    const int nx = bx + kSideDx[i], ny = by + kSideDy[i];
    if (nx < 0 || ny < 0) continue;
    const int s = pool->GetBlockIndex(nx, ny, 0, 0);
    if (s < 0) continue;
    return SideLink(s, nx, ny, 7 - i);
  }

  // 2. Otherwise the map's entry block is block (0, 0).
  tMapListEntry* e = Entry(mapIndex);
  if (e == nullptr) e = Entry(0);
  if (e == nullptr) return NoSon();
  const tSon entry = {e->nEntryBlockOffset, e->nEntryBlockSize, e->nMapId};
  if (entry.nPos == SON_POS_NONE) return NoSon();
  // 3. Block (0, 0) has to come first.
  if (pool->GetBlockIndex(0, 0, 0, 0) < 0) {
    *x = 0;
    *y = 0;
    *level = 0;
    return entry;
  }
  // 4. Walk from (0, 0) along side links; a block on the way that is not in
  // the pool is read first.
  int cx = 0, cy = 0;
  tSon link = entry;
  while (cx != bx || cy != by) {
    int side, nx = cx, ny = cy;
    if (cx < bx && cy < by) {
      side = kSideDiagonal, ++nx, ++ny;
    } else if (cx < bx) {
      side = kSideRight, ++nx;
    } else if (cy < by) {
      side = kSideDown, ++ny;
    } else {
      return NoSon();  // the target lies before (0, 0)
    }
    const int s = pool->GetBlockIndex(cx, cy, 0, 0);
    if (s < 0) return NoSon();
    link = SideLink(s, cx, cy, side);
    if (link.nPos == SON_POS_NONE) return NoSon();
    if (nx == bx && ny == by) return link;
    if (pool->GetBlockIndex(nx, ny, 0, 0) < 0) {
      *x = nx;
      *y = ny;
      *level = 0;
      return link;
    }
    cx = nx;
    cy = ny;
  }
  return link;
}

int CBlockCacheManager::FindLink(int* x, int* y, int* level, unsigned int mask, int depth, tSon* son) {
  return FindLinkWith(x, y, level, mask, depth, son, -1);
}

int CBlockCacheManager::FindLinkWith(int* x, int* y, int* level, unsigned int, int, tSon* son, int heldThread) {
  *son = NoSon();
  CBlockPool* pool = GetPool();
  const int levels = m_nLevels.load();
  if (pool == nullptr || *level < 0 || *level >= levels || *x < 0 || *y < 0) return -1;

  if (*level == 0) {
    const int root = pool->GetBlockIndex(0, 0, 0, 0);
    int mapIndex = root >= 0 ? pool->Cluster(root).nMapIndex.load() : 0;
    if (mapIndex < 0) mapIndex = 0;
    *son = FindBlockOnSides(x, y, level, mapIndex, 0);
    return son->nPos == SON_POS_NONE ? -1 : 0;
  }

  const int fx = *x >> 1, fy = *y >> 1, fl = *level - 1;
  const int father = pool->GetBlockIndex(fx, fy, fl, 0);
  BIGBOX box;
  int sideLength = 0;
  if (father < 0 || pool->CopyBlockHead(father, fx, fy, fl, &box, nullptr, 0, &sideLength) == 0) {
    if (!IsNotExist(fx, fy, fl)) m_Requests.AddMask(fx, fy, fl, 0xFFFF, m_nRequestFrame.load(), fl);
    return 0;
  }
  tSon link = box.Sons[SonQuarter(*x, *y)];
  if (link.nPos == SON_POS_NONE) return -1;

  const int fatherIndex = pool->Cluster(father).nMapIndex.load();
  const int fatherId = fatherIndex >= 0 ? GetIdFromMapListIndex(fatherIndex) : -1;
  if (fatherId == -1) return -1;
  if (link.nMapId == 0 || link.nMapId == fatherId) {
    link.nMapId = fatherId;
  } else if (GetMapListIndexFromId(link.nMapId, 0) < 0) {
    // A map not open yet: open it now, on a free thread's connection (the
    // caller's own when it holds one: waiting for another would wait for
    // itself).
    const int t = heldThread >= 0 ? heldThread : GetFreeThread();
    if (t < 0) return -1;
    const int index = m_pMapData->GetNewMapListIndexFromId(link.nMapId, t, fatherIndex);
    if (heldThread < 0) ReleaseThread(t);
    if (index < 0) return -1;
    if (tMapListEntry* e = Entry(index)) {
      e->pPool = GetPool();
      e->nPoolNumber = 0;
    }
  }
  *son = link;
  return 0;
}

// ---------------------------------------------------------------------------
// Read threads

unsigned CBlockCacheManager::ReadBlockThreadFunc(void* parameter) {
  auto* start = static_cast<tThreadStart*>(parameter);
  CBlockCacheManager* self = start->manager;
  const int index = start->index;
  delete start;
  while (self->m_nStop.load() == 0 && !IsThreadStopRequested()) self->ReadBlockThread(index);
  self->m_pEnded[size_t(index)].store(1);
  return 0;
}

int CBlockCacheManager::ReadBlockThread(int thread) {
  tReadThreadData& r = m_pThreads[size_t(thread)];
  const bool network = m_nNetwork.load() != 0;
  const int connected = network ? ConnectClient(thread) : 1;
  // Signal the thread free, unless a caller holds it or has handed it a
  // block meanwhile (its request event then waits for the loop below). A
  // thread that holds no block has no request pending either: a wake-up
  // left from a reconnect request is dropped.
  if (m_pBusy[size_t(thread)].load() == kThreadStarting) {
    ResetEvent(r.hRequestEvent);
    MarkThreadFree(thread);
  }
  if (m_pBusy[size_t(thread)].load() == kThreadFree) SetEvent(r.hDoneEvent);
  if (!connected) {
    // The outer loop tries again; not at once.
    ThreadSleep(GetStreamingTimings().updateIdleMs.load());
    return 0;
  }
  for (;;) {
    const DWORD w = WaitForSingleObject(r.hRequestEvent, INFINITE);
    if (w != WAIT_OBJECT_0) {
      if (m_nStop.load() == 0 && !IsThreadStopRequested()) m_nError = BCM_ERR_READ;
      break;
    }
    if (m_nStop.load() != 0) break;
    if (network && m_pNet && m_pNet->IsConnected(thread) == 0) {
      // The connection went: the block handed over is given up, and the
      // thread reconnects.
      UnFetch(thread);
      m_pBusy[size_t(thread)] = kThreadStarting;
      break;
    }
    // The thread gives way once before each block, as an update step does,
    // except while a new position is filled synchronously.
    if (m_nCurMode.load() != kModeFill) std::this_thread::yield();
    // A failed read leaves the loop without signalling; the outer loop
    // signals the thread free again.
    if (ReadCurrentBlock(thread) == 0) {
      m_pBusy[size_t(thread)] = kThreadStarting;
      break;
    }
    MarkThreadFree(thread);
    SetEvent(r.hDoneEvent);
    if (m_nStop.load() != 0) break;
  }
  return 0;
}

int CBlockCacheManager::ReadCurrentBlock(int thread) {
  tReadThreadData& r = m_pThreads[size_t(thread)];
  if (r.nMask == 0xFFFFFFFFu) r.nPacked = 0;
  const int mapIndex = GetMapListIndexFromId(r.Son.nMapId, 0);
  tMapListEntry* e = mapIndex >= 0 ? Entry(mapIndex) : nullptr;
  if (e == nullptr || e->pUnitIO == nullptr) {
    UnFetch(thread);
    m_nError = BCM_ERR_READ;
    return 0;
  }
  IUnitIO* unit = e->pUnitIO;
  const int rc = unit->GetBlockIO(thread, mapIndex);
  if (rc == 0) {
    if (unit->PrepareStreamIO(thread, mapIndex) == 0) return CopyDataToPool(thread, mapIndex);
    SignAsNotExist(r.nX, r.nY, r.nLevel);
    UnFetch(thread);
    m_nError = BCM_ERR_READ;
    return 0;
  }
  UnFetch(thread);
  if (m_nNetwork.load() && m_pNet) m_pNet->SetLastError(rc);
  m_nError = (rc == BCM_ERR_READ || rc == BCM_ERR_UNIT_READ) ? rc : BCM_ERR_READ;
  return 0;
}

void CBlockCacheManager::MarkNotExisting(int x, int y, int level, unsigned int subs, const BIGBOX& box, int mapIndex,
                                         const unsigned char* side, int sideLength, CBlockPool* pool) {
  if (subs == 0) return;
  int slot = pool->GetBlockIndex(x, y, level, 0);
  // A block none of whose sub-blocks could be stored still gets a slot, so
  // that the marks have a home and the block is not asked for again.
  if (slot < 0) slot = pool->TakeSlotForBlock(x, y, level, POOL_STATE_BLOCK, box, mapIndex, side, sideLength);
  if (slot < 0) return;
  for (int s = 0; s < POOL_SUB_BLOCKS; ++s)
    if ((subs >> s) & 1u) pool->MarkSubBlockNotExist(slot, s);
}

struct tBufferedBlock {
  unsigned char* data = nullptr;        // the thread's buffer
  bool packed = false;                  // only sub-blocks were read; the side data start the buffer
  bool inTurn = false;                  // sub-blocks follow one another rather than lie at their offsets
  int64_t sideBase = 0;                 // where the side data start
  const unsigned char* side = nullptr;  // the side data
  int sideLength = 0;
  int64_t readPos = 0;                  // the next sub-block taken in turn
  int64_t limit = 0;                    // the end of the block's bytes
};

namespace {

// The record is checked against the buffer before anything is taken from
// it: its side data and (unless only sub-blocks were read) its length lie
// within the bytes read, and the side data fit a pool slot.
bool RecordFitsBuffer(const BIGBOX& box, const tBufferedBlock& b, int64_t capacity, int slotSize) {
  return b.sideBase >= 0 && box.nSideLength >= 0 && box.nLength >= box.nSideLength &&
         (box.nCount == 0 || box.nCount == BLOCK_SUB_COUNT) && b.sideBase + box.nSideLength <= capacity &&
         (b.packed || b.sideBase + int64_t(box.nLength) <= capacity) && box.nSideLength <= slotSize;
}

// A sub-block of a known, positive size that fits a slot beside the side
// data and lies between the side data and the end of the block's bytes.
bool SubBlockFits(bool known, int size, int64_t from, const tBufferedBlock& b, int slotSize) {
  return known && size > 0 && int64_t(b.sideLength) + size < slotSize && from >= b.sideBase + b.sideLength &&
         from + size <= b.limit;
}

// The pool slot whose lock a copy holds across consecutive sub-blocks that
// go into it. Taking and letting go of a lock each waits for the stores of
// the copy before it; one hold per slot instead of one per sub-block keeps
// those waits off most sub-blocks. At most one slot lock is held, and it
// is let go before anything that takes the pool's list lock or a disk
// cache lock.
class HeldSlot {
 public:
  explicit HeldSlot(CBlockPool* pool) : m_pool(pool) {}
  ~HeldSlot() { Release(); }
  HeldSlot(const HeldSlot&) = delete;
  HeldSlot& operator=(const HeldSlot&) = delete;

  void Hold(int slot) {
    if (slot == m_slot) return;
    Release();
    m_pool->Lock(slot);
    m_slot = slot;
  }
  // Takes over the lock of a slot that the caller has locked.
  void Adopt(int slot) {
    Release();
    m_slot = slot;
  }
  void Release() {
    if (m_slot >= 0) m_pool->UnLock(m_slot);
    m_slot = -1;
  }
  int Slot() const { return m_slot; }

 private:
  CBlockPool* m_pool;
  int m_slot = -1;
};

}  // namespace

int CBlockCacheManager::CopyDataToPool(int thread, int mapIndex) {
  tReadThreadData& r = m_pThreads[size_t(thread)];
  tMapListEntry* e = Entry(mapIndex);
  CBlockPool* pool = (e != nullptr && e->pPool != nullptr) ? e->pPool : GetPool();
  const int x = r.nX, y = r.nY, level = r.nLevel;
  if (pool == nullptr) {
    UnFetch(thread);
    return 1;
  }
  const BIGBOX box = r.Box;
  tBufferedBlock b;
  b.data = r.pData;
  b.packed = r.nPacked == 1;
  b.sideBase = b.packed ? 0 : r.nReadPos;
  const int64_t capacity = r.nDataSize;
  if (!RecordFitsBuffer(box, b, capacity, pool->GetSlotSize())) {
    // A block whose side data or length do not fit the bytes read does not exist.
    SignAsNotExist(x, y, level);
    UnFetch(thread);
    return 1;
  }
  b.side = r.pData + b.sideBase;
  b.sideLength = box.nSideLength;
  b.readPos = b.packed ? r.nReadPos : b.sideBase + b.sideLength;
  b.limit = b.packed ? capacity : b.sideBase + box.nLength;
  // A file's whole block lies in the buffer as it lies on disk, so a
  // sub-block is taken from its own offset. A server's reply carries only
  // the sub-blocks the mask selects, one after the other behind the side
  // data, as packed replies do: those are taken in turn.
  b.inTurn = b.packed || m_nNetwork.load() != 0;

  if (box.nCount == 0) {
    pool->TakeSlotForBlock(x, y, level, POOL_STATE_EMPTY_BLOCK, box, mapIndex, b.side, b.sideLength);
  } else {
    const unsigned int notExisting = CopySubBlocks(r, pool, box, mapIndex, b);
    MarkNotExisting(x, y, level, notExisting, box, mapIndex, b.side, b.sideLength, pool);
  }
  r.nReadPos = static_cast<int>(std::min<int64_t>(b.readPos, capacity));
  UnFetch(thread);
  return 1;
}

unsigned int CBlockCacheManager::CopySubBlocks(const tReadThreadData& r, CBlockPool* pool, const BIGBOX& box,
                                               int mapIndex, tBufferedBlock& b) {
  const int x = r.nX, y = r.nY, level = r.nLevel;
  const unsigned int mask = r.nMask;
  const int slotSize = pool->GetSlotSize();
  auto* dataUnit = reinterpret_cast<IUnitData*>(GetICMParam(ICMPARAM_DATA_UNIT, 0));
  const bool diskCache = m_pDiskCacheRaw.load(std::memory_order_acquire) != nullptr;
  unsigned int notExisting = 0;
  HeldSlot held(pool);
  // What the pool holds of the block, from one walk of its chain, and what
  // this copy adds to it.
  unsigned int present = 0;
  pool->GetBlockMasks(x, y, level, &present, nullptr, 0);
  // The slot this copy took last: it went to the head of the chain, so it
  // is the first of the block's slots that a walk for room would try. While
  // its lock is held, its used length is this copy's own, and where there is
  // room in it, no walk is needed.
  int taken = -1;
  int sizes[BLOCK_SUB_COUNT], offsets[BLOCK_SUB_COUNT];
  const unsigned int knownSizes = CBlockAddData::GetSubBlockSizes(&box, b.side, sizes, offsets);
  for (int s = 0; s < box.nCount; ++s) {
    if (mask != 0 && mask != 0xFFFFFFFFu && ((mask >> s) & 1u) == 0) continue;
    const int size = sizes[s], offset = offsets[s];
    const bool known = ((knownSizes >> s) & 1u) != 0;
    const int64_t from = b.inTurn ? b.readPos : b.sideBase + offset;
    int slot = -1;
    if (((present >> s) & 1u) != 0) {  // already in the pool
      b.readPos += std::max(size, 0);
      continue;
    }
    if (taken >= 0 && held.Slot() == taken &&
        size < slotSize - pool->Cluster(taken).nUsed.load(std::memory_order_relaxed)) {
      slot = taken;
    } else if (pool->FindSubBlockOrPlace(x, y, level, s, size, &slot, 0) >= 0) {  // stored meanwhile
      b.readPos += std::max(size, 0);
      continue;
    }
    if (!SubBlockFits(known, size, from, b, slotSize)) {
      notExisting |= 1u << s;
      if (size > 0) b.readPos += size;
      continue;
    }
    if (slot < 0) {
      held.Release();
      // A slot that takes a sub-block is used now: the pool marks it so in
      // the same hold of its list lock, and hands it over locked.
      const bool attach = mask != 0xFFFFFFFFu;
      slot = pool->TakeLockedSlotForBlock(x, y, level, POOL_STATE_BLOCK, box, mapIndex, b.side, b.sideLength, attach);
      if (slot < 0) {
        b.readPos += size;
        continue;
      }
      held.Adopt(slot);
      taken = slot;
      if (mask == 0xFFFFFFFFu) break;
    }
    unsigned char* bytes = b.data + from;
    if (dataUnit != nullptr) dataUnit->SetParam(UNITDATA_PARAM_WALK_HEIGHTS, reinterpret_cast<int*>(bytes));
    if (!pool->UsedThisFrame(slot)) {
      held.Release();
      pool->Attach(slot);
    }
    held.Hold(slot);
    const int stored = pool->AppendSubBlockLocked(slot, x, y, level, s, bytes, size);
    if (stored != 0) present |= 1u << s;
    if (stored != 0 && diskCache) {
      held.Release();
      WithDiskCache([&](CacheDisk& cache) {
        cache.WriteSubBlock(x, y, level, box, b.side, b.sideLength, s, bytes, size, mapIndex);
      });
    }
    b.readPos += size;
  }
  return notExisting;
}

// ---------------------------------------------------------------------------
// Synchronous fetch

unsigned char* CBlockCacheManager::GetBlockForce(int x, int y, int level, int, int* len, int* slot) {
  CBlockPool* pool = GetPool();
  const int levels = m_nLevels.load();
  const tBlockAt at = BlockAt(x, y, level, levels);
  if (pool == nullptr || !at.valid) return nullptr;
  const int bx = at.x, by = at.y, lv = at.level, sub = at.sub;
  if (IsNotExistBox(bx, by, lv, sub)) return nullptr;
  if (pool->GetBlockIndexBox(bx, by, lv, sub, 0) >= 0) return GetBlock(x, y, level, 0, len, slot);

  // No free thread: nothing is read. A thread whose connection is down is
  // woken by GetFreeThread to reconnect itself; connecting it from this
  // thread as well would race its own reconnect on the same connection.
  const int t = GetFreeThread();
  if (t < 0) return nullptr;
  tReadThreadData& r = m_pThreads[size_t(t)];
  ResetEvent(r.hDoneEvent);
  ResetEvent(r.hRequestEvent);

  // Each round reads one block on the way to the wanted one: the top-level
  // blocks from (0, 0) along side links (one per step), then one per level
  // down. The bound only ends a walk whose reads bring nothing; it counts
  // the top-level steps, or a far block of a wide top level is never reached.
  const int top = lv < 31 ? std::max(bx >> lv, by >> lv) : 0;
  for (int round = 0; round <= levels + 1 + top && m_nStop.load() == 0; ++round) {
    if (IsNotExistBox(bx, by, lv, sub) || pool->GetBlockIndexBox(bx, by, lv, sub, 0) >= 0) break;
    int cx = bx, cy = by, cl = lv;
    tSon son = NoSon();
    bool stop = false;
    for (;;) {
      if (FindLinkWith(&cx, &cy, &cl, 0xFFFF, 7, &son, t) == -1) {
        SignAsNotExist(cx, cy, cl);
        stop = true;
        break;
      }
      if (IsLink(son)) break;  // possibly of another block that has to come first
      if (cl == 0) {
        stop = true;
        break;
      }
      cx >>= 1;
      cy >>= 1;
      --cl;
    }
    if (stop) break;
    // The sub-block of (cx, cy, cl) over the wanted pixel, and its quarter.
    unsigned int mask = 0xFFFF;
    const int up = lv - cl;
    if (up >= 0 && up < 31 && (x >> 8 >> up) == cx && (y >> 8 >> up) == cy) {
      const int px = x >> up, py = y >> up;
      const int csub = SubBlockAt(px, py);
      if (pool->GetBlockIndexBox(cx, cy, cl, csub, 0) >= 0) break;  // nothing more can be read
      mask = QuarterMaskOf(csub);
    }
    WithDiskCache(
        [&](CacheDisk& cache) { mask &= ~static_cast<unsigned int>(cache.ReadFromDiskCache(cx, cy, cl, mask, 0)); });
    if (mask == 0) continue;
    if (PrepareAndReadBlock(t, cx, cy, cl, mask, son) != 1) break;
    ++m_nReadsStarted;
    if (ReadCurrentBlock(t) == 0) break;
  }
  MarkThreadFree(t);
  SetEvent(r.hDoneEvent);
  if (pool->GetBlockIndexBox(bx, by, lv, sub, 0) < 0) return nullptr;
  return GetBlock(x, y, level, 0, len, slot);
}

int CBlockCacheManager::SetPosition(unsigned int x, unsigned int y) {
  if (m_nNetwork.load()) return 1;
  CBlockPool* pool = GetPool();
  const int levels = m_nLevels.load();
  if (pool == nullptr || levels < 1) return 0;
  const int shift = levels - 1 + 8;
  const int bx = shift < 32 ? static_cast<int>(x >> shift) : 0;
  const int by = shift < 32 ? static_cast<int>(y >> shift) : 0;
  int len = 1, slot = -1;
  // The root block is what matters; its first sub-block may well be empty.
  GetBlockForce(bx << 8, by << 8, levels - 1, 0, &len, &slot);
  return pool->GetBlockIndex(bx, by, 0, 0) >= 0 ? 1 : 0;
}

int CBlockCacheManager::ConnectClient(int thread) {
  if (!m_nNetwork.load() || !m_pNet) return 1;
  int error = 0, stop = 0;
  const int rc = m_pNet->ConnectClient(thread, &error, &stop);
  if (rc == 1) return 1;
  if (error != 0) m_nError = error;
  if (stop != 0) m_nStop = 1;
  return 0;
}

int CBlockCacheManager::WaitForAllThreads(int check) {
  if (!m_nNetwork.load()) return 1;
  const int count = m_nRecords;
  if (count <= 0 || count > MAXIMUM_WAIT_OBJECTS) return 0;
  tStreamingTimings& timings = GetStreamingTimings();
  std::vector<HANDLE> done(m_WaitHandles.begin(), m_WaitHandles.begin() + count);
  if (WaitForMultipleObjects(static_cast<DWORD>(count), done.data(), TRUE, timings.allThreadsWaitMs.load()) !=
      WAIT_OBJECT_0) {
    m_nError = BCM_ERR_READ;
    return 0;
  }
  for (HANDLE h : done) SetEvent(h);
  if (check != 0 && m_pNet) {
    DWORD waited = 0;
    const DWORD step = std::max<DWORD>(timings.idlePollMs.load(), 1);
    for (;;) {
      bool ready = true;
      for (int i = 0; i < count && ready; ++i) ready = m_pNet->IsClientReady(i) != 0;
      if (ready) break;
      if (waited >= timings.allThreadsWaitMs.load() || ThreadSleep(step) == WAIT_FAILED) return 0;
      waited += step;
    }
  }
  return 1;
}

// Block fetch scheduling: which block is fetched next and with which
// sub-blocks, the prefetch around the camera, the free read thread and the
// hand-over. Internal levels (0 the root).
#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>

#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/timings/StreamingTimings.h"
#include "engine/streaming/engineiface/IDecodedBlockCache.h"
#include "engine/streaming/pool/BlockAt.h"
#include "wximpl/sync/Events.h"
#include "wximpl/sync/Watch.h"

int CBlockCacheManager::FatherSubBlock(int x, int y, int sub) const {
  const int column = 2 * (x & 1) + ((sub & 3) >> 1);
  const int row = 2 * (y & 1) + ((sub >> 2) >> 1);
  return column + 4 * row;
}

int CBlockCacheManager::Update(unsigned int x, unsigned int y, int mode) {
  // A step of the background streaming gives the processor up once, so that
  // the renderer gets its turn, where the process has a single processor to
  // share. With more, the renderer runs beside this thread, and a yield only
  // puts the one thread that hands out blocks behind every runnable read and
  // server thread (measured: 8 connections on 4 processors lost a third of
  // their speed to it). The synchronous fill of a new position never yields:
  // its caller waits for it to end.
  if (mode != kModeFill && orvsync::ProcessorsForProcess() == 1) std::this_thread::yield();
  RecoverFromReadError(mode);
  CBlockPool* pool = GetPool();
  if (pool == nullptr || m_nError.load() != 0 || m_nStop.load() != 0) return 0;

  const int minFrame = m_nMinFrame.load();
  pool->Update(minFrame);
  WithDiskCache([&](CacheDisk& cache) { cache.Update(minFrame); });
  m_nCurX = x;
  m_nCurY = y;
  m_nCurMode = mode;

  tRequestChoice choice;
  if (!ChooseRequest(mode, minFrame, pool, &choice)) return 0;
  return FetchRequest(mode, choice);
}

// A local source recovers from a read error by opening its file again, only
// while no read thread is inside the file. The synchronous fill of a new
// position does not: an error there ends the fill.
void CBlockCacheManager::RecoverFromReadError(int mode) {
  if (m_nError.load() == 0 || mode == kModeFill || m_nNetwork.load() || !m_pMapData || !ReadsIdle()) return;
  tMapListEntry* e = m_pMapData->GetEntry(0);
  if (e != nullptr && e->pUnitIO != nullptr) {
    e->pUnitIO->CloseIO(nullptr, 0);
    if (e->pUnitIO->OpenIO(m_FullName, 0) == 0) m_nError = 0;
  }
}

// Chooses a request. The prefetch tops the list up first; in the
// synchronous fill its answer also tells when the neighbourhood is done.
bool CBlockCacheManager::ChooseRequest(int mode, int minFrame, CBlockPool* pool, tRequestChoice* choice) {
  const int frameBound = mode == kModeFill ? 1 : minFrame;
  for (int pass = 1; pass <= 2; ++pass) {
    if (pass == 1 || mode == kModeFill) {
      const int work = IdleTimeBlocks(mode);
      // Only the fill ends here when the prefetch finds nothing to ask for.
      // A background step goes on to the renderer's own requests: a server
      // source prefetches nothing while the view is incomplete, and ending
      // the step there would never fetch the blocks that would complete it.
      if (mode == kModeFill && work == 0) return false;
    }
    for (;;) {
      int slot;
      if (m_pDiskCacheRaw.load(std::memory_order_acquire) == nullptr) {
        // No disk cache to offer the candidates to (every file source).
        slot = m_Requests.GetMaxImportant(frameBound, nullptr);
      } else {
        // The list offers the disk cache its candidates after letting its
        // own lock go; the cache is held open (shared) across the call so
        // that DiskCacheClose cannot free it meanwhile (lock order in
        // BlockCacheManager.h).
        std::shared_lock<std::shared_mutex> lock(m_DiskCacheLock);
        slot = m_Requests.GetMaxImportant(frameBound, m_pDiskCache.get());
      }
      if (slot < 0) break;
      tTakenRequest taken;
      if (m_Requests.TakeRequest(slot, frameBound, m_nUseMasks.load() != 0, &taken) == 0) {
        m_Requests.Remove(slot);
        continue;
      }
      tRequestChoice& c = *choice;
      c.x = taken.x;
      c.y = taken.y;
      c.level = taken.level;
      const int importance = taken.importance;
      const unsigned int wanted = taken.boxes;
      c.mask = GetBlockIndexBoxMask(c.x, c.y, c.level, wanted, importance);
      m_Requests.Remove(slot);
      if (c.mask != 0 && !IsFetched(c.x, c.y, c.level) && c.level <= pool->GetLevelLimit()) return true;
    }
  }
  return false;
}

// Finds where the chosen block lies, takes what the disk cache holds of it
// and hands the rest to a free read thread (or, in the synchronous fill of a
// local source, reads it here).
int CBlockCacheManager::FetchRequest(int mode, tRequestChoice c) {
  // Where the block lies; it may be another block that has to come first.
  tSon son = NoSon();
  const int wantX = c.x, wantY = c.y, wantLevel = c.level;
  if (FindLink(&c.x, &c.y, &c.level, c.mask, 7, &son) == -1) {
    SignAsNotExist(c.x, c.y, c.level);
    return 1;
  }
  if (son.nPos == 0 || son.nPos == SON_POS_NONE) return 1;

  // FindLink may have moved to a block that has to come first: all of it.
  if (c.x != wantX || c.y != wantY || c.level != wantLevel) c.mask = 0xFFFF;
  unsigned int got = 0;
  WithDiskCache([&](CacheDisk& cache) {
    got = static_cast<unsigned int>(cache.ReadFromDiskCache(c.x, c.y, c.level, 0xFFFF, 0)) & 0xFFFFu;
  });
  if ((got & c.mask) == c.mask) return 0;  // the mask is never 0 here
  c.mask &= ~got;

  const int t = GetFreeThread();
  if (t == -1) return 0;
  if (t == -2) return 1;
  // The read that just freed the thread may have failed: nothing more is
  // handed out until the error is cleared.
  if (m_nError.load() != 0) {
    ReleaseThread(t);
    return 0;
  }
  if (PrepareAndReadBlock(t, c.x, c.y, c.level, c.mask, son) != 1) {
    ReleaseThread(t);
  } else if (mode == kModeFill && !m_nNetwork.load()) {
    // The synchronous fill of a local source reads on the calling thread
    // with the borrowed record, as GetBlockForce does: its caller waits for
    // the read anyway, and the hand-over to the read thread and back would
    // cost more than the read.
    ReadOnCaller(t);
  } else {
    StartThreadRead(t);
  }
  return 1;
}

int CBlockCacheManager::IdleTimeBlocks(int mode) {
  CBlockPool* pool = GetPool();
  if (pool == nullptr) return 0;
  const bool network = m_nNetwork.load() != 0;
  if (mode == kModeStep && network) {
    IDecodedBlockCache* cache = GetDecodedBlockCache();
    if (cache != nullptr && cache->GetResolutionPercent() != 100) return 0;
  }
  const int levels = m_nLevels.load();
  // Complete positions stay complete while no slot leaves its chain, so the
  // scan skips those it has seen complete before. The drop count is read
  // before the look-ups, and what this scan found is kept only when no slot
  // left its chain meanwhile.
  std::unique_lock<std::mutex> memoLock(m_ScanMemo.lock, std::try_to_lock);
  const bool memo = memoLock.owns_lock();
  const uint64_t drops = pool->GetDropCount();
  if (memo && (m_ScanMemo.pool != pool || m_ScanMemo.drops != drops)) {
    m_ScanMemo.pool = pool;
    m_ScanMemo.drops = drops;
    std::fill(std::begin(m_ScanMemo.complete), std::end(m_ScanMemo.complete), 0u);
  }
  uint32_t complete[POOL_MAX_LEVELS] = {};
  int deepest = (mode != kModeStep && network) ? 3 : pool->GetLevelLimit();
  if (deepest > levels - 1) deepest = levels - 1;
  const unsigned int cx = m_nCurX.load(), cy = m_nCurY.load();
  const int minFrame = m_nMinFrame.load();
  bool any = false;
  // Outside the background step the requests go to the list in batches,
  // in the same order, each batch under one hold of the list's lock.
  tBoxesRequest batch[64];
  int batched = 0;
  auto flush = [&] {
    m_Requests.AddBoxesList(batch, batched);
    batched = 0;
  };
  uint64_t origins[POOL_MAX_LEVELS] = {};
  int scanned = 0;  // levels 1 to scanned - 1 were looked at
  auto remember = [&] {
    if (!memo || pool->GetDropCount() != drops) return;
    for (int level = 1; level < scanned; ++level) {
      m_ScanMemo.origin[level] = origins[level];
      m_ScanMemo.complete[level] = complete[level];
    }
  };

  // Whether the blocks of the level above are in the pool, as this scan
  // found them: the fathers of a level's positions lie among them, so most
  // fathers need no look-up of their own. A father looked up for one son is
  // known for its other sons.
  long long fatherX0 = 0, fatherY0 = 0;
  uint32_t fathersSeen = 0, fathersIn = 0;
  auto positionBit = [](long long dx, long long dy) { return 1u << ((dx + 2) + 5 * (dy + 2)); };

  for (int level = 1; level <= deepest; ++level) {
    const int shift = levels - 1 - level + 8;
    const long long bx0 = shift < 32 ? static_cast<long long>(cx >> shift) : 0;
    const long long by0 = shift < 32 ? static_cast<long long>(cy >> shift) : 0;
    uint32_t seen = 0, in = 0;
    auto fatherIn = [&](int bx, int by) {
      const long long dx = (bx >> 1) - fatherX0, dy = (by >> 1) - fatherY0;
      const bool near = dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2;
      const uint32_t bit = near ? positionBit(dx, dy) : 0;
      if ((fathersSeen & bit) != 0) return (fathersIn & bit) != 0;
      const bool found = pool->GetBlockIndex(bx >> 1, by >> 1, level - 1, 0) >= 0;
      fathersSeen |= bit;
      if (found) fathersIn |= bit;
      return found;
    };
    origins[level] = (static_cast<uint64_t>(bx0) << 32) | static_cast<uint64_t>(by0);
    if (memo && m_ScanMemo.origin[level] == origins[level]) complete[level] = m_ScanMemo.complete[level];
    scanned = level + 1;
    const int d = deepest - level;
    int lo, hi;
    if (mode != kModeStep) {
      lo = network ? 0 : -2;
      hi = network ? 0 : 1;
    } else if (d == 0) {
      lo = -2, hi = 2;
    } else if (d <= 2) {
      lo = -2, hi = 1;
    } else if (d == 3) {
      lo = -1, hi = 1;
    } else if (d <= 5) {
      lo = -1, hi = 0;
    } else {
      lo = 0, hi = 0;
    }
    for (int dy = lo; dy <= hi; ++dy) {
      for (int dx = lo; dx <= hi; ++dx) {
        const long long lx = bx0 + dx, ly = by0 + dy;
        if (lx < 0 || ly < 0 || lx > 0x7FFFFFFF || ly > 0x7FFFFFFF) continue;
        const int bx = static_cast<int>(lx), by = static_cast<int>(ly);
        const uint32_t position = positionBit(dx, dy);
        // A block remembered complete is in the pool (it is remembered only
        // when a slot of it was found).
        if ((complete[level] & position) != 0) {
          seen |= position;
          in |= position;
          continue;
        }
        // Each check only reads, and any one that fails leaves the position
        // alone, so the cheap ones come first: a block whose father is not
        // in the pool is not requested, whatever it holds (whether it is in
        // the pool then stays unknown, for its own sons to look up); the
        // not-exist list is looked up only for a block that would otherwise
        // be requested.
        if (!fatherIn(bx, by)) continue;
        // One walk of the block's chain tells what it holds; a complete
        // block asks for nothing.
        unsigned int present = 0, marked = 0;
        const int first = pool->GetBlockMasks(bx, by, level, &present, &marked, 0);
        seen |= position;
        if (first >= 0) in |= position;
        // Every sub-block neither in the pool nor known not to exist.
        const unsigned int missing = 0xFFFFu & ~present & ~marked;
        if (missing == 0) {
          if (first >= 0) complete[level] |= position;
          continue;
        }
        if (first >= 0 && pool->Item(first).nState.load() == POOL_STATE_EMPTY_BLOCK) continue;
        if (m_NotExist.IsInList(bx, by, level)) continue;
        any = true;
        if (mode == kModeStep) {
          m_Requests.AddBoxes(bx, by, level, missing, minFrame, level);
          if (!IsFetched(bx, by, level)) {
            remember();
            return 1;
          }
          continue;
        }
        batch[batched++] = tBoxesRequest{bx, by, level, missing, minFrame, level};
        if (network && level > (levels - 1 - level) / 2) {
          flush();
          remember();
          return 0;
        }
        if (batched == static_cast<int>(std::size(batch))) flush();
      }
    }
    fatherX0 = bx0;
    fatherY0 = by0;
    fathersSeen = seen;
    fathersIn = in;
  }
  flush();
  remember();
  return any ? 1 : 0;
}

unsigned int CBlockCacheManager::GetBlockIndexBoxMask(int x, int y, int level, unsigned int wanted, int importance) {
  CBlockPool* pool = GetPool();
  const int levels = m_nLevels.load();
  if (pool == nullptr || level < 0 || level >= levels || x < 0 || y < 0) return 0;
  if (wanted == 0xFFFFFFFFu || m_nCurMode.load() == kModeFill || level == 0 || !m_nUseMasks.load()) wanted = 0xFFFF;
  const bool root = m_nGlobe && x == 0 && y == 0 && level == 0;
  if (root) wanted = 0xFF;
  if (level > 0 && IsNotExist(x >> 1, y >> 1, level - 1)) {
    SignAsNotExist(x, y, level);
    return 0;
  }

  // What the block and its father hold, each in one walk of its chain.
  unsigned int present = 0, marked = 0;
  const int first = pool->GetBlockMasks(x, y, level, &present, &marked, 0);
  if (first >= 0 && pool->Item(first).nState.load() == POOL_STATE_EMPTY_BLOCK) return 0;
  if (IsNotExist(x, y, level)) marked = 0xFFFFu;
  // (A father in the not-exist list has been dealt with above.)
  unsigned int fatherPresent = 0, fatherMarked = 0;
  if (level > 0) pool->GetBlockMasks(x >> 1, y >> 1, level - 1, &fatherPresent, &fatherMarked, 0);

  unsigned int result = 0, fatherMask = 0;
  for (int s = 0; s < POOL_SUB_BLOCKS; ++s) {
    const unsigned int bit = 1u << s;
    if ((wanted & bit) == 0 || (present & bit) != 0 || (marked & bit) != 0) continue;
    if (level == 0) {
      result |= bit;
      continue;
    }
    const unsigned int father = 1u << FatherSubBlock(x, y, s);
    if (((fatherPresent | fatherMarked) & father) != 0) {
      result |= QuarterMaskOf(s);
      break;
    }
    fatherMask |= father;
  }
  if (fatherMask != 0) {
    // Fathers come first.
    m_Requests.AddMask(x >> 1, y >> 1, level - 1, fatherMask, m_nMinFrame.load(), importance);
    return 0;
  }
  // A globe's root is always read whole (only its upper half was looked at).
  if (root) return 0xFFFFu;
  // While the view stands still, a globe's fine blocks are read whole.
  if (m_nGlobe && level > 13) {
    IDecodedBlockCache* cache = GetDecodedBlockCache();
    if (cache != nullptr && cache->IsViewpointUnchanged()) return 0xFFFF;
  }
  return result;
}

int CBlockCacheManager::GetFreeThread() {
  const int count = m_nRecords;
  if (count <= 0 || m_WaitHandles.size() != size_t(count) + 1) return -1;
  tStreamingTimings& timings = GetStreamingTimings();
  const DWORD steps = timings.freeThreadWaitSteps.load();
  int found = -1;
  for (DWORD i = 0; i < steps && found < 0; ++i) {
    if (m_nStop.load() != 0) break;
    const DWORD w = WaitForMultipleObjects(static_cast<DWORD>(count + 1), m_WaitHandles.data(), FALSE,
                                           timings.freeThreadWaitStepMs.load());
    if (w == WAIT_TIMEOUT) continue;
    if (w >= static_cast<DWORD>(count)) break;  // stopping, or this thread is asked to stop
    const int t = static_cast<int>(w);
    int expected = kThreadFree;
    // Only the thread itself (or ReleaseThread) signals a free thread; a
    // signal of a thread that is not free is not trusted.
    if (!m_pBusy[size_t(t)].compare_exchange_strong(expected, kThreadTaken)) continue;
    found = t;
  }
  if (found < 0) {
    // No thread became free. A busy thread stays busy: its record is not
    // touched until it signals that it is free again.
    m_nError = BCM_ERR_READ;
    if (m_pNet) m_pNet->SetLastError(BCM_ERR_READ);
    return -1;
  }
  if (m_nNetwork.load() && m_pNet && m_pNet->IsConnected(found) == 0) {
    UnFetch(found);
    m_nError = BCM_ERR_READ;
    // The thread is woken to reconnect (it holds no block) and signals when
    // it is free again.
    m_pBusy[size_t(found)] = kThreadStarting;
    ResetEvent(m_pThreads[size_t(found)].hDoneEvent);
    SetEvent(m_pThreads[size_t(found)].hRequestEvent);
    return -2;
  }
  return found;
}

int CBlockCacheManager::PrepareAndReadBlock(int thread, int x, int y, int level, unsigned int mask, const tSon& son) {
  if (thread < 0 || thread >= m_nRecords) return 0;
  if (GetMapListIndexFromId(son.nMapId, 0) > BCM_MAX_MAP_INDEX) return 0;
  if (!m_nNetwork.load() || level == 0) mask = 0xFFFF;
  if (IsFetched(x, y, level)) return 0;
  tReadThreadData& r = m_pThreads[size_t(thread)];
  r.nX = x;
  r.nY = y;
  r.nLevel = level;
  r.nMask = mask;
  r.Son = son;
  r.nReadPos = 0;
  r.nPacked = 0;
  Fetch(x, y, level, thread);
  return 1;
}

void CBlockCacheManager::StartThreadRead(int thread) {
  if (thread < 0 || thread >= m_nRecords) return;
  m_pBusy[size_t(thread)] = kThreadReading;
  ++m_nReadsStarted;
  SetEvent(m_pThreads[size_t(thread)].hRequestEvent);
}

void CBlockCacheManager::ReadOnCaller(int thread) {
  ++m_nReadsStarted;
  // A failed read has set the error code; the record is given back either way.
  ReadCurrentBlock(thread);
  ReleaseThread(thread);
}

void CBlockCacheManager::ReleaseThread(int thread) {
  if (thread < 0 || thread >= m_nRecords) return;
  MarkThreadFree(thread);
  SetEvent(m_pThreads[size_t(thread)].hDoneEvent);
}

int CBlockCacheManager::MarkIOError(int thread, int code) {
  UnFetch(thread);
  if (m_nNetwork.load() && m_pNet) m_pNet->SetLastError(code);
  const int error = (code == BCM_ERR_READ || code == BCM_ERR_UNIT_READ) ? code : BCM_ERR_READ;
  m_nError = error;
  return error;
}

int CBlockCacheManager::IsFetched(int x, int y, int level) {
  std::lock_guard<std::mutex> lock(m_ReadingLock);
  for (const tReadingEntry& e : m_Reading)
    if (e.x == x && e.y == y && e.level == level) return 1;
  return 0;
}

void CBlockCacheManager::Fetch(int x, int y, int level, int thread) {
  std::lock_guard<std::mutex> lock(m_ReadingLock);
  if (thread < 0 || thread >= static_cast<int>(m_Reading.size())) return;
  m_Reading[size_t(thread)] = tReadingEntry{x, y, level};
}

void CBlockCacheManager::UnFetch(int thread) {
  std::lock_guard<std::mutex> lock(m_ReadingLock);
  if (thread < 0 || thread >= static_cast<int>(m_Reading.size())) return;
  m_Reading[size_t(thread)] = tReadingEntry();
}

int CBlockCacheManager::PositionIsSet(int x, int y) {
  CBlockPool* pool = GetPool();
  if (!m_nNetwork.load() || pool == nullptr) return 0;
  return pool->GetBlockIndex(x, y, 0, 0) >= 0 ? 1 : 0;
}

int CBlockCacheManager::ReadsIdle() {
  for (int i = 0; i < m_nRecords; ++i)
    if (m_pBusy[size_t(i)].load() == kThreadReading) return 0;
  return 1;
}

int CBlockCacheManager::WaitUntilReadsIdle(DWORD milliseconds) {
  // A read about to end is watched for before sleeping on the condition.
  auto idle = [&] { return ReadsIdle() != 0 || m_nStop.load() != 0; };
  if (orvsync::WatchBriefly(idle, std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds)))
    return ReadsIdle();
  std::unique_lock<std::mutex> lock(m_IdleLock);
  m_IdleCv.wait_for(lock, std::chrono::milliseconds(milliseconds), idle);
  return ReadsIdle();
}

void CBlockCacheManager::MarkThreadFree(int thread) {
  // Only the end of a read changes what WaitUntilReadsIdle waits for; a
  // thread that was taken and given back, or is starting, is freed without
  // the idle lock.
  if (m_pBusy[size_t(thread)].load() != kThreadReading) {
    m_pBusy[size_t(thread)] = kThreadFree;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_IdleLock);
    m_pBusy[size_t(thread)] = kThreadFree;
    m_nReadsEnded.fetch_add(1, std::memory_order_release);
  }
  m_IdleCv.notify_all();
}

int CBlockCacheManager::WaitForReadEnd(uint64_t seen, DWORD milliseconds) {
  // As WaitUntilReadsIdle: a read about to end is watched for before
  // sleeping on the condition.
  auto ended = [&] { return ReadsEnded() != seen || ReadsIdle() != 0 || m_nStop.load() != 0; };
  if (!orvsync::WatchBriefly(ended, std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds))) {
    std::unique_lock<std::mutex> lock(m_IdleLock);
    m_IdleCv.wait_for(lock, std::chrono::milliseconds(milliseconds), ended);
  }
  return ReadsEnded() != seen ? 1 : 0;
}

// CPool's update threads, their requests and the delayed requests.
//
// A record's life: the browser's thread claims a free record (kFree to
// kClaimed, compare-and-swap), writes the request's fields and publishes it
// (kRequested, release). The record's thread fills the tile under the tile's
// lock, drops its reference on the source and publishes the result (kDone,
// or kFree after a plain failure). CheckReady links a done tile to its key
// when the slot still holds that tile, and frees the record. A thread that
// has been idle for its polls closes its record (kFree to kClosed) before it
// ends: then no request can reach it, and the next Add2Get starts a new one.
#include <chrono>
#include <cstdlib>

#include "engine/objects/rasterpool/RasterPoolTimings.h"
#include "engine/objects/rasterpool/RasterSource.h"
#include "engine/objects/rasterpool/TilePool.h"
#include "wximpl/sync/Threads.h"
#include "wximpl/util/Win32Util.h"

namespace {

void SleepStep() { ThreadSleep(static_cast<DWORD>(GetRasterPoolTimings().releaseStepMs.load())); }

}  // namespace

bool CPool::Holds(const tPlugs_Tile& tile, const tPlugs_TileKey& name) { return tile.TileKey() == name; }

// A thread that has not ended is asked to stop, never killed: a POSIX thread
// cannot be ended from outside without leaving the locks it holds taken.
int CPool::__WaitForThread(HANDLE thread, int seconds) {
  if (!thread) return 0;
  if (WaitForSingleObject(thread, static_cast<DWORD>(seconds) * 1000u) == WAIT_OBJECT_0) return 0;
  RequestThreadStop(thread);
  WaitForSingleObject(thread, INFINITE);
  return 1;
}

void CPool::ResetRecord(tPlugs_Block& record, bool keepClosed) {
  if (record.pPlug && record.bRefHeld) {
    if (record.nBlock >= 0 && record.nBlock < GetSize()) {
      tPlugs_Tile& tile = GetTile(record.nBlock);
      if (tile.nState == kTileFilling && Holds(tile, record.TileKey()))
        tile.nState = kTileEmpty;
    }
    record.pPlug->Release();
  }
  record.TileKey() = {};
  record.nBlock = record.nKey = -1;
  record.pPlug = nullptr;
  record.nThread = -1;
  record.bRefHeld = 0;
  record.bReopen = 0;
  int state = record.nState.load();
  if (!keepClosed) state = record.nState.exchange(kFree);
  while (keepClosed && state != kClosed && !record.nState.compare_exchange_weak(state, kFree)) {
  }
}

void CPool::Clear_idx2Update(int i) { ResetRecord(m_Records[i], i < kThreads); }

int CPool::InitJPUpdateThread(int i) {
  tPlugs_Block& record = m_Records[i];
  if (record.pool.load(std::memory_order_acquire) && record.nState.load() != kClosed) return 0;
  m_bStop = 0;
  m_bFreed = 0;  // a thread runs again: the next gFree stops it
  if (m_hThreads[i]) {
    // The old thread has closed its record or been stopped: it is ending.
    __WaitForThread(m_hThreads[i], GetRasterPoolTimings().threadWaitSeconds);
    CloseHandle(m_hThreads[i]);
    m_hThreads[i] = nullptr;
  }
  if (record.nState.load(std::memory_order_acquire) == kDone && !record.bReopen) LinkDone(record);
  ResetRecord(record, false);
  record.pool.store(this, std::memory_order_release);
  // The priority is given at creation (normal); there is no later change.
  m_hThreads[i] = CreateThread(nullptr, 0, PlugUpdateThreadFunc, &record, 0, nullptr, 50);
  if (!m_hThreads[i]) {
    record.pool.store(nullptr);
    return -1;
  }
  return 0;
}

DWORD CPool::PlugUpdateThreadFunc(void* argument) {
  tPlugs_Block* record = static_cast<tPlugs_Block*>(argument);
  CPool* pool = record->pool.load(std::memory_order_acquire);
  const tRasterPoolTimings& timings = GetRasterPoolTimings();
  CoInitialize(nullptr);  // the platform's COM set-up: nothing here
  int idle = 0;
  for (;;) {
    bool stopping = pool->m_bStop || IsThreadStopRequested();
    // The record's own index: its thread index is -1 until work is given,
    // which would name no record.
    if (!stopping && pool->DoGetColors(record->nSelf) >= 0) {
      idle = 0;
      continue;
    }
    if (!stopping) {
      stopping = !pool->Poll(*record);
      if (!stopping && ++idle < timings.idlePolls) continue;
    }
    // End only with the record closed, so that no request is handed over to
    // a thread that has gone. When stopping, what is left is reset by the
    // browser's thread (ReleasePlugs, or the next InitJPUpdateThread).
    int state = kFree;
    if (record->nState.compare_exchange_strong(state, kClosed)) break;
    if (stopping && state != kClaimed) break;
    idle = 0;  // work arrived as the thread was about to end
  }
  CoUninitialize();
  record->pool.store(nullptr, std::memory_order_release);
  return 0;
}

void CPool::Wake(tPlugs_Block& record) {
  std::lock_guard<std::mutex> hold(record.wakeLock);
  record.wake.notify_all();
}

bool CPool::Poll(tPlugs_Block& record) {
  if (IsThreadStopRequested()) return false;
  std::unique_lock<std::mutex> hold(record.wakeLock);
  record.wake.wait_for(hold, std::chrono::milliseconds(GetRasterPoolTimings().pollMs.load()), [&] {
    return m_bStop.load() || record.nState.load(std::memory_order_acquire) == kRequested;
  });
  return !IsThreadStopRequested();
}

int CPool::DoGetColors(int i) {
  tPlugs_Block& record = m_Records[i];
  if (record.nState.load(std::memory_order_acquire) != kRequested) return -1;
  CMyPlug* plug = record.pPlug;
  if (!plug) {
    record.nState.store(kFree, std::memory_order_release);
    return 1;
  }
  tPlugs_Tile& tile = GetTile(record.nBlock);
  int extra = 0;
  int next = kDone;
  EnterCriticalSection(GetTileLock(record.nBlock));
  const int d = plug->GetColors(tile.pixels.data(), record.nX, record.nY, record.nLevel, &extra);
  if (d == 0) {
    tile.nExtra = extra;
    tile.nState = kTileReady;
  } else {
    tile.nState = kTileEmpty;
    next = d == -5 || d == -4 ? kDone : kFree;
  }
  LeaveCriticalSection(GetTileLock(record.nBlock));
  // The source asks to be opened again: only the browser's thread may do it
  // (other threads and the synchronous loader read its copies), and only once.
  if (d == -10008 && plug->MarkForReopen()) {
    record.bReopen = 1;
    next = kDone;
  } else {
    // The reference is dropped but pPlug and the request's fields (also after
    // -10007) stay until the record is next handed work: the browser's thread
    // reads them while the record is requested.
    record.bRefHeld = 0;
    plug->Release();
  }
  record.nState.store(next, std::memory_order_release);  // published after the tile and the fields
  return 1;
}

int CPool::GetFreeThread() {
  for (int i = 0; i < kThreads; ++i)
    if (m_Records[i].pool.load() && m_Records[i].nState.load() == kFree) return i;
  return -1;
}

bool CPool::ClaimRecord(int i) {
  int free = kFree;
  return m_Records[i].nState.compare_exchange_strong(free, kClaimed);
}

int CPool::TakeSlot(int key, const tPlugs_TileKey& name, int slot) {
  tPlugs_Tile& tile = GetTile(slot);
  if (tile.nState == kTileFilling) tile.nState = kTileEmpty;  // no record holds it: a stale mark
  CCriticalSectionHold hold(GetTileLock(slot));
  if (Holds(tile, name) && tile.nState == kTileReady) {
    if (tile.nKey >= 0 && tile.nKey != key && GetIndex(tile.nKey) == slot)
      SetIndex(tile.nKey, -1);
    SetIndex(key, slot);
    tile.nKey = key;
    return -2;
  }
  if (tile.nKey >= 0 && GetIndex(tile.nKey) == slot) SetIndex(tile.nKey, -1);
  tile.nState = kTileFilling;
  tile.nStamp = m_nClock;
  tile.TileKey() = name;
  tile.nKey = key;
  tile.nExtra = 0;
  return 0;
}

void CPool::HandOver(int i, int slot, int key, const tPlugs_TileKey& name, CMyPlug* plug) {
  tPlugs_Block& record = m_Records[i];
  record.nBlock = slot;
  record.TileKey() = name;
  record.nKey = key;
  record.pPlug = plug;
  record.bRefHeld = 1;
  record.bReopen = 0;
  record.nThread = i;
  plug->AddRef();
  record.nState.store(kRequested, std::memory_order_release);  // published after the fields
  Wake(record);
}

int CPool::QueueDelayed(int key, const tPlugs_TileKey& name, CMyPlug* plug) {
  tPlugs_Block* free = nullptr;
  for (int d = kThreads; d < kThreads + kDelayed; ++d) {
    tPlugs_Block& record = m_Records[d];
    if (record.nState == kRequested && record.nKey == key) return -3;
    if (record.nState == kFree && !free) free = &record;
  }
  if (free) {
    free->nKey = key;
    free->TileKey() = name;
    free->pPlug = plug;
    // The waiting request holds a reference: the record that made it may be
    // destroyed, or its source replaced, before the request is handed to a
    // thread, which would then read through a freed source.
    plug->AddRef();
    free->bRefHeld = 1;
    free->nState = kRequested;
  }
  return -3;
}

int CPool::FindFreeThread(const tPlugs_TileKey& name) {
  int thread = -1;
  for (int i = 0; i < kThreads; ++i) {
    InitJPUpdateThread(i);
    const tPlugs_Block& record = m_Records[i];
    if (!record.pool.load()) continue;
    const int state = record.nState.load(std::memory_order_acquire);
    if (state == kFree && thread < 0) thread = i;
    if ((state == kRequested || state == kDone) && record.TileKey() == name) return -2;
  }
  return thread;
}

int CPool::Add2Get(int key, int x, int y, int level, int plugId, CMyPlug* plug) {
  if (key < 0 || key >= kIndexSize || !plug || GetSize() == 0) return -3;
  const tPlugs_TileKey name{x, y, level, plugId};
  int thread = -1;
  // A free thread may close its record just before it is claimed: it is
  // then started again on the next round.
  for (int round = 0; round <= kThreads && thread < 0; ++round) {
    const int found = FindFreeThread(name);
    if (found == -2) return -2;
    if (found < 0) break;
    if (ClaimRecord(found)) thread = found;
  }
  if (thread < 0) return QueueDelayed(key, name, plug);
  int slot = GetIndex(key);
  if (slot < 0 || slot >= GetSize() || IsSlotHeld(slot)) slot = GetFreeBlock(&m_nClock);
  if (slot < 0) {
    m_Records[thread].nState.store(kFree, std::memory_order_release);
    return QueueDelayed(key, name, plug);
  }
  if (TakeSlot(key, name, slot) == -2) {
    m_Records[thread].nState.store(kFree, std::memory_order_release);
    return -2;
  }
  HandOver(thread, slot, key, name, plug);
  return -4;
}

int CPool::AddDelayed(int key) {
  key = std::abs(key);
  tPlugs_Block* delayed = nullptr;
  for (int d = kThreads; d < kThreads + kDelayed && !delayed; ++d)
    if (m_Records[d].nState == kRequested && m_Records[d].nKey == key) delayed = &m_Records[d];
  if (!delayed) return 0;
  for (int i = 0; i < kThreads; ++i) InitJPUpdateThread(i);
  const int thread = GetFreeThread();
  if (thread < 0) return -2;
  if (key >= kIndexSize || GetIndex(key) != -1) {
    ResetRecord(*delayed, false);
    return -1;
  }
  // GetFreeBlock never hands out a slot a thread is filling (two tiles would
  // share it), so a delayed request is served on another slot rather than
  // dropped; with no slot at all it stays delayed for a later call.
  const int slot = GetFreeBlock(&m_nClock);
  if (slot < 0) return -2;
  if (!ClaimRecord(thread)) return -2;
  if (TakeSlot(key, delayed->TileKey(), slot) == -2) {
    m_Records[thread].nState.store(kFree, std::memory_order_release);
    ResetRecord(*delayed, false);
    return -3;
  }
  HandOver(thread, slot, key, delayed->TileKey(), delayed->pPlug);
  ResetRecord(*delayed, false);
  return 4;
}

void CPool::LinkDone(tPlugs_Block& record) {
  if (record.nBlock < 0 || record.nBlock >= GetSize()) return;
  tPlugs_Tile& tile = GetTile(record.nBlock);
  CCriticalSectionHold hold(GetTileLock(record.nBlock));
  // The slot may have been freed or given to another tile meanwhile: a key
  // is linked only to its own tile.
  if (!Holds(tile, record.TileKey()) || tile.nKey != record.nKey) return;
  SetIndex(record.nKey, record.nBlock);
  tile.nStamp = m_nClock;
  if (tile.nState == kTileFilling) tile.nState = kTileEmpty;
}

void CPool::ReopenSource(int i) {
  tPlugs_Block& record = m_Records[i];
  tPlugs_Block copy;
  copy.pool.store(this);
  copy.nPlugID = record.nPlugID;
  CMyPlug* plug = record.pPlug;
  record.bRefHeld = 0;  // the reference moves to this call
  ResetRecord(record, true);
  plug->UpdatePlug(0, &copy);
  plug->Release();
}

int CPool::CheckReady() {
  int busy = 0;
  for (int i = 0; i < kThreads; ++i) {
    tPlugs_Block& record = m_Records[i];
    if (record.nState.load(std::memory_order_acquire) == kDone) {
      if (record.bReopen) {
        ReopenSource(i);
      } else {
        LinkDone(record);
        ResetRecord(record, true);
      }
    }
    const int state = record.nState.load();
    if (state != kFree && state != kClosed) busy = 1;
  }
  return busy ? 3 : 0;
}

void CPool::WaitWhileRequested(const tPlugs_Block& record, const CMyPlug* plug) {
  while (record.pool.load(std::memory_order_acquire) &&
         record.nState.load(std::memory_order_acquire) == kRequested && (!plug || record.pPlug == plug))
    SleepStep();
}

void CPool::ReleasePlug(CMyPlug* plug) {
  for (int i = 0; i < kThreads; ++i) {
    WaitWhileRequested(m_Records[i], plug);
    // Only this source's records: another source's request may be running.
    if (m_Records[i].pPlug == plug && m_Records[i].nState.load(std::memory_order_acquire) != kFree)
      ResetRecord(m_Records[i], true);
  }
  ClearDelayed(plug);
}

void CPool::ReleasePlugs() {
  m_bStop = 1;
  for (int i = 0; i < kThreads; ++i) Wake(m_Records[i]);
  for (int i = 0; i < kThreads; ++i) {
    WaitWhileRequested(m_Records[i], nullptr);
    ResetRecord(m_Records[i], true);
  }
  ClearDelayed();
}

void CPool::ClearDelayed() {
  for (int d = kThreads; d < kThreads + kDelayed; ++d) ResetRecord(m_Records[d], false);
}

void CPool::ClearDelayed(const CMyPlug* plug) {
  for (int d = kThreads; d < kThreads + kDelayed; ++d)
    if (m_Records[d].pPlug == plug) ResetRecord(m_Records[d], false);
}

int CPool::AnswerPendingTile(int id) {
  const int key = std::abs(id);
  if (key == 0 || key >= kIndexSize) return 1;
  CheckReady();
  if (id < 0) AddDelayed(key);
  const int slot = GetIndex(key);
  if (slot >= 0 && slot < GetSize() && GetTile(slot).nState.load() == kTileReady) return 1;
  for (const tPlugs_Block& record : m_Records) {
    const int state = record.nState.load(std::memory_order_acquire);
    if ((state == kRequested || state == kDone) && record.nKey == key) return 3;
  }
  return 1;
}

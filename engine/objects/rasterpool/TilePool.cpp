/*
 * Sizes the tile pool, picks slots for new tiles, reads a tile on the calling thread and shuts
 * everything down. A key leads through the index to a slot, and a slot's nKey leads back, so code
 * that empties or reuses a slot undoes both links. GetFreeBlock ranks slots by stamps from the
 * shared clock. gFree must end the update threads before the sources and tiles go.
 */
#include "engine/objects/rasterpool/TilePool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/objects/rasterpool/RasterPoolTimings.h"
#include "engine/objects/rasterpool/RasterSource.h"
#include "wximpl/sync/Threads.h"
#include "wximpl/util/Win32Util.h"

CPool gPLUGS_pool;

CPool::CPool() { Construct(); }

CPool::~CPool() { gFree(); }

// The index comes from calloc, so it must go back through free, not delete[].
void CPool::tIndexFree::operator()(int* index) const { std::free(index); }

void CPool::Construct() {
  m_Index.reset(static_cast<int*>(std::calloc(kIndexSize, sizeof(int))));
  if (!m_Index) throw std::bad_alloc();
  m_nClock = 0;
  m_bFreed = 0;
  m_bStop = 0;
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  m_nProcessors = info.dwNumberOfProcessors > 1 ? static_cast<int>(info.dwNumberOfProcessors) : 0;
  for (int i = 0; i < kThreads + kDelayed; ++i) {
    m_Records[i].nSelf = i;
    ResetRecord(m_Records[i], false);
  }
}

void CPool::SetSize(int n) {
  n = std::max(n, 0);
  if (n > 0) m_bFreed = 0;  // in use again: the next gFree frees it
  // Keys linked to slots that go are unlinked, so that no lookup reads a
  // freed tile (gFree sizes the pool to 0, and the pool may be used again).
  if (static_cast<size_t>(n) < m_Tiles.size())
    for (int key = 0; key < kIndexSize; ++key)
      if (m_Index[static_cast<size_t>(key)] > n) SetIndex(key, -1);
  for (size_t i = static_cast<size_t>(n); i < m_Tiles.size(); ++i) delete m_Tiles[i];
  m_Tiles.resize(static_cast<size_t>(n), nullptr);
  for (tPlugs_Tile*& tile : m_Tiles) {
    if (tile) continue;
    tile = new tPlugs_Tile;
    tile->pixels.assign(kTileBytes, 0);
  }
  // Every lock is made anew, even for slots that stay, so no thread may hold or wait for a tile
  // lock during this call.
  for (CRITICAL_SECTION& lock : m_Locks) DeleteCriticalSection(&lock);
  m_Locks.assign(static_cast<size_t>(n), nullptr);
  for (CRITICAL_SECTION& lock : m_Locks) InitializeCriticalSection(&lock);
}

bool CPool::IsSlotHeld(int slot) const {
  // Delayed records are not searched: they carry no slot until a thread takes over their request.
  for (int i = 0; i < kThreads; ++i) {
    const int state = m_Records[i].nState.load(std::memory_order_acquire);
    if (state != kFree && state != kClosed && m_Records[i].nBlock == slot) return true;
  }
  return false;
}

int CPool::GetFreeBlock(int* counter) {
  int oldest = -1;
  for (int slot = 0; slot < GetSize(); ++slot) {
    const tPlugs_Tile& tile = GetTile(slot);
    const int state = tile.nState.load();
    if (state == kTileFilling || IsSlotHeld(slot)) continue;
    if (state == kTileEmpty) return slot;
    if (oldest < 0 || tile.nStamp < GetTile(oldest).nStamp) oldest = slot;
  }
  // Lowering all stamps and the clock together keeps their order: oldest 120 and clock 250 become
  // 20 and 150.
  if (oldest >= 0 && GetTile(oldest).nStamp > 100) {
    for (tPlugs_Tile* tile : m_Tiles) tile->nStamp -= 100;
    if (counter) *counter -= 100;
  }
  return oldest;
}

void CPool::FreePerPlugID(int id) {
  for (int slot = 0; slot < GetSize(); ++slot) {
    tPlugs_Tile& tile = GetTile(slot);
    if (tile.nPlugID != id) continue;
    CCriticalSectionHold hold(GetTileLock(slot));
    // The key may have been linked to another slot since; that newer link must stay.
    if (tile.nKey >= 0 && GetIndex(tile.nKey) == slot) SetIndex(tile.nKey, -1);
    tile.nKey = -1;
    tile.nState = kTileEmpty;
    std::memset(tile.pixels.data(), 0xFF, tile.pixels.size());
  }
}

int CPool::LoadNow(int key, int x, int y, int level, int plugId, CMyPlug* plug, int slot) {
  if (key < 0 || key >= kIndexSize || !plug || GetSize() == 0) return -1;
  if (slot < 0 || slot >= GetSize() || IsSlotHeld(slot) || GetTile(slot).nState == kTileFilling) {
    ++m_nClock;
    slot = GetFreeBlock(&m_nClock);
    if (slot < 0) return -1;
  }
  tPlugs_Tile& tile = GetTile(slot);
  CCriticalSectionHold hold(GetTileLock(slot));
  // The old tile is unlinked before its pixels are overwritten, so a failed read leaves no key
  // pointing at them.
  if (tile.nKey >= 0 && GetIndex(tile.nKey) == slot) SetIndex(tile.nKey, -1);
  tile.nKey = -1;
  int extra = 0;
  if (plug->GetColors(tile.pixels.data(), x, y, level, &extra) != 0) {
    tile.nState = kTileEmpty;
    return -1;
  }
  tile.TileKey() = {x, y, level, plugId};
  tile.nExtra = extra;
  // Read after GetFreeBlock, which may have lowered the clock.
  tile.nStamp = m_nClock;
  tile.nKey = key;
  tile.nState = kTileReady;
  SetIndex(key, slot);
  return slot;
}

void CPool::RegisterPlug(CMyPlug* plug) {
  std::lock_guard<std::mutex> hold(m_PlugsLock);
  m_Plugs.insert(plug);
  m_bFreed = 0;
}

void CPool::UnregisterPlug(CMyPlug* plug) {
  std::lock_guard<std::mutex> hold(m_PlugsLock);
  m_Plugs.erase(plug);
}

void CPool::FreePlugs() {
  std::lock_guard<std::mutex> hold(m_PlugsLock);
  // Free runs under the list lock, which is not recursive, so it must not register or unregister a
  // source.
  for (CMyPlug* plug : m_Plugs) plug->Free();
}

int CPool::gFree() {
  // The exchange lets one caller through; the destructor after an explicit gFree then does
  // nothing.
  if (m_bFreed.exchange(1)) return 0;
  // The threads first: they write into the tiles and read through the copies.
  ReleasePlugs();
  for (HANDLE& thread : m_hThreads) {
    if (!thread) continue;
    __WaitForThread(thread, GetRasterPoolTimings().threadWaitSeconds);
    CloseHandle(thread);
    thread = nullptr;
  }
  FreePlugs();
  SetSize(0);
  return 1;
}

void CPool::ResetForTests() {
  gFree();
  Construct();
}

// CPool: the raster tile pool (one process-wide instance, gPLUGS_pool). It
// holds 256 x 256 tiles read from raster plug-ins in slots found through a
// direct-mapped key index, and fetches tiles on three update threads while the
// browser's thread draws. Requests that find every thread busy wait among
// twelve delayed records. The pool also knows every open raster source
// (CMyPlug), so that freeing the pool unloads their plug-in libraries.
// The update threads are in TilePoolThreads.cpp.
//
// Threads: the browser's thread makes requests (Add2Get, AddDelayed),
// collects results (CheckReady), owns the index, the clock, the stamps, the
// delayed records and the thread handles. An update thread reads the fields
// of its own record only while the record is kRequested, fills the record's
// tile under the tile's lock and publishes the result through the record's
// state (release); the browser's thread writes a record's fields before its
// state. A thread that ends after its idle polls first closes its free record
// (kFree to kClosed by compare-and-swap); the browser's thread claims a
// free record by compare-and-swap too, so a request is never handed to a
// thread that is ending. A slot held by a record (requested or done but not
// collected) is never given to another request.
// Lock order: a tile's lock, then a source's copy lock (CMyPlug::CopyPlug);
// the list lock of the open sources and a record's wake lock are taken alone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "wximpl/base/Win32Types.h"
#include "wximpl/sync/CriticalSection.h"

class CMyPlug;
class CPool;

// What names a tile: its column, row and level in one raster source. Slots
// and update records carry it; it is filled, compared and handed on whole.
struct tPlugs_TileKey {
  int nX = -1;
  int nY = -1;
  int nLevel = -1;
  int nPlugID = -1;
  bool operator==(const tPlugs_TileKey&) const = default;
  tPlugs_TileKey& TileKey() { return *this; }
  const tPlugs_TileKey& TileKey() const { return *this; }
};

// A tile slot (an empty one names tile 0, 0 of level 0 of source 0).
struct tPlugs_Tile : tPlugs_TileKey {
  tPlugs_Tile() : tPlugs_TileKey{0, 0, 0, 0} {}
  std::vector<unsigned char> pixels;  // kTileBytes
  std::atomic<int> nState{0};  // CPool::kTileEmpty, kTileReady, kTileFilling
  int nStamp = 0;              // the clock at its last use
  int nKey = -1;               // the key it is indexed under
  int nExtra = 0;              // the plug-in's content flags
};

// An update record: three thread records, then twelve delayed records.
struct tPlugs_Block : tPlugs_TileKey {
  std::atomic<CPool*> pool{nullptr};  // set while the record's thread runs
  int nBlock = -1;                    // the tile slot
  int nKey = -1;
  CMyPlug* pPlug = nullptr;
  std::atomic<int> nState{0};  // kFree, kDone, kRequested, kClaimed, kClosed
  int nThread = -1;            // the thread's index once work is given
  int nSelf = -1;              // the record's own index
  int bRefHeld = 0;            // the record holds a reference on pPlug
  int bReopen = 0;             // the thread met -10008 and marked the source
  // Wakes the record's thread from its poll when work is handed over.
  std::mutex wakeLock;
  std::condition_variable wake;
};

class CPool {
 public:
  static constexpr int kThreads = 3;
  static constexpr int kDelayed = 12;
  static constexpr int kIndexSize = 0x40000;
  static constexpr int kTileBytes = 0x40000;
  // Record states.
  static constexpr int kFree = 0;
  static constexpr int kDone = 1;
  static constexpr int kRequested = 2;
  static constexpr int kClaimed = 3;  // the browser's thread is filling it in
  static constexpr int kClosed = 4;   // its thread is ending
  // Tile slot states.
  static constexpr int kTileEmpty = 0;
  static constexpr int kTileReady = 1;    // holds the tile it names
  static constexpr int kTileFilling = 2;  // a record's thread is reading it

  CPool();
  ~CPool();
  CPool(const CPool&) = delete;
  CPool& operator=(const CPool&) = delete;

  // Tiles: sizing, choice of a slot, freeing a source's tiles.
  void SetSize(int n);
  int GetSize() const { return static_cast<int>(m_Tiles.size()); }
  // A free slot (tile 0 first), else the least recently used one; slots that
  // a record holds or a thread fills are passed over (-1 when none is left).
  // When the chosen stamp exceeds 100, every stamp and *counter drop by 100.
  int GetFreeBlock(int* counter);
  void FreePerPlugID(int id);
  // Reads the tile (x, y, level) of plugId now, on the calling (browser's)
  // thread, into slot (or, for -1, a slot from GetFreeBlock after the clock
  // advances), under the slot's lock, and links key to it. The slot, or -1
  // when no slot is free or the read fails: then the slot is left empty and
  // the index untouched, so a failed read is never served as a tile.
  int LoadNow(int key, int x, int y, int level, int plugId, CMyPlug* plug, int slot);
  // Stops the threads and waits for them, frees the open sources' copies
  // (unloading their libraries) and the tiles. 1, or 0 when freed before and
  // not used since (a new source, thread or size makes it used again).
  int gFree();

  // Update threads (TilePoolThreads.cpp).
  int InitJPUpdateThread(int i);
  int GetFreeThread();
  void Clear_idx2Update(int i);
  // -4 a thread was given the tile; -2 a thread has it or it is ready; -3 all
  // threads busy: queued among the delayed records (dropped when all taken).
  int Add2Get(int key, int x, int y, int level, int plugId, CMyPlug* plug);
  // Moves the delayed request of |key| to a free thread: 4; 0 no such
  // request; -1 the key has a tile; -2 no free thread or slot; -3 ready.
  int AddDelayed(int key);
  // Links finished tiles to their keys and re-opens marked sources. 0 when
  // all thread records are free, else 3.
  int CheckReady();
  // The answer to the terrain cache's question about a block painted while
  // tile request id was pending (id the key, negative while the request
  // waits among the delayed ones): finished tiles are collected and a
  // delayed request handed to a free thread; then 3 while the request is
  // still at work or waiting, 1 when the block should be painted again (its
  // tile has arrived, or the request was lost and the paint asks anew).
  int AnswerPendingTile(int id);
  int DoGetColors(int i);
  void ReleasePlug(CMyPlug* plug);
  void ReleasePlugs();
  void ClearDelayed();
  // Clears the delayed requests of one source only. It waits for nothing:
  // a delayed request has no thread reading for it.
  void ClearDelayed(const CMyPlug* plug);
  static DWORD PlugUpdateThreadFunc(void* record);
  // Waits up to seconds for the thread; when it has not ended, asks it to
  // stop and waits for it to end (never kills). 1 when it had to be asked.
  static int __WaitForThread(HANDLE thread, int seconds);

  // The open sources.
  void RegisterPlug(CMyPlug* plug);
  void UnregisterPlug(CMyPlug* plug);

  // For the fillers and tests.
  tPlugs_Tile& GetTile(int slot) { return *m_Tiles[static_cast<size_t>(slot)]; }
  CRITICAL_SECTION* GetTileLock(int slot) { return &m_Locks[static_cast<size_t>(slot)]; }
  int GetIndex(int key) const { return m_Index[static_cast<size_t>(key)] - 1; }
  int* GetClock() { return &m_nClock; }
  const tPlugs_Block& GetRecord(int i) const { return m_Records[i]; }
  bool IsThreadRunning(int i) const { return m_Records[i].pool.load() != nullptr; }
  int GetProcessors() const { return m_nProcessors; }
  // Frees the pool and makes it new. For tests.
  void ResetForTests();

 private:
  void Construct();
  bool IsSlotHeld(int slot) const;
  int TakeSlot(int key, const tPlugs_TileKey& name, int slot);
  bool ClaimRecord(int i);
  // Starts the threads; a free one (-1 none), or -2 when one has the tile.
  int FindFreeThread(const tPlugs_TileKey& name);
  void HandOver(int i, int slot, int key, const tPlugs_TileKey& name, CMyPlug* plug);
  void LinkDone(tPlugs_Block& record);
  void ReopenSource(int i);
  void WaitWhileRequested(const tPlugs_Block& record, const CMyPlug* plug);
  void ResetRecord(tPlugs_Block& record, bool keepClosed);
  static void Wake(tPlugs_Block& record);
  // The thread's poll: sleeps up to the poll period or until work or the
  // stop flag arrives. False when the thread was asked to stop.
  bool Poll(tPlugs_Block& record);
  int QueueDelayed(int key, const tPlugs_TileKey& name, CMyPlug* plug);
  void FreePlugs();
  static bool Holds(const tPlugs_Tile& tile, const tPlugs_TileKey& name);

  std::vector<tPlugs_Tile*> m_Tiles;
  std::vector<CRITICAL_SECTION> m_Locks;
  HANDLE m_hThreads[kThreads] = {};
  tPlugs_Block m_Records[kThreads + kDelayed];
  std::atomic<int> m_bStop{0};
  std::atomic<int> m_bFreed{0};
  // The key-to-slot index holds slot + 1 (0: none), so that it comes zeroed
  // from calloc: its pages stay the system's zero pages until keys are
  // indexed, and a process that draws no raster tiles holds none of it.
  void SetIndex(int key, int slot) { m_Index[static_cast<size_t>(key)] = slot + 1; }
  struct tIndexFree {
    void operator()(int* index) const;
  };
  std::unique_ptr<int[], tIndexFree> m_Index;
  int m_nClock = 0;
  int m_nProcessors = 0;
  std::mutex m_PlugsLock;
  std::set<CMyPlug*> m_Plugs;
};

extern CPool gPLUGS_pool;

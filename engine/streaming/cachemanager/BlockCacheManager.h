// CBlockCacheManager: the client side of one open terrain database.
//
// It opens the source (a file, or a streaming server when the name contains
// an at sign), reads the header through the map data, sizes and owns the
// block pool, the request list and the not-exist list, the read threads and
// their records and, for a server source, the block disk cache. The renderer
// asks it for blocks with GetBlock: a present block is returned at once from
// the pool, a missing one is recorded as a request and fetched in the
// background by the scheduling (Update, on the update thread) and the read
// threads. Exactly one manager exists at a time (BlockManager).
//
// Levels: the renderer's level 0 is the finest (GetBlock, GetBlockForce and
// the other renderer calls take x, y as pixel coordinates at that level);
// internally level 0 is the root and L - 1 the finest (internal level =
// L - 1 - renderer level). A block is 256 by 256 pixels in 16 sub-blocks of
// 64 by 64; sub-block s has column s & 3 and row s >> 2.
//
// Threads:
//  - render thread: GetBlock, GetBlockAndLockSlot, Lock/UnLock, the header
//    queries, GetBlockForce, DiskCacheOpen/Close, the block estimate;
//  - update thread: Update (under the render object's critical section);
//  - read threads: ReadBlockThreadFunc, one per connection (one for a file).
// A read thread is handed a block only while it is free: GetFreeThread takes
// its done event and marks it busy; the thread clears the mark and sets the
// event when it is free again. Waits are interruptible: stopping sets the
// stop flag and the stop event, wakes every thread and joins it; a thread
// that does not end in time is asked to stop (its waits fail, its transfer
// is aborted) and is still joined, never left running on freed memory.
//
// Lock order: the disk-cache lock, then the request list's lock or any lock
// of the disk cache, then the pool's list lock, then a pool slot lock.
//  - The disk-cache lock (m_DiskCacheLock) is held shared wherever the cache
//    is used and exclusive only while DiskCacheOpen/Close replace it. While
//    a cache is open, Update holds it shared across the request list's
//    GetMaxImportant, which offers the cache the candidates after letting
//    its own lock go: the cache must stay open for that call, and the list
//    never reaches the manager for it. Without a cache the choice takes no
//    disk-cache lock.
//  - The request list's lock is held only inside its own calls; nothing is
//    taken under it.
//  - The pool's list lock comes before a slot lock (BlockPool.h). A pool
//    lock and a lock of the disk cache are never held together: copies
//    between them go through a buffer (CacheDisk.h), and a read thread lets
//    the slot go before it writes the sub-block to the cache.
//  - The reading lock (m_ReadingLock: the blocks being read) and the idle
//    lock (m_IdleLock: the busy marks that WaitUntilReadsIdle watches) are
//    innermost: nothing is taken while either is held.
//
// A pool address from GetBlock is only a hint: a read thread may recycle the
// slot before the caller locks it. Callers lock the slot and confirm it with
// CheckLockedBlock, or use GetBlockAndLockSlot, which does both.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/lomix/Lomix.h"
#include "engine/streaming/extradata/ExtraDataLayerManager.h"
#include "engine/streaming/cachemanager/NetSource.h"
#include "engine/streaming/dbname/DatabaseName.h"
#include "engine/streaming/diskcache/CacheDisk.h"
#include "engine/streaming/manager/BlockManagerLink.h"
#include "engine/streaming/mapdata/AbortCallback.h"
#include "engine/streaming/mapdata/HeaderInfo.h"
#include "engine/streaming/mapdata/MapData.h"
#include "engine/streaming/mpt/BaseICacheManager.h"
#include "engine/streaming/pool/BlockPool.h"
#include "engine/streaming/request/NotExistList.h"
#include "engine/streaming/request/RequestList.h"

// Error codes of the manager (texts in the database render object).
constexpr int BCM_ERR_READ = 14;       // "READ FAILED"
constexpr int BCM_ERR_UNIT_READ = 42;  // a read error passed on by a unit reader
constexpr int BCM_ERR_NO_THREAD = -2;  // a read thread could not be started
constexpr int BCM_ERR_MEMORY = -12;    // the pool could not be made

// The read buffer of a thread, unless the header's MaxBlockSize is larger.
constexpr int BCM_READ_BUFFER_SIZE = 409600;
// The default pool slot size.
constexpr int BCM_SLOT_SIZE = 16384;
// Bytes per disk-cache slot (the cache gets size / this many slots).
constexpr int BCM_DISK_SLOT_SIZE = 25600;
// The most read threads a source may ask for.
constexpr int BCM_MAX_THREADS = 32;
// The largest pool the manager makes.
constexpr long long BCM_MAX_POOL_BYTES = 1LL << 31;

// The map list index above which a link is not handed to a read thread.
constexpr int BCM_MAX_MAP_INDEX = 100;

// Where a read block lies in its thread's buffer (BlockRead.cpp).
struct tBufferedBlock;

class CBlockCacheManager : public CBaseICacheManager, public IBlockManagerLink {
 public:
  CBlockCacheManager();
  ~CBlockCacheManager() override;
  CBlockCacheManager(const CBlockCacheManager&) = delete;
  CBlockCacheManager& operator=(const CBlockCacheManager&) = delete;

  // ---- Opening and closing ----

  // Opens a source: reads the header, sizes the pool (cacheSize x L slots,
  // more for large blocks), starts the read threads. 0, or the map data's
  // opening code, -2 (no thread) or -12 (no pool). The reserved arguments
  // are ignored. A failed manager is deleted by its owner. The name as
  // text is read once here; the record is what an opener that read the name
  // already hands down.
  int Open(const char* name, int cacheSize, void* reserved = nullptr, void* reservedCallback = nullptr);
  int Open(const tDatabaseName& name, int cacheSize);
  // Stops all read threads and, for a server source, starts the thread that
  // tells the server that this client leaves.
  void CloseNetConnections();
  // Opens the block disk cache of a server source with sizeBytes / 25,600
  // slots (an open one is closed first); nothing for a file source, a null
  // path or a size below one slot. 0.
  int DiskCacheOpen(const char* path, long long sizeBytes);
  // Writes the disk cache's index (deleting its files when that fails) and
  // closes it. 0.
  int DiskCacheClose();
  // Copies the disk cache's data file path into out (size bytes); 1 when a
  // cache is open.
  int DiskCacheGetLocation(char* out, int size);
  // True while a block disk cache is open.
  bool HasDiskCache() const;

  // ---- Blocks for the renderer (renderer levels) ----

  // The address of the sub-block of (x, y) in the pool, with *len its size
  // and *slot the pool slot; null when it is not there (a request is then
  // recorded, unless the sub-block cannot come, which counts as missing).
  // A caller whose *len holds 0 asks for nothing.
  unsigned char* GetBlock(int x, int y, int level, int ignored, int* len, int* slot);
  // GetBlock, with the slot locked and confirmed to still hold the
  // sub-block: the caller decodes and then calls UnLock(*slot). Null (no
  // lock held) when it is not there.
  unsigned char* GetBlockAndLockSlot(int x, int y, int level, int* len, int* slot);
  // After Lock(slot): 1 when the slot still holds the sub-block of (x, y)
  // at data with len bytes, else 0 (treat the block as absent).
  int CheckLockedBlock(int x, int y, int level, int slot, const unsigned char* data, int len);
  // GetBlock after fetching a missing block synchronously on this thread.
  unsigned char* GetBlockForce(int x, int y, int level, int flags, int* len, int* slot);
  void Lock(int slot, int flag = 0);
  void UnLock(int slot, int flag = 0);
  // Marks the block's slot as used in this frame, when present.
  void SetAttach(int x, int y, int level);
  // 1 at level 0; else 1 when the son link of (x, y)'s quarter says no finer
  // data exists; 0 when not, or the sub-block is not in the pool.
  int GetBlockFinalInfo(int x, int y, int level);
  // 1 when the sub-block of (x, y) is in the pool or may exist; 0 when it is
  // known not to (the block or the sub-block marked not existing, a block
  // read without sub-blocks, or a son link that says no block is there).
  int ExistOnDisk(int x, int y, int level);
  // Internal levels: 1 when the block is in the not-exist list or the
  // sub-block is marked not existing in its slot.
  int IsNotExistBox(int x, int y, int level, int sub);
  void SignAsNotExist(int x, int y, int level);
  // Pool slots holding a block with at least one sub-block.
  int GetNumOfValidBlocks();

  // ---- Scheduling (internal levels; x, y pixels of the finest level) ----

  // The modes of a scheduling step (the callers pass these numbers).
  enum {
    kModeStep = 0,        // a step of the background streaming, on the update thread
    kModeFill = 1,        // the synchronous fill of a new position
    kModeRenderData = 2,  // the render-data loop
  };
  // One scheduling step in one of the modes above. 1 when it consumed a
  // request, 0 when there was nothing to do or it had to stop.
  int Update(unsigned int x, unsigned int y, int mode);
  // Adds prefetch requests around the current position; 1 when there is work.
  int IdleTimeBlocks(int mode);
  // The sub-block mask to read for a request, or 0 (after requesting the
  // father's sub-blocks that must come first).
  unsigned int GetBlockIndexBoxMask(int x, int y, int level, unsigned int wanted, int importance);
  // A free read thread, marked busy for the caller; -1 on failure (error
  // 14), -2 when its connection is down.
  int GetFreeThread();
  // Hands a free thread its block: 1 when it is to read, 0 when not (the
  // caller then frees it with ReleaseThread).
  int PrepareAndReadBlock(int thread, int x, int y, int level, unsigned int mask, const tSon& son);
  // Wakes a thread handed a block by PrepareAndReadBlock.
  void StartThreadRead(int thread);
  // Reads the block handed to a taken thread's record on the calling thread
  // and gives the record back.
  void ReadOnCaller(int thread);
  // Gives a thread taken with GetFreeThread back unused.
  void ReleaseThread(int thread);
  int MarkIOError(int thread, int code);
  int IsFetched(int x, int y, int level);
  void Fetch(int x, int y, int level, int thread);
  void UnFetch(int thread);
  int PositionIsSet(int x, int y);

  // ---- Links and reading ----

  // The link of a block; may move (x, y, level) to a block to read first.
  // -1 when the block does not exist, else 0 with the link in *son (all -1
  // when it cannot be read yet).
  int FindLink(int* x, int* y, int* level, unsigned int mask, int depth, tSon* son);
  // The link of a level-0 block through its neighbours' side links or the
  // map's entry block.
  tSon FindBlockOnSides(int* x, int* y, int* level, int mapIndex, int flag);
  int ReadBlockThread(int thread);
  static unsigned ReadBlockThreadFunc(void* parameter);
  // Reads the block of a thread's record and copies it; 1 on success.
  int ReadCurrentBlock(int thread);
  // Copies a read block into the pool and the disk cache; 1.
  int CopyDataToPool(int thread, int mapIndex);
  // For a file source reads the root block over (x, y) (finest pixels)
  // synchronously; 1 when it is in the pool. 1 for a server source.
  int SetPosition(unsigned int x, unsigned int y);
  int ConnectClient(int thread);
  // Network source: waits until every read thread is free; 0 on time-out.
  int WaitForAllThreads(int check);
  // 1 when no read thread is busy with a block.
  int ReadsIdle();
  // Waits (polling, bounded) until no read thread is busy; 1 when idle.
  int WaitUntilReadsIdle(DWORD milliseconds);
  // The number of reads that have ended so far: taken before a scheduling
  // step, it lets WaitForReadEnd tell a read that ended since.
  uint64_t ReadsEnded() const { return m_nReadsEnded.load(std::memory_order_acquire); }
  // Waits at most `milliseconds` until a read ends after ReadsEnded() gave
  // `seen`, or no read is under way: what a scheduling step that handed
  // nothing out waits for before the next can hand out more. 1 when a read
  // ended since `seen`.
  int WaitForReadEnd(uint64_t seen, DWORD milliseconds);

  // ---- Header information (map 0) ----

  int GetGeoCoords(HDR_GEOCOORDSDATA* out);
  int GetHeightInfo(double* scale, double* offset);
  double GetMeterPerDegree();
  double GetMeterPerDegreeCorrection();
  double GetMeterPerPixel();
  // The database's x (or y) extent in metres: its extent in degrees times
  // metres per degree (0 without a header).
  double GetPictureExtentMetres(bool y);
  // The same in pixels of its finest level: metres over metres per pixel,
  // truncated into 0..4294967295 (0 without a positive metres per pixel).
  uint32_t GetPicturePixels(bool y);
  int GetBaseAndFlip(double* baseX, double* baseY, double* flipX, double* flipY, double* size);
  // The terrain engines' base and flip: on a globe (as the engine judges it
  // from the units) x runs east from 0 and y south from the north pole in
  // metres; on a flat map those of GetBaseAndFlip.
  void GetEngineBaseAndFlip(int globe, double* baseX, double* baseY, double* flipX, double* flipY);
  // The header key "GeoCoordSys" (null when there is none).
  int GetGeoCoordSys(int kind, const char* name, char** text);
  // The header key of that name; null when missing.
  int GetUserTag(int kind, const char* key, char** text);
  int IsMPTOptimizedInSize();
  int UseMPS(char** text, int* length);
  const char* GetNetErrorString();
  int GetThroughput() { return 0; }
  // The transfer cap the engine hands on (parameter 30); kept, not applied.
  void SetMaxTransferRate(unsigned int rate) { m_nMaxTransferRate = rate; }
  unsigned int GetMaxTransferRate() const { return m_nMaxTransferRate; }
  // Clears the error code (and the network unit's last error). 0.
  int ResetDiskError();
  void SetAbortCB(MPTAbortCallback callback);

  // ---- Block estimate (BlockEstimate.cpp) ----

  // The terrain engine's mapping of database units to pixels: a point (x, y)
  // lies at the engine pixel (x * xScale + xOffset, y * yScale + yOffset), and
  // 2^levelOffset engine pixels make one pixel of the database's finest level.
  struct tExtraDataParams {
    double xOffset = 0, xScale = 0, yOffset = 0, yScale = 0;
    int levelOffset = 0;
  };
  // Fills the parameters; 0, or an error code when there is no engine.
  using ExtraDataParamsSource = std::function<int(tExtraDataParams*)>;
  // Installed by the terrain engine over this database; empty: no engine.
  void SetExtraDataParamsSource(ExtraDataParamsSource source) { m_ExtraDataParams = std::move(source); }
  // How many 256 x 256 blocks cover up to three polygons at their
  // resolutions, the coarser levels included; 0 without an engine, for a
  // resolution of 0 or less, or without polygons.
  int CalculateNumBlocksInPolygons(int count, const _MPTPOLYGON* polygons);

  // ---- CBaseICacheManager ----

  INT_PTR GetICMParam(int id, int map) override;
  int SetICMParam(int id, int map, void* value) override;
  int GetReadThreadNum() override;
  void SetReadThreadNum(int count) override;
  tReadThreadData* GetReadThreadData(int thread) override;
  int GetMapListIndexFromId(int id, int from) override;
  int GetIdFromMapListIndex(int index) override;
  void SetRenderChannels(const char* channels) override;
  char* GetRenderChannels() override;

  // ---- IBlockManagerLink ----

  int GetLevelCount() override { return m_nLevels.load(); }
  CBlockPool* GetMapPool(int map) override;
  int GetMapIdentifier(int map, unsigned char id[16]) override;
  int GetMinimumFrame() override { return m_nMinFrame.load(); }
  int GetUseSubBlockMasks() override { return m_nUseMasks.load(); }
  int IsNotExist(int x, int y, int level) final;

  // ---- State ----

  int GetErrorCode() const { return m_nError.load(); }
  void SetErrorCode(int code) { m_nError.store(code); }
  int IsNetwork() const { return m_nNetwork.load(); }
  int IsGlobe() const { return m_nGlobe; }
  int GetStopFlag() const { return m_nStop.load(); }
  int GetRequestFrame() const { return m_nRequestFrame.load(); }
  void SetRequestFrame(int frame) { m_nRequestFrame.store(frame); }
  int IncrementRequestFrame() { return ++m_nRequestFrame; }
  void SetMinimumFrame(int frame) { m_nMinFrame.store(frame); }
  int GetCurrentMode() const { return m_nCurMode.load(); }
  void SetCurrentMode(int mode) { m_nCurMode.store(mode); }
  unsigned int GetCurrentX() const { return m_nCurX.load(); }
  unsigned int GetCurrentY() const { return m_nCurY.load(); }
  int GetMissingCounter() const { return m_nMissing.load(); }
  void ResetMissingCounter() { m_nMissing.store(0); }
  int GetRenderDataFlag() const { return m_nRenderData.load(); }
  void SetRenderDataFlag(int flag) { m_nRenderData.store(flag); }
  int GetReadBufferSize() const { return m_nReadBufferSize; }
  long long GetCounterFrequency() const { return m_llFrequency; }
  const char* GetSourceName() const { return m_szName; }
  const char* GetFullPath() const { return m_szFullPath; }
  CBlockPool* GetPool() { return m_Pools.empty() ? nullptr : m_Pools[0].get(); }
  CRequestList& GetRequestList() { return m_Requests; }
  NotExistList& GetNotExistList() { return m_NotExist; }
  CMapData* GetMapData() { return m_pMapData.get(); }
  CExtraDataLayerManager& GetExtraDataLayers() { return m_ExtraData; }
  INetSource* GetNetSource() { return m_pNet.get(); }
  // Blocks handed to read threads since opening (diagnostics and tests).
  long long GetReadsStarted() const { return m_nReadsStarted.load(); }

  // States of a read thread (busy marks): free (its done event is or will
  // be set), taken by a caller of GetFreeThread, reading a handed-over
  // block, or starting (connecting; it holds no block and signals itself
  // free). Only the thread itself, ReleaseThread and GetBlockForce make a
  // thread free again, so a thread is never handed a second block while it
  // reads one.
  enum { kThreadFree = 0, kThreadTaken = 1, kThreadReading = 2, kThreadStarting = 3 };
  int GetThreadState(int thread) const {
    return (thread >= 0 && thread < m_nRecords) ? m_pBusy[size_t(thread)].load() : -1;
  }
  // True once every read thread has started and signalled itself free (or
  // is at work): a fill started then waits for no thread to come up.
  bool ReadThreadsStarted() const {
    for (int t = 0; t < m_nRecords; ++t)
      if (m_pBusy[size_t(t)].load() == kThreadStarting) return false;
    return m_nRecords > 0;
  }

 private:
  struct tThreadStart {
    CBlockCacheManager* manager;
    int index;
  };
  struct tReadingEntry {
    int x = -1;
    int y = -1;
    int level = -1;
  };

  // Open's steps.
  void NameSource(const tDatabaseName& name);
  bool MakeFirstRecord();
  int OpenMap(const tDatabaseName& name);
  void ReadExtraDataLayers();
  int MakeThreadRecords();
  bool SizePool(int cacheSize, int levels, long long* slots, long long* slotSize);
  int MakePool(int cacheSize, int levels, int threads);
  int StartReadThreads(int threads);
  int CreateThreadRecord(int index);
  void DestroyThreadRecord(int index);
  int StartReadThread(int index);
  void SignalStop();
  void StopAndJoinThreads();
  tHeaderInfo* Info(int map = 0);
  tMapListEntry* Entry(int map);
  CXMLNode* HeaderRoot(int map = 0);
  int FatherSubBlock(int x, int y, int sub) const;
  // Runs use(cache) under the disk cache's lock when one is open. A manager
  // without one (every file source) takes no lock: the copy of each
  // sub-block would otherwise pass a lock that the update thread keeps
  // taking too.
  template <class Use>
  void WithDiskCache(Use use) {
    if (m_pDiskCacheRaw.load(std::memory_order_acquire) == nullptr) return;
    std::shared_lock<std::shared_mutex> lock(m_DiskCacheLock);
    if (m_pDiskCache) use(*m_pDiskCache);
  }
  // The request a scheduling step has chosen: a block and the sub-blocks to read.
  struct tRequestChoice {
    int x = 0, y = 0, level = 0;
    unsigned int mask = 0;
  };
  // Update's steps.
  void RecoverFromReadError(int mode);
  bool ChooseRequest(int mode, int minFrame, CBlockPool* pool, tRequestChoice* choice);
  int FetchRequest(int mode, tRequestChoice choice);
  unsigned char* FindBlock(int x, int y, int level, int* len, int* slot, bool request);
  tSon SideLink(int slot, int x, int y, int side);
  // FindLink for a caller that holds read thread heldThread (-1: none).
  int FindLinkWith(int* x, int* y, int* level, unsigned int mask, int depth, tSon* son, int heldThread);
  // A read thread is free again (its done event follows).
  void MarkThreadFree(int thread);
  // Copies the sub-blocks of a read block that its mask selects into the
  // pool (and the disk cache), moving b's read position past each; the
  // sub-blocks found not to exist.
  unsigned int CopySubBlocks(const tReadThreadData& r, CBlockPool* pool, const BIGBOX& box, int mapIndex,
                             tBufferedBlock& b);
  void MarkNotExisting(int x, int y, int level, unsigned int subs, const BIGBOX& box, int mapIndex,
                       const unsigned char* side, int sideLength, CBlockPool* pool);

  std::atomic<MPTAbortCallback> m_pAbortCB{nullptr};
  CExtraDataLayerManager m_ExtraData{1};
  unsigned int m_nMaxTransferRate = 0;
  std::mutex m_ReadingLock;
  std::vector<tReadingEntry> m_Reading;
  int m_nReadBufferSize = BCM_READ_BUFFER_SIZE;
  std::atomic<int> m_nNetwork{0};
  std::atomic<int> m_nError{0};
  long long m_llFrequency = 0;
  std::unique_ptr<CMapData> m_pMapData;
  std::atomic<int> m_nLevels{0};
  ExtraDataParamsSource m_ExtraDataParams;  // the browser's thread
  char m_szName[1024] = {};
  char m_szFullPath[2048] = {};
  tDatabaseName m_FullName;  // the source by its full path, for opening it again
  std::vector<std::unique_ptr<CBlockPool>> m_Pools;
  NotExistList m_NotExist;
  CRequestList m_Requests;
  // Thread records, their data buffers and busy marks; the arrays are made
  // before the threads start and are not changed while they run.
  std::unique_ptr<tReadThreadData[]> m_pThreads;
  std::vector<std::unique_ptr<unsigned char[]>> m_Buffers;
  std::unique_ptr<std::atomic<int>[]> m_pBusy;
  std::unique_ptr<std::atomic<int>[]> m_pEnded;  // set by each thread as its last act
  int m_nRecords = 0;
  bool m_bRecordsFinal = false;
  std::atomic<int> m_nThreads{1};
  std::vector<HANDLE> m_WaitHandles;  // the done events, then the stop event
  HANDLE m_hStopEvent = nullptr;
  std::atomic<int> m_nStop{1};
  std::atomic<int> m_nUseMasks{0};
  std::atomic<unsigned int> m_nCurX{0};
  std::atomic<unsigned int> m_nCurY{0};
  int m_nGlobe = 0;
  std::atomic<int> m_nCurMode{0};
  std::atomic<int> m_nRequestFrame{2};
  std::atomic<int> m_nMinFrame{2};
  std::atomic<int> m_nRenderData{0};
  std::atomic<int> m_nMissing{0};
  // The disk cache is replaced on the render thread while the update and
  // read threads use it: they hold the lock shared, opening and closing
  // hold it exclusively.
  mutable std::shared_mutex m_DiskCacheLock;
  std::unique_ptr<CacheDisk> m_pDiskCache;
  std::atomic<CacheDisk*> m_pDiskCacheRaw{nullptr};
  INT_PTR m_nParam1006 = 0;
  INT_PTR m_nParam1007 = 0;
  INT_PTR m_nParam1008 = 0;
  char m_szRenderChannels[12] = {'C', '0', '3', '2', 'H', '0', '1', '6', 0, 0, 0, 0};
  std::unique_ptr<INetSource> m_pNet;
  std::atomic<long long> m_nReadsStarted{0};
  bool m_bLinkSet = false;
  // What the prefetch scan (IdleTimeBlocks) knows to be complete: per level,
  // the positions around the camera's block whose every sub-block is in the
  // pool or known not to exist. Valid for one pool and while its drop count
  // stays the same, since only a slot that leaves its chain takes
  // sub-blocks away; a scan that cannot take the lock does without.
  struct tScanMemo {
    std::mutex lock;
    const CBlockPool* pool = nullptr;
    uint64_t drops = 0;
    uint64_t origin[POOL_MAX_LEVELS] = {};  // the camera's block at the level, packed
    uint32_t complete[POOL_MAX_LEVELS] = {};  // bit (dx + 2) + 5 (dy + 2)
  };
  tScanMemo m_ScanMemo;
  // Wakes WaitUntilReadsIdle and WaitForReadEnd when a read thread becomes
  // free.
  std::mutex m_IdleLock;
  std::condition_variable m_IdleCv;
  std::atomic<uint64_t> m_nReadsEnded{0};  // reads ended; written under m_IdleLock
};

// The process's block cache manager, or null (set by the database render
// object while a database is open).
CBlockCacheManager* GetBlockManager();
void SetBlockManager(CBlockCacheManager* manager);

// The thread that tells a server that this client leaves, started when a
// server source closes. Shut-down waits for it (closeNetThreadWaitMs), then
// asks it to stop and aborts its transfer, and joins it. 0.
int WaitForCloseNetThread();
// Keeps the handle of a new close thread (an earlier one is waited for
// first) and the function that aborts its transfer at shut-down (may be
// null).
void SetCloseNetThread(HANDLE thread, void (*abort)());
// The close thread's handle, or null.
HANDLE GetCloseNetThread();

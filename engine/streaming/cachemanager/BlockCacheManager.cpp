// The block cache manager: opening and closing, the renderer's block calls,
// parameters and header information. Scheduling is in BlockFetch.cpp, links,
// read threads and copying in BlockRead.cpp, the block estimate in
// BlockEstimate.cpp.
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/cachemanager/BlockManagerGlobal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "engine/core/math/Constants.h"
#include "engine/streaming/timings/StreamingTimings.h"
#include "engine/streaming/cachemanager/ThreadJoin.h"
#include "engine/streaming/dbname/DatabaseName.h"
#include "engine/streaming/engineiface/EngineGlobals.h"
#include "engine/streaming/local/ComUnitIOLocal.h"
#include "engine/streaming/mapdata/HeaderKeys.h"
#include "engine/streaming/mpt/UnitFactory.h"
#include "engine/streaming/pool/BlockAt.h"
#include "platform/log/Log.h"
#include "wximpl/sync/Events.h"
#include "wximpl/sync/Threads.h"
#include "wximpl/util/CopyText.h"
#include "wximpl/util/Win32Util.h"
#include "wximpl/xml/XMLTree.h"

// The process's current manager, not owned here. The release store and acquire load ensure that a
// thread which sees the pointer also sees what was written to the manager before it was set.
std::atomic<CBlockCacheManager*> BlockManager{nullptr};

namespace {

// Makes the network side of a server source in OpenMap; with none set, the manager opens without
// one.
std::atomic<NetSourceProvider> g_netSourceProvider{nullptr};

// The close thread and the function that aborts its transfer.
std::mutex g_closeThreadLock;
// Owned here until WaitForCloseNetThread takes it out and closes it. There is room for one thread
// only.
HANDLE g_closeThread = nullptr;
void (*g_closeThreadAbort)() = nullptr;


}  // namespace

CBlockCacheManager* GetBlockManager() { return BlockManager.load(std::memory_order_acquire); }
void SetBlockManager(CBlockCacheManager* manager) { BlockManager.store(manager, std::memory_order_release); }

void SetNetSourceProvider(NetSourceProvider provider) { g_netSourceProvider.store(provider); }
NetSourceProvider GetNetSourceProvider() { return g_netSourceProvider.load(); }

// Waits for the previous thread first, or its handle would be overwritten and never closed. The
// wait must stay ahead of the lock, because it takes the same mutex itself.
void SetCloseNetThread(HANDLE thread, void (*abort)()) {
  WaitForCloseNetThread();
  std::lock_guard<std::mutex> lock(g_closeThreadLock);
  g_closeThread = thread;
  g_closeThreadAbort = abort;
}

// The handle is only lent: WaitForCloseNetThread may close it at any time.
HANDLE GetCloseNetThread() {
  std::lock_guard<std::mutex> lock(g_closeThreadLock);
  return g_closeThread;
}

// Takes the handle and its abort function out under the lock, so that two callers cannot close the
// same handle, then waits with the lock released. A thread that outlasts the first wait is asked
// to stop and has its transfer aborted.
int WaitForCloseNetThread() {
  HANDLE thread;
  void (*abort)();
  {
    std::lock_guard<std::mutex> lock(g_closeThreadLock);
    thread = g_closeThread;
    abort = g_closeThreadAbort;
    g_closeThread = nullptr;
    g_closeThreadAbort = nullptr;
  }
  if (thread == nullptr) return 0;
  tStreamingTimings& t = GetStreamingTimings();
  if (WaitForSingleObject(thread, t.closeNetThreadWaitMs.load()) != WAIT_OBJECT_0) {
    OrvLog("streaming: the disconnect thread did not end in time; stopping it\n");
    RequestThreadStop(thread);
    if (abort != nullptr) abort();
    // The thread owns its client and text but uses the process's network
    // interface, which shut-down frees next: it is joined.
    while (WaitForSingleObject(thread, t.stopGraceMs.load()) != WAIT_OBJECT_0) {
      // Reached each time the grace period runs out; the handle is checked so that an invalid one
      // cannot keep this loop going for ever.
      DWORD code = 0;
      if (GetExitCodeThread(thread, &code) == 0) break;  // not a thread handle any more
      OrvLog("streaming: still waiting for the disconnect thread\n");
    }
  }
  CloseHandle(thread);
  return 0;
}

// ---------------------------------------------------------------------------
// Construction and destruction

CBlockCacheManager::CBlockCacheManager() {
  LONGLONG frequency = 0;
  QueryPerformanceFrequency(&frequency);
  m_llFrequency = frequency;
  // Manual reset: once set it wakes each waiter and stays set until MakeFirstRecord resets it.
  m_hStopEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  ResetLightObjects();
}

// The read threads end first, because they use the buffers, events, pools and network side that
// are released after them.
CBlockCacheManager::~CBlockCacheManager() {
  StopAndJoinThreads();
  // Cleared only while it still points here, so that a link set by another manager survives.
  if (m_bLinkSet && GetBlockManagerLink() == this) SetBlockManagerLink(nullptr);
  m_bLinkSet = false;
  for (int i = 0; i < m_nRecords; ++i) DestroyThreadRecord(i);
  m_pThreads.reset();
  m_Buffers.clear();
  m_pBusy.reset();
  m_nRecords = 0;
  // Closed while the pools still exist, since closing writes the cache out.
  DiskCacheClose();
  // The map data closes the units' files through this manager's
  // parameters; the pools go after it, since map entries point at them.
  if (m_pMapData) m_pMapData->Destroy();
  m_pMapData.reset();
  for (auto& pool : m_Pools)
    if (pool) pool->Destroy();
  m_Pools.clear();
  m_Requests.Destroy();
  m_NotExist.Destroy();
  m_pNet.reset();
  // Closed last of the handles, when no read thread can be waiting on it any more.
  if (m_hStopEvent != nullptr) CloseHandle(m_hStopEvent);
  m_hStopEvent = nullptr;
  ResetLightObjects();
}

// Read buffers are zeroed when made: nothing stale is ever read from them,
// and their pages are in place before the first block arrives, instead of
// being faulted in one by one while the view streams.
int CBlockCacheManager::CreateThreadRecord(int index) {
  tReadThreadData& r = m_pThreads[size_t(index)];
  // One byte more than nDataSize, so a read that keeps to nDataSize leaves a zero byte after the
  // data. Running out of memory gives null here, not an exception.
  m_Buffers[size_t(index)].reset(new (std::nothrow) unsigned char[size_t(m_nReadBufferSize) + 1]());
  if (!m_Buffers[size_t(index)]) return 0;
  r.pData = m_Buffers[size_t(index)].get();
  r.nDataSize = m_nReadBufferSize;
  // Both events reset themselves, so one signal lets one wait through.
  r.hRequestEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  r.hDoneEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  r.nPacked = 0;
  r.nReadPos = 0;
  r.nFailed = 0;
  m_pBusy[size_t(index)].store(kThreadStarting);
  // On failure the parts already made stay in the record, and the destructor releases them through
  // DestroyThreadRecord.
  return r.hRequestEvent != nullptr && r.hDoneEvent != nullptr;
}

// The thread must have ended before this. Each handle is tested and then cleared, so a half-made
// record or a second call does no harm.
void CBlockCacheManager::DestroyThreadRecord(int index) {
  tReadThreadData& r = m_pThreads[size_t(index)];
  if (r.hThread != nullptr) CloseHandle(r.hThread);
  if (r.hRequestEvent != nullptr) CloseHandle(r.hRequestEvent);
  if (r.hDoneEvent != nullptr) CloseHandle(r.hDoneEvent);
  r.hThread = r.hRequestEvent = r.hDoneEvent = nullptr;
  // pData only points into m_Buffers, which owns the memory released below.
  r.pData = nullptr;
  m_Buffers[size_t(index)].reset();
}

// Sets the stop flag and wakes every wait of the manager's threads: the
// free-thread wait, the idle wait, each read thread's request wait and any
// transfer under way.
void CBlockCacheManager::SignalStop() {
  // Set before the wake-ups, so that a thread which wakes finds the flag already there.
  m_nStop = 1;
  if (m_hStopEvent != nullptr) SetEvent(m_hStopEvent);
  {
    // The empty lock matters: a thread that has tested the flag under m_IdleLock but not begun to
    // wait holds the lock until it does, so the notification below cannot fall between the two and
    // be lost.
    std::lock_guard<std::mutex> lock(m_IdleLock);
  }
  m_IdleCv.notify_all();
  for (int i = 0; i < m_nRecords; ++i) {
    if (m_pThreads[size_t(i)].hRequestEvent != nullptr) SetEvent(m_pThreads[size_t(i)].hRequestEvent);
    if (m_pNet) m_pNet->AbortTransfer(i);
  }
}

// Signals the threads together, then joins them one at a time. Once one thread had to be stopped,
// the others get the after-stop wait instead of the ordinary one.
void CBlockCacheManager::StopAndJoinThreads() {
  SignalStop();
  tStreamingTimings& t = GetStreamingTimings();
  bool asked = false;
  for (int i = 0; i < m_nRecords; ++i) {
    tReadThreadData& r = m_pThreads[size_t(i)];
    if (r.hThread == nullptr) continue;
    const DWORD wait = asked ? t.readThreadCloseWaitAfterStopMs.load() : t.readThreadCloseWaitMs.load();
    // Captures nothing, so that it can be passed as a plain function; the manager and thread
    // number reach it through context.
    auto abort = [](void* context) {
      auto* self = static_cast<std::pair<CBlockCacheManager*, int>*>(context);
      if (self->first->m_pNet) self->first->m_pNet->AbortTransfer(self->second);
    };
    // Lives on the stack, which is enough because JoinThread is done with it when it returns.
    std::pair<CBlockCacheManager*, int> context(this, i);
    char what[64];
    std::snprintf(what, sizeof what, "read thread %d", i);
    // WaitForThread's wait, with the thread's ended word and its transfer cut short when it is stopped.
    if (JoinThread(r.hThread, wait, t.stopGraceMs.load(), &m_pEnded[size_t(i)], abort, &context, what) != 0)
      asked = true;
    CloseHandle(r.hThread);
    // Cleared so that DestroyThreadRecord does not close the handle a second time.
    r.hThread = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Opening

tMapListEntry* CBlockCacheManager::Entry(int map) {
  // Null until Open has made the map data, so Info and HeaderRoot give null then too.
  return m_pMapData ? m_pMapData->GetEntry(map) : nullptr;
}

tHeaderInfo* CBlockCacheManager::Info(int map) {
  tMapListEntry* e = Entry(map);
  return e != nullptr ? e->pInfo : nullptr;
}

// The node belongs to the map entry's header tree and must not be released by the caller.
CXMLNode* CBlockCacheManager::HeaderRoot(int map) {
  tMapListEntry* e = Entry(map);
  return (e != nullptr && e->pHeader != nullptr) ? e->pHeader->m_Tree.m_pRoot : nullptr;
}

// Opening runs in this order: the source's name, thread 0's record (the
// header request may use its buffer), the map and its header, the
// extra-data layers, the records of every read thread, the levels and the
// request list, the pool, the not-exist list, and last the read threads,
// once everything they use exists.
int CBlockCacheManager::Open(const char* name, int cacheSize, void*, void*) {
  return Open(ParseDatabaseName(name), cacheSize);
}

// Returns 0 or an error code. A failed opening leaves what it made in place for the destructor.
int CBlockCacheManager::Open(const tDatabaseName& name, int cacheSize) {
  ClearOpenFailure();
  const std::string text = name.Text();
  // A name exactly as long as the array is refused too, since the ending zero would not fit.
  if (text.empty() || text.size() >= sizeof m_szName) {
    static_assert(sizeof m_szName == HEADER_INFO_NAME_SIZE);
    NoteOpenFailure(tOpenFailure{eOpenFailure::kBadName, 0, text.empty() ? "no database name" : CMapData::NameTooLong()});
    return MAPDATA_ERR_UNIT_SETUP;
  }
  // The count is set early in the first opening and stays set if that fails later on, so another
  // attempt needs a new manager.
  if (m_nRecords != 0) return MAPDATA_ERR_UNIT_SETUP;  // opened once only
  NameSource(name);
  if (!m_pMapData) m_pMapData = std::make_unique<CMapData>();
  // Handed over before the header is read, so that the reading can already be aborted.
  m_pMapData->SetAbortCB(m_pAbortCB.load());
  if (!MakeFirstRecord()) return BCM_ERR_MEMORY;
  // From 0 up this is the map's list index, below 0 an error code.
  const int added = OpenMap(name);
  if (added < 0) return added;
  ReadExtraDataLayers();
  const int threads = MakeThreadRecords();

  tHeaderInfo* info = Info(0);
  if (info == nullptr) return MAPDATA_ERR_UNIT_SETUP;
  m_nGlobe = strcasecmp(info->Geo.szUnits, "LatLongGlobe") == 0 ? 1 : 0;
  if (std::strstr(info->szChannels, "E0") != nullptr) ExtradataChannel = 1;
  const int levels = info->nLevels;
  // Checked before the request list, the pool and the not-exist list are sized by it.
  if (levels < 1 || levels > POOL_MAX_LEVELS) return MAPDATA_ERR_KEY;
  m_nLevels = levels;
  m_Requests.Init(levels, 16, this);

  const int made = MakePool(cacheSize, levels, threads);
  if (made != 0) return made;
  m_NotExist.Init(levels);
  // Old-format files are read without sub-block masks.
  if (m_pMapData->GetOldFormat() != 0 && !m_nNetwork.load()) m_nUseMasks = 0;
  return StartReadThreads(threads);
}

// The source's name, its kind (a server or a server list, or a file) and its
// full path.
void CBlockCacheManager::NameSource(const tDatabaseName& name) {
  const std::string text = name.Text();
  CopyText(m_szName, sizeof m_szName, text.c_str());
  m_nNetwork = name.Streamed() ? 1 : 0;
  if (name.Streamed()) {
    CopyText(m_szFullPath, sizeof m_szFullPath, text.c_str());
    m_FullName = name;
  } else {
    // Null when the path cannot be resolved, for instance because the file does not exist; the
    // name as given is then used. The text comes from malloc, and free accepts null.
    char* full = realpath(name.path.c_str(), nullptr);
    CopyText(m_szFullPath, sizeof m_szFullPath, full != nullptr ? full : name.path.c_str());
    std::free(full);
    m_FullName = FileDatabaseName(m_szFullPath);
  }
  // Defaults, set before the header is read because reading it may change them through
  // SetICMParam.
  m_nUseMasks = 1;
  m_nThreads = 1;
}

// Thread 0's record, made first: the header request may use its buffer.
bool CBlockCacheManager::MakeFirstRecord() {
  m_pThreads.reset(new tReadThreadData[1]);
  m_Buffers.clear();
  m_Buffers.resize(1);
  m_pBusy.reset(new std::atomic<int>[1]);
  m_pEnded.reset(new std::atomic<int>[1]);
  m_pEnded[0] = 0;
  // Counted before the record is made, so that the destructor also cleans up one that failed
  // halfway.
  m_nRecords = 1;
  if (!CreateThreadRecord(0)) return false;
  // The flag and the event are reset together; either one left over from an earlier stop would end
  // the new threads at once.
  m_nStop = 0;
  ResetEvent(m_hStopEvent);
  return true;
}

// The map, its header read through the unit reader; for a server source
// also the network side. The map list index, or the opening code.
int CBlockCacheManager::OpenMap(const tDatabaseName& name) {
  // Set before the map is added, because reading its header already goes through this manager.
  m_pMapData->SetICacheManager(this);
  RegisterLocalUnitIO();
  const int index = m_pMapData->GetFreeIndex();
  const int added = m_pMapData->AddMapToList(index, 0, name);
  // Falls back to one thread with the stop flag up and frees the list index; thread 0's record
  // stays until destruction.
  if (added < 0) {
    m_nThreads = 1;
    m_nStop = 1;
    SetEvent(m_pThreads[0].hRequestEvent);
    m_pMapData->ClearListIndex(index);
    return added;
  }
  // Made only after the header was read, and only for a server source. m_pNet owns what the
  // provider returns.
  if (m_nNetwork.load()) {
    NetSourceProvider provider = GetNetSourceProvider();
    if (provider != nullptr) m_pNet.reset(provider(this));
  }
  return added;
}

// The extra-data layers that the header lists.
void CBlockCacheManager::ReadExtraDataLayers() {
  // A header without the key leaves the layers as they are, and a malformed list is only logged:
  // neither makes the opening fail.
  CXMLNode* root = HeaderRoot(0);
  if (root == nullptr) return;
  unsigned char* bytes = nullptr;
  int length = 0;
  if (root->GetKey(HDRKEY_LAYERMANAGER, &bytes, &length) != 0 && bytes != nullptr && length > 0) {
    m_ExtraData.ResetLayers();
    if (m_ExtraData.ReadLayers(bytes, length, nullptr) == 0)
      OrvLog("streaming: the database's extra-data layer list is malformed\n");
  }
  // Released even when the length was 0 and nothing was read from it.
  if (bytes != nullptr) CXMLTree::Release(bytes);
}

// The records of the final number of threads (the unit reader may have
// asked for more while the header was read), keeping thread 0's. The count.
int CBlockCacheManager::MakeThreadRecords() {
  // A request for 0 threads becomes 1, and one above BCM_MAX_THREADS is cut to it.
  const int threads = std::clamp(m_nThreads.load(), 1, BCM_MAX_THREADS);
  m_nThreads = threads;
  std::unique_ptr<tReadThreadData[]> records(new tReadThreadData[size_t(threads)]);
  // Copies the event handles and the buffer pointer. The pointer stays valid because the move
  // below hands over the same memory.
  records[0] = m_pThreads[0];
  m_pThreads = std::move(records);
  std::vector<std::unique_ptr<unsigned char[]>> buffers(static_cast<size_t>(threads));
  buffers[0] = std::move(m_Buffers[0]);
  m_Buffers = std::move(buffers);
  m_pBusy.reset(new std::atomic<int>[size_t(threads)]);
  m_pEnded.reset(new std::atomic<int>[size_t(threads)]);
  for (int i = 0; i < threads; ++i) {
    m_pBusy[size_t(i)] = kThreadStarting;
    m_pEnded[size_t(i)] = 0;
  }
  m_nRecords = threads;
  // From here SetReadThreadNum changes nothing, so the count cannot outgrow these arrays.
  m_bRecordsFinal = true;
  std::lock_guard<std::mutex> lock(m_ReadingLock);
  m_Reading.assign(size_t(threads), tReadingEntry());
  return threads;
}

// The pool's size: cacheSize x levels slots of the default size, more and
// larger ones for blocks larger than the read buffer, which then grows to
// the largest block. False when the pool would be too large.
bool CBlockCacheManager::SizePool(int cacheSize, int levels, long long* slots, long long* slotSize) {
  // At least one slot per level: a pool of no slots holds no block, so no
  // block would ever reach the view, and a negative count cannot be allocated.
  *slots = static_cast<long long>(cacheSize > 0 ? cacheSize : 1) * levels;
  *slotSize = BCM_SLOT_SIZE;
  // Needs map 0's entry to exist, which Open has checked through Info.
  const int maxBlock = Entry(0)->nMaxBlockSize;
  if (maxBlock > 0) {
    // Stays 0 when the header does not give it; the divisions below are skipped then.
    int boxes = 0;
    if (CXMLNode* root = HeaderRoot(0)) {
      char path[64];
      std::snprintf(path, sizeof path, HDRKEY_MAP_FORMAT "\\" HDRKEY_MAP_BLOCKBOXS, 0);
      root->GetKey(path, &boxes);
    }
    // With a buffer of 100000, a largest block of 150000 and 16 boxes, 1000 slots become 1500 and
    // a slot takes 150000 * 5 / 16 = 46875 bytes. The slots must be scaled before the buffer size
    // is raised, or the factor would be 1.
    if (maxBlock > m_nReadBufferSize) {
      *slots = static_cast<long long>(float(*slots) * (float(maxBlock) / float(m_nReadBufferSize)));
      if (boxes != 0) *slotSize = static_cast<long long>(maxBlock) * 5 / boxes;
      m_nReadBufferSize = maxBlock;
    }
    // Reached only when the block fits the buffer, since the case above already made slots five
    // times this quotient. Slots grow and their number shrinks: a block of 60000 in a buffer of
    // 100000 turns 1000 slots into 600.
    if (boxes > 0 && *slotSize < maxBlock / boxes) {
      *slotSize = static_cast<long long>(maxBlock) * 5 / boxes;
      *slots = static_cast<long long>(float(*slots) * (float(maxBlock) / float(m_nReadBufferSize)));
    }
  }
  // The scaling can round a small pool down to nothing.
  if (*slots < 1) *slots = 1;
  // Each factor is limited to INT_MAX before the two are multiplied, so the product fits in a long
  // long, and MakePool can narrow both to 32 bits.
  if (*slotSize < 1 || *slots > INT_MAX || *slotSize > INT_MAX || *slots * *slotSize > BCM_MAX_POOL_BYTES) {
    OrvLog("streaming: a pool of %lld slots of %lld bytes is too large\n", *slots, *slotSize);
    return false;
  }
  return true;
}

// The read buffers at their final size and the pool, shared by every map.
// 0 or BCM_ERR_MEMORY.
int CBlockCacheManager::MakePool(int cacheSize, int levels, int threads) {
  long long slots = 0, slotSize = 0;
  // Must run before the buffers are made, because it may raise m_nReadBufferSize.
  if (!SizePool(cacheSize, levels, &slots, &slotSize)) return BCM_ERR_MEMORY;
  // Thread 0's buffer was made before the header said how large blocks are.
  if (m_pThreads[0].nDataSize != m_nReadBufferSize) {
    // The buffer can be swapped here because no read thread is running yet; pData has to follow
    // it.
    m_Buffers[0].reset(new (std::nothrow) unsigned char[size_t(m_nReadBufferSize) + 1]());
    if (!m_Buffers[0]) return BCM_ERR_MEMORY;
    m_pThreads[0].pData = m_Buffers[0].get();
    m_pThreads[0].nDataSize = m_nReadBufferSize;
  }
  m_pBusy[0] = kThreadStarting;
  for (int k = 1; k < threads; ++k)
    if (!CreateThreadRecord(k)) return BCM_ERR_MEMORY;

  auto pool = std::make_unique<CBlockPool>();
  const tInitPool init = {levels, static_cast<int32_t>(slots), static_cast<int32_t>(slotSize), 8, 3, POOL_SUB_BLOCKS};
  if (pool->Init(&init) == 0) return BCM_ERR_MEMORY;
  m_Pools.clear();
  m_Pools.push_back(std::move(pool));
  tMapListEntry* entry = Entry(0);
  // The entry only borrows the pool, which m_Pools owns.
  entry->pPool = m_Pools[0].get();
  entry->nPoolNumber = 0;
  return 0;
}

// The wait handles (the done events, then the stop event), the process's
// link to this manager and the read threads. 0 or BCM_ERR_NO_THREAD.
int CBlockCacheManager::StartReadThreads(int threads) {
  // A done event's position is its thread's number, and the stop event follows at position
  // threads, so the index a wait returns tells which one fired.
  m_WaitHandles.clear();
  for (int i = 0; i < threads; ++i) m_WaitHandles.push_back(m_pThreads[size_t(i)].hDoneEvent);
  m_WaitHandles.push_back(m_hStopEvent);
  // Set before the first thread starts, so that the threads find the link in place.
  SetBlockManagerLink(this);
  m_bLinkSet = true;
  // If one cannot start, those already running go on until the destructor joins them.
  for (int i = 0; i < threads; ++i)
    if (!StartReadThread(i)) return BCM_ERR_NO_THREAD;
  return 0;
}

int CBlockCacheManager::StartReadThread(int index) {
  auto* start = new tThreadStart{this, index};
  unsigned id = 0;
  HANDLE h = _beginthreadex(nullptr, 0, &CBlockCacheManager::ReadBlockThreadFunc, start, 0, &id);
  if (h == nullptr) {
    // No thread exists to receive it, so it is freed here.
    delete start;
    return 0;
  }
  // The new thread may already be running when its handle is stored.
  m_pThreads[size_t(index)].hThread = h;
  return 1;
}

// Aborts the transfers first, then lets the network side disconnect on a thread of its own. The
// read threads are not joined here; the destructor does that.
void CBlockCacheManager::CloseNetConnections() {
  SignalStop();
  if (m_nNetwork && m_pNet) m_pNet->StartCloseThread();
}

// ---------------------------------------------------------------------------
// Disk cache

int CBlockCacheManager::DiskCacheOpen(const char* path, long long sizeBytes) {
  // The old cache goes even if no new one can be made. The result is 0 either way; HasDiskCache
  // tells whether there is one.
  DiskCacheClose();
  if (!m_nNetwork || path == nullptr || path[0] == '\0') return 0;
  // Whole slots only: room for ten and a half gives 10, and less than one slot gives no cache.
  const long long slots = sizeBytes / BCM_DISK_SLOT_SIZE;
  if (slots <= 0 || slots > INT_MAX) return 0;
  unsigned char id[16] = {};
  // The identifier comes from map 0's header, so this belongs after Open.
  GetMapIdentifier(0, id);
  auto cache = std::make_unique<CacheDisk>();
  if (cache->Init(path, static_cast<int>(slots), POOL_MAX_LEVELS, id, this) == 0) return 0;
  // Taken only after Init, so that the other users of the cache are not held up while its files
  // are set up.
  std::unique_lock<std::shared_mutex> lock(m_DiskCacheLock);
  m_pDiskCache = std::move(cache);
  m_pDiskCacheRaw.store(m_pDiskCache.get(), std::memory_order_release);
  return 0;
}

// Moves the cache out under the exclusive lock, which waits for holders of the shared lock to
// finish, and then writes it without the lock.
int CBlockCacheManager::DiskCacheClose() {
  std::unique_ptr<CacheDisk> cache;
  {
    std::unique_lock<std::shared_mutex> lock(m_DiskCacheLock);
    cache = std::move(m_pDiskCache);
    m_pDiskCacheRaw.store(nullptr, std::memory_order_release);
  }
  if (cache) {
    // When the pool could not be written, the files are deleted instead of being left for a later
    // run.
    if (cache->WritePoolToDisk() == 0) cache->DeleteCacheFiles();
    cache->Destroy();
  }
  return 0;
}

// Returns 1 with the path, or 0 with an empty text when there is no disk cache.
int CBlockCacheManager::DiskCacheGetLocation(char* out, int size) {
  std::shared_lock<std::shared_mutex> lock(m_DiskCacheLock);
  if (out == nullptr || size <= 0) return 0;
  if (!m_pDiskCache) {
    out[0] = '\0';
    return 0;
  }
  CopyText(out, size_t(size), m_pDiskCache->GetDataPath().c_str());
  return 1;
}

bool CBlockCacheManager::HasDiskCache() const {
  std::shared_lock<std::shared_mutex> lock(m_DiskCacheLock);
  return m_pDiskCache != nullptr;
}

// ---------------------------------------------------------------------------
// Blocks for the renderer

unsigned char* CBlockCacheManager::FindBlock(int x, int y, int level, int* len, int* slot, bool request) {
  // Turns the caller's coordinates into a pool block and the sub-block within it; coordinates
  // outside the level are not valid.
  const tBlockAt at = BlockAt(x, y, level, m_nLevels.load());
  if (!at.valid) return nullptr;
  CBlockPool* pool = GetPool();
  if (pool == nullptr) return nullptr;
  const int s = pool->GetBlockIndexBox(at.x, at.y, at.level, at.sub, 0);
  if (s >= 0) {
    // *len is also an input: 0 says that the caller wants no data, so it must be set to something
    // else before the call.
    if (len == nullptr || slot == nullptr || *len == 0) return nullptr;
    // Read threads may reuse the slot while it is being read, so the values are copied first and
    // then checked.
    const int offset = pool->Cluster(s).nOffset[at.sub].load();
    const int size = pool->Cluster(s).nSize[at.sub].load();
    unsigned char* data = pool->GetSlotData(s);
    if (offset < 0 || size < 0 || data == nullptr) return nullptr;  // recycled meanwhile
    *len = size;
    *slot = s;
    // No Lock is taken here; GetBlockAndLockSlot is for callers that hold on to the data.
    pool->Attach(s);
    return data + offset;
  }
  if (!request) return nullptr;
  // A sub-block known not to exist, one in an empty block, or a call with *len of 0 is counted as
  // missing and not requested, so that nothing is fetched in vain.
  if (IsNotExistBox(at.x, at.y, at.level, at.sub) != 0 || (len != nullptr && *len == 0) ||
      pool->GetBlockState(at.x, at.y, at.level, 0) == POOL_STATE_EMPTY_BLOCK) {
    ++m_nMissing;
    return nullptr;
  }
  // The call does not wait: it returns null, and the caller asks again in a later frame.
  m_Requests.AddBox(at.x, at.y, at.level, at.sub, m_nRequestFrame.load(), at.level + ExtraDepth.load());
  return nullptr;
}

// The fourth argument is ignored.
unsigned char* CBlockCacheManager::GetBlock(int x, int y, int level, int, int* len, int* slot) {
  return FindBlock(x, y, level, len, slot, true);
}

// Finds the block, or requests it, and then locks it. On success the caller owes an UnLock of
// *slot; on null no lock is held.
unsigned char* CBlockCacheManager::GetBlockAndLockSlot(int x, int y, int level, int* len, int* slot) {
  unsigned char* data = GetBlock(x, y, level, 0, len, slot);
  if (data == nullptr) return nullptr;
  CBlockPool* pool = GetPool();
  const tBlockAt at = BlockAt(x, y, level, m_nLevels.load());
  int offset = 0, size = 0;
  // Looked up afresh, because the slot found above may have been reused in between. The slot,
  // offset and size obtained under the lock are the ones returned.
  const int s = pool->LockBox(at.x, at.y, at.level, at.sub, 0, &offset, &size);
  if (s < 0) return nullptr;
  unsigned char* base = pool->GetSlotData(s);
  if (base == nullptr) {
    // The lock was already taken, so it must be given back before failing.
    pool->UnLock(s);
    return nullptr;
  }
  *len = size;
  *slot = s;
  return base + offset;
}

// Tells whether a slot still holds the same block at the same address and length as when the
// caller got it. It neither locks nor requests anything.
int CBlockCacheManager::CheckLockedBlock(int x, int y, int level, int slot, const unsigned char* data, int len) {
  CBlockPool* pool = GetPool();
  const tBlockAt at = BlockAt(x, y, level, m_nLevels.load());
  if (pool == nullptr || !pool->IsValidSlot(slot) || !at.valid) return 0;
  const tPoolItem& item = pool->Item(slot);
  if (item.nX.load() != at.x || item.nY.load() != at.y || item.nLevel.load() != at.level) return 0;
  const int offset = pool->Cluster(slot).nOffset[at.sub].load();
  const int size = pool->Cluster(slot).nSize[at.sub].load();
  unsigned char* base = pool->GetSlotData(slot);
  if (offset < 0 || base == nullptr || base + offset != data || size != len) return 0;
  return 1;
}

void CBlockCacheManager::Lock(int slot, int) {
  if (CBlockPool* pool = GetPool()) pool->Lock(slot);
}

void CBlockCacheManager::UnLock(int slot, int) {
  if (CBlockPool* pool = GetPool()) pool->UnLock(slot);
}

void CBlockCacheManager::SetAttach(int x, int y, int level) {
  CBlockPool* pool = GetPool();
  const tBlockAt at = BlockAt(x, y, level, m_nLevels.load());
  if (pool == nullptr || !at.valid) return;
  // Asks for the block as a whole, so a slot of it will do even if this sub-block is not in it.
  const int s = pool->GetBlockIndex(at.x, at.y, at.level, 0);
  if (s >= 0) pool->Attach(s);
}

// Returns 1 when the block has no son in the quarter that holds x, y. A result of 0 can also mean
// that the block is not in the pool and the answer is unknown.
int CBlockCacheManager::GetBlockFinalInfo(int x, int y, int level) {
  if (level == 0) return 1;
  CBlockPool* pool = GetPool();
  const tBlockAt at = BlockAt(x, y, level, m_nLevels.load());
  if (pool == nullptr || !at.valid) return 0;
  const int s = pool->GetBlockIndexBox(at.x, at.y, at.level, at.sub, 0);
  if (s < 0) return 0;
  BIGBOX box;
  int sideLength = 0;
  // The expected coordinates go along because the slot may have been reused since the lookup.
  if (pool->CopyBlockHead(s, at.x, at.y, at.level, &box, nullptr, 0, &sideLength) == 0) return 0;
  return box.Sons[QuarterAt(x, y)].nPos == SON_POS_NONE ? 1 : 0;
}

// Returns 0 only when something shows that the sub-block is missing; in doubt it returns 1. The
// pool's own record is asked first, then the not-exist marks, then the father's list of sons.
int CBlockCacheManager::ExistOnDisk(int x, int y, int level) {
  CBlockPool* pool = GetPool();
  const tBlockAt at = BlockAt(x, y, level, m_nLevels.load());
  if (pool == nullptr || !at.valid) return 0;
  // The block being in the pool says nothing of this sub-block when the read
  // found it empty (outside the data of a partly filled block) or found no
  // sub-blocks at all: such a sub-block never comes, and a view waiting for
  // it would never be complete.
  unsigned int present = 0, marked = 0;
  const int first = pool->GetBlockMasks(at.x, at.y, at.level, &present, &marked, 0);
  // Sub-block 5 is bit 0x20.
  const unsigned int bit = 1u << at.sub;
  if ((present & bit) != 0) return 1;
  if ((marked & bit) != 0 || IsNotExist(at.x, at.y, at.level)) return 0;
  if (first >= 0) return pool->Item(first).nState.load() == POOL_STATE_EMPTY_BLOCK ? 0 : 1;
  // The top level has no father to ask.
  if (at.level == 0) return 1;
  // The father's record is read from the slot that holds the sub-block with
  // the son's own index, as it always was; any slot of the father has it.
  const int fx = at.x >> 1, fy = at.y >> 1;
  const int f = pool->GetBlockIndexBox(fx, fy, at.level - 1, at.sub, 0);
  // Without the father nothing speaks against the block, so it counts as existing.
  if (f < 0) return 1;
  BIGBOX box;
  int sideLength = 0;
  if (pool->CopyBlockHead(f, fx, fy, at.level - 1, &box, nullptr, 0, &sideLength) == 0) return 1;
  return box.Sons[SonQuarter(at.x, at.y)].nPos == SON_POS_NONE ? 0 : 1;
}

int CBlockCacheManager::IsNotExist(int x, int y, int level) { return m_NotExist.IsInList(x, y, level); }

void CBlockCacheManager::SignAsNotExist(int x, int y, int level) { m_NotExist.AddToList(x, y, level); }

// A mark on the whole block covers each of its sub-blocks; otherwise the sub-block's own bit
// decides.
int CBlockCacheManager::IsNotExistBox(int x, int y, int level, int sub) {
  if (m_NotExist.IsInList(x, y, level)) return 1;
  CBlockPool* pool = GetPool();
  // This range check also keeps the shift below within the mask.
  if (pool == nullptr || sub < 0 || sub >= POOL_SUB_BLOCKS) return 0;
  // A block may fill several slots; the mark may be in any of them.
  unsigned int marked = 0;
  pool->GetBlockMasks(x, y, level, nullptr, &marked, 0);
  return (marked >> sub) & 1u;
}

// Counts slots with at least one sub-block, so a block spread over two slots counts twice. Read
// threads may change the pool meanwhile, so the number is a snapshot.
int CBlockCacheManager::GetNumOfValidBlocks() {
  CBlockPool* pool = GetPool();
  if (pool == nullptr) return 0;
  int count = 0;
  for (int s = 0; s < pool->GetNumSlots(); ++s) {
    if (pool->Item(s).nLevel.load() < 0) continue;
    for (int k = 0; k < POOL_SUB_BLOCKS; ++k)
      if (pool->Cluster(s).nOffset[k].load() >= 0) {
        ++count;
        break;
      }
  }
  return count;
}

// ---------------------------------------------------------------------------
// Header information

int CBlockCacheManager::GetGeoCoords(HDR_GEOCOORDSDATA* out) {
  tHeaderInfo* info = Info(0);
  if (info == nullptr || out == nullptr) return -1;
  *out = info->Geo;
  return 0;
}

int CBlockCacheManager::GetHeightInfo(double* scale, double* offset) {
  tHeaderInfo* info = Info(0);
  if (info == nullptr) return -1;
  if (scale != nullptr) *scale = info->dHeightScale;
  if (offset != nullptr) *offset = info->dHeightOffset;
  return 0;
}

// Rounds the constant to a power of two by rounding its logarithm: a value between about 92,700
// and 185,300 gives 2^17 = 131072. GetMeterPerDegreeCorrection gives the ratio between the two. A
// flat map uses 1.
double CBlockCacheManager::GetMeterPerDegree() {
  if (!m_nGlobe) return 1.0;
  return std::pow(2.0, std::nearbyint(std::log2(kMetresPerDegree)));
}

double CBlockCacheManager::GetMeterPerDegreeCorrection() {
  if (!m_nGlobe) return 1.0;
  return GetMeterPerDegree() / kMetresPerDegree;
}

double CBlockCacheManager::GetMeterPerPixel() {
  tHeaderInfo* info = Info(0);
  if (info == nullptr) return 0.0;
  // On a globe dMPP is in degrees, so it is scaled with the same rounded factor as the extent,
  // which cancels out in GetPicturePixels.
  return m_nGlobe ? info->dMPP * GetMeterPerDegree() : info->dMPP;
}

double CBlockCacheManager::GetPictureExtentMetres(bool y) {
  HDR_GEOCOORDSDATA geo;
  if (GetGeoCoords(&geo) != 0) return 0.0;
  // The absolute value, since either axis may run downwards.
  return std::fabs(y ? geo.y2 - geo.y1 : geo.x2 - geo.x1) * GetMeterPerDegree();
}

uint32_t CBlockCacheManager::GetPicturePixels(bool y) {
  const double mpp = GetMeterPerPixel();
  // Written as a negation so that a NaN is refused as well.
  if (!(mpp > 0.0)) return 0;
  // Part of a pixel is dropped: 1000 metres at 0.3 metres per pixel give 3333.
  const double pixels = std::trunc(GetPictureExtentMetres(y) / mpp);
  if (!(pixels >= 0.0)) return 0;
  // Limited before the cast, because converting a double that is out of range is undefined.
  return pixels >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(pixels);
}

// Gives the sign that makes each axis run upwards and the shift that brings the map's lower edge
// into the first square. The size and signs are written even when the call then fails for a size
// that is not positive; the bases are not.
int CBlockCacheManager::GetBaseAndFlip(double* baseX, double* baseY, double* flipX, double* flipY, double* size) {
  tHeaderInfo* info = Info(0);
  if (info == nullptr) return -1;
  double s = info->dMPP;
  // The side of a top-level square: 5 levels at 0.5 metres per pixel give 16 * 256 * 0.5 = 2048.
  if (!m_nGlobe) s = std::ldexp(1.0, m_nLevels.load() - 1) * 256.0 * info->dMPP;
  const HDR_GEOCOORDSDATA& g = info->Geo;
  const double fx = g.x2 > g.x1 ? 1.0 : -1.0;
  const double fy = g.y2 > g.y1 ? 1.0 : -1.0;
  if (size != nullptr) *size = s;
  if (flipX != nullptr) *flipX = fx;
  if (flipY != nullptr) *flipY = fy;
  if (s <= 0.0) return -1;
  // With a size of 2048, edges 5000 and 9000 give base -4096, so 5000 lands at 904. Reversed edges
  // are negated first: -9000 rounds down to -10240, the base is 10240, and the edge lands at 1240.
  if (baseX != nullptr) *baseX = -(std::floor(std::min(g.x1 * fx, g.x2 * fx) / s) * s);
  if (baseY != nullptr) *baseY = -(std::floor(std::min(g.y1 * fy, g.y2 * fy) / s) * s);
  return 0;
}

// On a globe the four outputs must not be null. On a flat map GetBaseAndFlip's failure is not
// passed on and may leave them untouched, so callers should set them beforehand.
void CBlockCacheManager::GetEngineBaseAndFlip(int globe, double* baseX, double* baseY, double* flipX, double* flipY) {
  if (!globe) {
    double size = 0.0;
    GetBaseAndFlip(baseX, baseY, flipX, flipY, &size);
    return;
  }
  *baseX = 0.0;
  *flipX = 1.0;
  *baseY = GetMeterPerDegree() * 180.0;
  *flipY = -1.0;
}

int CBlockCacheManager::GetGeoCoordSys(int, const char*, char** text) {
  if (text == nullptr) return -1;
  *text = nullptr;
  // *text is already null here, so after a failure in the header the caller finds no stale
  // pointer.
  CXMLNode* root = HeaderRoot(0);
  if (root == nullptr) return -1;
  return root->GetKey(HDRKEY_GEOCOORDSYS, text) != 0 && *text != nullptr ? 0 : -1;
}

int CBlockCacheManager::GetUserTag(int, const char* key, char** text) {
  if (text == nullptr || key == nullptr) return -1;
  *text = nullptr;
  CXMLNode* root = HeaderRoot(0);
  if (root == nullptr) return -1;
  // The user tag's key is accepted in upper or lower case and replaced by the header's own
  // spelling; other keys go through as written.
  const char* path = strcasecmp(key, HDRKEY_USERTAG) == 0 ? HDRKEY_USERTAG : key;
  return root->GetKey(path, text) != 0 && *text != nullptr ? 0 : -1;
}

int CBlockCacheManager::IsMPTOptimizedInSize() {
  CXMLNode* root = HeaderRoot(0);
  if (root == nullptr) return 0;
  char path[64];
  std::snprintf(path, sizeof path, HDRKEY_MAP_FORMAT "\\" HDRKEY_MAP_OPTIMIZESIZE, 0);
  // Stays 0 when the header lacks the key, and only a value of exactly 1 counts.
  int value = 0;
  root->GetKey(path, &value);
  return value == 1 ? 1 : 0;
}

// The result is 0 in every case; whether there is a text shows only in the outputs, which are
// cleared first.
int CBlockCacheManager::UseMPS(char** text, int* length) {
  if (text != nullptr) *text = nullptr;
  if (length != nullptr) *length = 0;
  if (m_nNetwork && m_pNet && text != nullptr && length != nullptr) m_pNet->GetMps(text, length);
  return 0;
}

const char* CBlockCacheManager::GetNetErrorString() {
  if (!m_nNetwork || !m_pNet) return nullptr;
  return m_pNet->GetNetErrorString();
}

int CBlockCacheManager::ResetDiskError() {
  m_nError = 0;
  if (m_nNetwork && m_pNet) m_pNet->ResetError();
  return 0;
}

void CBlockCacheManager::SetAbortCB(MPTAbortCallback callback) {
  // Kept here as well, because the map data may not exist yet; Open hands it on then.
  m_pAbortCB.store(callback);
  if (m_pMapData) m_pMapData->SetAbortCB(callback);
}

// ---------------------------------------------------------------------------
// Parameters

INT_PTR CBlockCacheManager::GetICMParam(int id, int map) {
  // The ids listed here are the manager's own; others go to the map data together with the map
  // number.
  switch (id) {
    case ICMPARAM_NETWORK:
      return m_nNetwork.load();
    case ICMPARAM_USE_MASKS:
      return m_nUseMasks.load();
    case ICMPARAM_THREAD_COUNT:
      return m_nThreads.load();
    case ICMPARAM_RENDER_CHANNELS:
      // The address of the manager's own array, not a copy, so it is valid only as long as the
      // manager.
      return reinterpret_cast<INT_PTR>(m_szRenderChannels);
    case ICMPARAM_VALUE_1006:
      return m_nParam1006;
    case ICMPARAM_OLD_HEADER_ALLOWED:
      return m_nParam1007;
    case ICMPARAM_VALUE_1008:
      return m_nParam1008;
    default:
      break;
  }
  if (!m_pMapData) return 0;
  return m_pMapData->GetMapParam(id, map);
}

int CBlockCacheManager::SetICMParam(int id, int map, void* value) {
  // For most ids the pointer itself carries the number; only the render channels pass a real text.
  const INT_PTR number = reinterpret_cast<INT_PTR>(value);
  switch (id) {
    case ICMPARAM_NETWORK:
      m_nNetwork = number != 0 ? 1 : 0;
      return 1;
    case ICMPARAM_USE_MASKS:
      m_nUseMasks = static_cast<int>(number);
      return 1;
    case ICMPARAM_OLD_FORMAT:
      if (m_pMapData) m_pMapData->SetOldFormat(static_cast<int>(number));
      return 1;
    case ICMPARAM_THREAD_COUNT:
      // Accepted with 1 even after the records are final, when the count no longer changes.
      SetReadThreadNum(static_cast<int>(number));
      return 1;
    case ICMPARAM_RENDER_CHANNELS:
      SetRenderChannels(static_cast<const char*>(value));
      return 1;
    case ICMPARAM_VALUE_1006:
      m_nParam1006 = number;
      return 1;
    case ICMPARAM_OLD_HEADER_ALLOWED:
      m_nParam1007 = number;
      return 1;
    case ICMPARAM_VALUE_1008:
      m_nParam1008 = number;
      return 1;
    default:
      break;
  }
  if (!m_pMapData) return 0;
  return m_pMapData->SetMapParam(id, map, value);
}

int CBlockCacheManager::GetReadThreadNum() { return m_nThreads.load(); }

void CBlockCacheManager::SetReadThreadNum(int count) {
  // The records are re-made for the new count only while opening, before
  // any thread runs.
  if (m_bRecordsFinal) return;
  // Stored unchecked; MakeThreadRecords brings it into range.
  m_nThreads = count;
}

tReadThreadData* CBlockCacheManager::GetReadThreadData(int thread) {
  if (thread < 0 || thread >= m_nRecords || !m_pThreads) return nullptr;
  return &m_pThreads[size_t(thread)];
}

int CBlockCacheManager::GetMapListIndexFromId(int id, int) {
  return m_pMapData ? m_pMapData->GetMapListIndexFromId(id) : -1;
}

int CBlockCacheManager::GetIdFromMapListIndex(int index) {
  return m_pMapData ? m_pMapData->GetIdFromMapListIndex(index) : -1;
}

void CBlockCacheManager::SetRenderChannels(const char* channels) {
  // The whole array is zeroed and at most its size less 4 is copied, so the last four bytes stay
  // zero and the text is always ended.
  std::memset(m_szRenderChannels, 0, sizeof m_szRenderChannels);
  if (channels != nullptr) std::strncpy(m_szRenderChannels, channels, sizeof m_szRenderChannels - 4);
}

char* CBlockCacheManager::GetRenderChannels() { return m_szRenderChannels; }

CBlockPool* CBlockCacheManager::GetMapPool(int map) {
  // Map 0 is answered from the manager's own pool, without needing a map entry.
  if (map == 0) return GetPool();
  tMapListEntry* e = Entry(map);
  return e != nullptr ? e->pPool : nullptr;
}

int CBlockCacheManager::GetMapIdentifier(int map, unsigned char id[16]) {
  // Cleared first, so that without a header the caller gets zeros and a result of 0.
  std::memset(id, 0, 16);
  tHeaderInfo* info = Info(map);
  if (info == nullptr) return 0;
  std::memcpy(id, info->MapHandle, 16);
  return 1;
}

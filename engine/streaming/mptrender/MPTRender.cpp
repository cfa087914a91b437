#include "engine/streaming/mptrender/MPTRender.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "engine/streaming/timings/StreamingTimings.h"
#include "engine/streaming/cachemanager/ThreadJoin.h"
#include "engine/streaming/dbname/DatabaseName.h"
#include "engine/streaming/diskcache/DiskCacheInit.h"
#include "engine/streaming/engineiface/EngineGlobals.h"
#include "engine/streaming/engineiface/IDecodedBlockCache.h"
#include "engine/streaming/engineiface/ITerrainEngineFactory.h"
#include "platform/agl/Agl.h"
#include "platform/carbon/Debugger.h"
#include "platform/log/Log.h"
#include "wximpl/sync/Events.h"
#include "wximpl/sync/Threads.h"

namespace {

struct tErrorText {
  int code;
  const char* text;
};

const tErrorText kErrorTexts[] = {
    {0, "EVERY THING IS COOL"},
    {7, "YOU GOT TILE HEIGHT"},
    {14, "READ FAILED"},
    {-1, "CANT OPEN MPT FILE"},
    {-2, "CANT CREATE UP DATETHREAD"},
    {-3, "SIZE X MUST DIVIED BY 8"},
    {-4, "SIZE Y MUST DIVIED BY 2"},
    {-5, "INSIDE THE GROUND"},
    {-6, "CAN'T SET NEW POSITION"},
    {-8, "NOT THE SAME MAJOR VERSION"},
    {-9, "SIZE TOO SMALL"},
    {-10, "BUFFERS ARE NULLS"},
    {-11, "CHECK MPTDLL VERSION"},
    {-12, "NOT ENOUGH MEMORY"},
    {-13, "ZOOM FACTOR ERROR"},
    {-15, "CAN'T GET GEOCOORDS"},
    {-16, "CAN'T OPEN MPV FILE"},
    {-17, "CAN'T READ MPV FILE"},
    {-18, "ERROR READING MPS FILE"},
    {-19, "INVALID ENGINE TYPE"},
    {-27, "Terrain database does not exist"},
    {-28, "Opening this terrain database requires a later version of Orvandel."},
    {-29, "The server configuration prevents opening this terrain database."},
    {-30, "Cannot open terrain database, file may be corrupted."},
    {-31, "The server has reached maximum number of concurrent users. Please try again later."},
};

const char* const kUnknownError = "Unknown Mpt Errors";

}  // namespace

unsigned int MPTPixelsToFinest(double enginePixels, int shift) {
  unsigned int v;
  if (!(enginePixels > 0.0))
    v = 0;  // negative, zero and not a number
  else if (enginePixels >= 4294967295.0)
    v = 0xFFFFFFFFu;
  else
    v = static_cast<unsigned int>(enginePixels);
  if (shift <= 0) return v;
  return shift >= 32 ? 0u : v >> shift;
}

CMPTRender* g_pMPTRender = nullptr;
IMPTEngine* g_pMPTEngine = nullptr;

int OpenGlobalDiskCache(const char* path, long long size) {
  g_GlobalDiskCacheInit.nSize = size;
  if (path != nullptr) {
    std::strncpy(g_GlobalDiskCacheInit.szPath, path, sizeof g_GlobalDiskCacheInit.szPath - 1);
    g_GlobalDiskCacheInit.szPath[sizeof g_GlobalDiskCacheInit.szPath - 1] = '\0';
  }
  CBlockCacheManager* manager = g_pMPTRender != nullptr ? g_pMPTRender->GetManager() : nullptr;
  if (manager == nullptr) return 0;
  return manager->DiskCacheOpen(g_GlobalDiskCacheInit.szPath, g_GlobalDiskCacheInit.nSize);
}

CMPTRender::CMPTRender() = default;

CMPTRender::~CMPTRender() {
  if (m_pManager != nullptr) Close();
  if (m_pEngine != nullptr) {
    m_pEngine->UnInit();
    delete m_pEngine;
    m_pEngine = nullptr;
  }
}

const char* CMPTRender::GetErrorString(int code) {
  for (const tErrorText& e : kErrorTexts)
    if (e.code == code) return e.text;
  return kUnknownError;
}

int CMPTRender::count_bits(uint32_t value) {
  int n = 0;
  for (; value != 0; value &= value - 1) ++n;
  return n;
}

int CMPTRender::MyAGLReportError() {
  const GLenum code = aglGetError();
  if (code == AGL_NO_ERROR) return 0;
  char message[256];
  std::snprintf(message, sizeof message, "AGL: %s", reinterpret_cast<const char*>(aglErrorString(code)));
  DebugStr(message);
  return static_cast<int>(code);
}

void CMPTRender::SetNetGuid(const GUID* guid) {
  if (guid != nullptr) m_NetGuid = *guid;
}

// ---------------------------------------------------------------------------
// Opening and closing

int CMPTRender::Open(const char* name, int cacheSize, void*, int* engineTypes) {
  return Open(ParseDatabaseName(name), cacheSize, engineTypes);
}

int CMPTRender::Open(const tDatabaseName& name, int cacheSize, int* engineTypes) {
  m_OpenName = name;
  // A database still open is closed first: replacing its manager would leave
  // its update and read threads running on a manager nobody deletes.
  if (m_pManager != nullptr) Close();
  auto* manager = new (std::nothrow) CBlockCacheManager();
  if (manager == nullptr) return MPT_ERR_NO_MEMORY;
  manager->SetAbortCB(m_pAbortCB.load());
  m_pManager = manager;
  SetBlockManager(manager);
  manager->SetICMParam(ICMPARAM_OLD_HEADER_ALLOWED, 0, reinterpret_cast<void*>(m_nParam1007));
  manager->SetICMParam(ICMPARAM_VALUE_1008, 0, reinterpret_cast<void*>(m_nParam1008));

  m_OpenFailure = tOpenFailure();
  const int rc = manager->Open(name, cacheSize);
  if (rc != 0) {
    m_OpenFailure = manager->GetOpenFailure();
    DestroyManager();
    return rc;
  }
  if (engineTypes != nullptr) *engineTypes = GetAvailableEngineTypes();
  if (manager->SetPosition(0, 0) == 0) {
    DestroyManager();
    return MPT_ERR_CANT_SET_POSITION;
  }

  InitializeCriticalSection(&m_CS);
  m_nState = MPT_UPDATE_HELD;  // held until the engine exists
  m_nStop = 0;
  m_nThreadEnded = 0;
  unsigned id = 0;
  m_hUpdateThread = _beginthreadex(nullptr, 0, &CMPTRender::UpdateThreadFunc, this, 0, &id);
  if (m_hUpdateThread == nullptr) {
    DestroyManager();
    return MPT_ERR_NO_UPDATE_THREAD;
  }
  return 0;
}

void CMPTRender::DestroyManager() {
  m_nStop = 1;
  if (m_pManager != nullptr) m_pManager->CloseNetConnections();
  if (m_hUpdateThread != nullptr) {
    tStreamingTimings& t = GetStreamingTimings();
    // WaitForThread's wait, with the thread's ended word: a closer asked to stop itself still waits for it.
    JoinThread(m_hUpdateThread, t.updateThreadCloseWaitMs.load(), t.stopGraceMs.load(), &m_nThreadEnded, nullptr,
               nullptr, "the update thread");
    CloseHandle(m_hUpdateThread);
    m_hUpdateThread = nullptr;
  }
  if (m_CS != nullptr) DeleteCriticalSection(&m_CS);
  m_CS = nullptr;
  if (GetBlockManager() == m_pManager) SetBlockManager(nullptr);
  delete m_pManager;
  m_pManager = nullptr;
}

void CMPTRender::HoldAndSettle() {
  m_nState = MPT_UPDATE_HELD;
  // A step in progress ends before the caller goes on.
  if (m_CS != nullptr) {
    EnterCriticalSection(&m_CS);
    LeaveCriticalSection(&m_CS);
  }
}

int CMPTRender::Close() {
  if (m_pManager == nullptr) return MPT_ERR_NOT_OPEN;
  if (m_pEngine != nullptr) {
    // The update thread reads the engine's cache: it is held first.
    const int previous = m_nState.load();
    HoldAndSettle();
    const int rc = m_pEngine->UnInit();
    if (rc != 0) {
      m_nState = previous;
      return rc;
    }
  }
  DestroyManager();
  GetTerrainEngineFactory()->FreeTerrainGM();
  return 0;
}

int CMPTRender::InitEngine(int type, int cacheSize) {
  if (m_pManager == nullptr) return MPT_ERR_NOT_OPEN;
  if (type != 1 && type != 2) return MPT_ERR_INVALID_ENGINE;
  HoldAndSettle();
  if (m_pEngine != nullptr) {
    m_pEngine->UnInit();
    delete m_pEngine;
    m_pEngine = nullptr;
  }
  // No engine of type 1 exists on this platform: refused, the thread stays
  // held.
  if (type == 1) return MPT_ERR_INVALID_ENGINE;
  if (m_pTerrainGM == nullptr) return MPT_ERR_NO_TERRAIN_GM;
  m_pEngine = GetTerrainEngineFactory()->CreateEngine(type, m_pTerrainGM);
  if (m_pEngine == nullptr) return MPT_ERR_INVALID_ENGINE;
  m_pEngine->SetAbortCB(m_pAbortCB.load());
  const int rc = m_pEngine->Init(cacheSize);
  if (rc != 0) {
    Close();
    return rc;
  }
  m_nShift = m_pEngine->GetSubLevelShift();
  // Released only now: the update steps read the engine's cache and level
  // shift, which Init builds; released earlier they would race its making.
  m_nState = MPT_UPDATE_RUN;
  return 0;
}

// ---------------------------------------------------------------------------
// Position and pause

int CMPTRender::RenderDataStep(unsigned int x, unsigned int y, int mode) {
  if (m_pManager == nullptr) return MPT_ERR_NOT_OPEN;
  EnterCriticalSection(&m_CS);
  const int r = m_pManager->Update(x, y, mode);
  LeaveCriticalSection(&m_CS);
  return r;
}

int CMPTRender::SetNewPosition(const _MPTVIEWPOINT* viewpoint) {
  if (m_pManager == nullptr) return MPT_ERR_NOT_OPEN;
  if (m_pEngine == nullptr) return MPT_ERR_NO_ENGINE;
  double x = 0.0, z = 0.0;
  m_pEngine->SetViewpointXZ(viewpoint, &x, &z);
  const int shift = m_nShift.load();
  const unsigned int fx = MPTPixelsToFinest(x, shift);
  const unsigned int fz = MPTPixelsToFinest(z, shift);

  m_nState = MPT_UPDATE_HELD;
  EnterCriticalSection(&m_CS);
  udxpp = x;
  udzpp = z;
  CBlockCacheManager* m = m_pManager;
  m->GetRequestList().RemoveList();
  // The error is cleared once: a read that keeps failing ends the fill
  // instead of spinning on this thread.
  m->ResetDiskError();
  tStreamingTimings& timings = GetStreamingTimings();
  const auto start = std::chrono::steady_clock::now();
  const unsigned long long maxSteps = timings.fillMaxSteps.load();
  const long long maxMs = timings.fillMaxMs.load();
  unsigned long long steps = 0;
  bool bounded = false;
  // The whole fill is one frame: what it brings in counts as used in that
  // frame, so a view larger than the pool lowers the pool's level limit and
  // the fill ends, instead of evicting and fetching the same blocks for
  // ever.
  m->IncrementRequestFrame();
  m->SetMinimumFrame(m->GetRequestFrame());
  for (;;) {
    const int r = m->Update(fx, fz, CBlockCacheManager::kModeFill);
    if (m->GetErrorCode() != 0 || m->GetStopFlag() != 0) break;
    if (r == 0) {
      // The neighbourhood is asked for; reads still under way may open the
      // way to finer blocks.
      if (m->ReadsIdle()) break;
      m->WaitUntilReadsIdle(static_cast<DWORD>(maxMs));
    }
    const long long spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // A fill that never settles (a pool too small for the view, a server
    // that keeps handing out blocks) would hold the browser's thread for
    // ever: it ends at its bound and reports that the position was not set.
    if (++steps >= maxSteps || spent >= maxMs) {
      bounded = true;
      break;
    }
  }
  m->WaitUntilReadsIdle(static_cast<DWORD>(maxMs));
  if (IDecodedBlockCache* cache = GetDecodedBlockCache()) cache->SetDecodeBudget(15000);
  LeaveCriticalSection(&m_CS);

  if (m->GetErrorCode() != 0) return MPT_ERR_CANT_SET_POSITION;
  if (bounded) {
    OrvLog("streaming: the fill around the new position did not finish after %llu steps\n", steps);
    return MPT_ERR_CANT_SET_POSITION;
  }
  m_pEngine->SetNewPosition(viewpoint);
  // A pause the caller asked for stays in force.
  if (m_nPaused == 0) m_nState = MPT_UPDATE_RUN;
  return 0;
}

int CMPTRender::Pause(int flag) {
  if (flag == m_nPaused) return 0;
  m_nPaused = flag;
  m_nState = flag != 0 ? MPT_UPDATE_PAUSE_ASKED : MPT_UPDATE_RUN;
  return 0;
}

// ---------------------------------------------------------------------------
// The update thread

unsigned CMPTRender::UpdateThreadFunc(void* self) {
  auto* render = static_cast<CMPTRender*>(self);
  render->UpdateLoop();
  render->m_nThreadEnded = 1;
  return 0;
}

void CMPTRender::UpdateLoop() {
  tStreamingTimings& timings = GetStreamingTimings();
  while (m_nStop.load() == 0) {
    while (m_nState.load() == MPT_UPDATE_RUN && m_nStop.load() == 0) {
      EnterCriticalSection(&m_CS);
      const int shift = m_nShift.load();
      const unsigned int x = MPTPixelsToFinest(udxpp.load(), shift);
      const unsigned int y = MPTPixelsToFinest(udzpp.load(), shift);
      const uint64_t ended = m_pManager->ReadsEnded();
      const int r = m_pManager->Update(x, y, CBlockCacheManager::kModeStep);
      LeaveCriticalSection(&m_CS);
      ++m_nUpdateSteps;
      if (r != 0) continue;
      // Nothing to hand out: while reads are under way the next step can
      // hand out more as soon as one ends, so it waits for that (at most
      // the idle rest); with none under way it rests.
      if (m_pManager->ReadsIdle() == 0) {
        m_pManager->WaitForReadEnd(ended, timings.updateIdleMs.load());
        if (IsThreadStopRequested()) return;
      } else if (ThreadSleep(timings.updateIdleMs.load()) == WAIT_FAILED) {
        return;
      }
    }
    if (m_nStop.load() != 0) break;
    // Answer a pause request; a resume that came meanwhile is not lost.
    int asked = MPT_UPDATE_PAUSE_ASKED;
    m_nState.compare_exchange_strong(asked, MPT_UPDATE_HELD);
    while (m_nState.load() == MPT_UPDATE_HELD && m_nStop.load() == 0) {
      ++m_nPausedSteps;
      if (ThreadSleep(timings.pausedStepMs.load()) == WAIT_FAILED) return;
    }
  }
}

// ---------------------------------------------------------------------------
// Database information

int CMPTRender::GetAvailableEngineTypes() {
  if (m_pManager == nullptr) return 0;
  const char* channels = reinterpret_cast<const char*>(m_pManager->GetICMParam(ICMPARAM_CHANNELS, 0));
  if (channels == nullptr) channels = "";
  const bool c0 = std::strstr(channels, "C0") != nullptr;
  const bool h0 = std::strstr(channels, "H0") != nullptr;
  const bool hl = std::strstr(channels, "HL") != nullptr;
  const bool el = std::strstr(channels, "EL") != nullptr;
  HDR_GEOCOORDSDATA geo;
  std::memset(&geo, 0, sizeof geo);
  m_pManager->GetGeoCoords(&geo);
  int types = 0;
  if (strcasecmp(geo.szUnits, "Meters") == 0 || strcasecmp(geo.szUnits, "LatLong") == 0) {
    if (c0 && h0) types |= 1;
    if (c0 && (h0 || (hl && el))) types |= 2;
  } else if (strcasecmp(geo.szUnits, "LatLongGlobe") == 0) {
    if (c0 && h0) types |= 3;
  }
  if (m_pManager->IsMPTOptimizedInSize()) types &= ~1;
  return types;
}

int CMPTRender::GetGeoCoords(_MPTGEOCOORD* out) {
  if (m_pManager == nullptr) return MPT_ERR_NOT_OPEN;
  if (out == nullptr) return -1;
  HDR_GEOCOORDSDATA geo;
  std::memset(&geo, 0, sizeof geo);
  if (m_pManager->GetGeoCoords(&geo) != 0) return -1;
  std::memcpy(out->units, geo.szUnits, sizeof out->units);
  out->units[sizeof out->units - 1] = '\0';
  out->x1 = geo.x1;
  out->y1 = geo.y1;
  out->x2 = geo.x2;
  out->y2 = geo.y2;
  return 0;
}

int CMPTRender::GetUserTag(int kind, void*, int* length, char** text) {
  if (m_pManager == nullptr) return MPT_ERR_NOT_OPEN;
  if (length == nullptr || text == nullptr) return -1;
  *length = 0;
  *text = nullptr;
  int rc = -1;
  if (kind == 3)
    rc = m_pManager->GetGeoCoordSys(0, nullptr, text);
  else if (kind == 2)
    rc = m_pManager->GetUserTag(0, "PMID", text);
  if (rc != 0 || *text == nullptr) {
    *text = nullptr;
    return -1;
  }
  *length = static_cast<int>(std::strlen(*text));
  return 0;
}

int CMPTRender::UseMPS(char** text, int* length) {
  if (m_pManager == nullptr) return MPT_ERR_NOT_OPEN;
  return m_pManager->UseMPS(text, length);
}

int CMPTRender::SetAbortCB(MPTAbortCallback callback) {
  m_pAbortCB.store(callback);
  if (m_pEngine != nullptr) m_pEngine->SetAbortCB(callback);
  if (m_pManager != nullptr) m_pManager->SetAbortCB(callback);
  return 0;
}

// CMPTRender: the database render object behind the engine's database
// functions (MPTOpen, MPTSetNewPosition, ...). One instance exists
// (g_pMPTRender). It opens a terrain database by creating the block cache
// manager, creates the terrain engine of the chosen type, runs the update
// thread that drives the block fetch scheduling, moves the view to a new
// position with a synchronous fill, pauses and resumes the streaming, and
// turns database error codes into texts.
//
// Update thread: while running (state 0) it runs scheduling steps back to
// back under the object's critical section, converting the camera position
// (udxpp, udzpp, engine pixels) into pixels of the finest level. After a
// step that found nothing to do it waits, at most updateIdleMs, for a read
// under way to end (the manager's stop ends that wait), or with none under
// way rests updateIdleMs. A pause request sets
// state 2; the thread answers 1 when its step ends and sleeps in steps of
// pausedStepMs while it stays 1. It starts held (1) and is released when the
// terrain engine exists. Every wait of the thread is interruptible, and
// closing joins it.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/lomix/Lomix.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/dbname/DatabaseName.h"
#include "engine/streaming/engineiface/IMPTEngine.h"
#include "engine/streaming/mapdata/AbortCallback.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/sync/CriticalSection.h"

// Codes of the database functions (texts in GetErrorString).
constexpr int MPT_OK = 0;
constexpr int MPT_ERR_CANT_OPEN = -1;
constexpr int MPT_ERR_NO_UPDATE_THREAD = -2;
constexpr int MPT_ERR_CANT_SET_POSITION = -6;
constexpr int MPT_ERR_NO_MEMORY = -12;
constexpr int MPT_ERR_INVALID_ENGINE = -19;
constexpr int MPT_ERR_NO_TERRAIN_GM = -22;
constexpr int MPT_ERR_NOT_OPEN = -23;
constexpr int MPT_ERR_NO_ENGINE = -24;
constexpr int MPT_ERR_NO_RENDER = -25;

// Update states.
constexpr int MPT_UPDATE_RUN = 0;
constexpr int MPT_UPDATE_HELD = 1;
constexpr int MPT_UPDATE_PAUSE_ASKED = 2;

class CMPTRender {
 public:
  CMPTRender();
  ~CMPTRender();  // closes an open database and deletes the engine
  CMPTRender(const CMPTRender&) = delete;
  CMPTRender& operator=(const CMPTRender&) = delete;

  // Opens a database (a database already open is closed first): 0, -12,
  // -6 (the root block was not read), -2 (no update thread) or the
  // manager's code. engineTypes (may be null) receives
  // GetAvailableEngineTypes(). reserved is ignored. A name as text is read
  // once here; the record is the name as the caller already read it.
  int Open(const char* name, int cacheSize, void* reserved, int* engineTypes);
  int Open(const tDatabaseName& name, int cacheSize, int* engineTypes);
  // -23 when nothing is open, or the engine's UnInit error; else 0.
  int Close();
  // (Re)creates the terrain engine: 2 = the polygonal engine (needs a
  // terrain graphics manager: -22); type 1 has no engine here and, like any
  // other type, gives -19. -23 when nothing is open; an engine that fails to
  // initialise closes the database and its error is returned.
  int InitEngine(int type, int cacheSize);
  // Moves to a new viewpoint and fills the pool around it before returning:
  // 0, -23, -24, or -6 when the fill ended with a read error or ran into
  // its bound (the update thread then stays held).
  int SetNewPosition(const _MPTVIEWPOINT* viewpoint);
  // One step of the manager's Update(x, y, mode) on the caller's thread,
  // under the critical section of the update thread's steps, so that the two
  // never run Update at once. Update's result; -23 when nothing is open.
  int RenderDataStep(unsigned int x, unsigned int y, int mode);
  // Non-zero pauses the update thread, 0 resumes it; the same flag twice
  // does nothing. 0.
  int Pause(int flag);
  // Bit 0: engine type 1, bit 1: engine type 2.
  int GetAvailableEngineTypes();
  int GetGeoCoords(_MPTGEOCOORD* out);
  // kind 3: the header's "GeoCoordSys", kind 2: its "PMID"; -1 when missing
  // or for other kinds; -23 when not open.
  int GetUserTag(int kind, void* type, int* length, char** text);
  int UseMPS(char** text, int* length);
  int SetAbortCB(MPTAbortCallback callback);
  int CheckDllVersion(double) { return 0; }
  // The text of a code, in a static buffer.
  static const char* GetErrorString(int code);
  static int count_bits(uint32_t value);
  // The OpenGL context layer's pending error: reported to the debugger as
  // "AGL: <text>" and returned (and cleared); 0 when there is none.
  static int MyAGLReportError();

  void SetTerrainGM(void* gm) { m_pTerrainGM = gm; }
  void* GetTerrainGM() const { return m_pTerrainGM; }
  void SetNetGuid(const GUID* guid);
  const GUID& GetNetGuid() const { return m_NetGuid; }

  // Why the last Open failed, as far as the opening could tell (kNone after a
  // successful Open, or when only the code is known).
  const tOpenFailure& GetOpenFailure() const { return m_OpenFailure; }
  // The name the last Open was given, as it was read.
  const tDatabaseName& GetOpenName() const { return m_OpenName; }

  CBlockCacheManager* GetManager() { return m_pManager; }
  IMPTEngine* GetEngine() { return m_pEngine; }
  int IsOpen() const { return m_pManager != nullptr; }
  int GetUpdateState() const { return m_nState.load(); }
  int GetPaused() const { return m_nPaused; }
  // Scheduling steps run and paused sleep steps taken by the update thread
  // (diagnostics and tests).
  long long GetUpdateSteps() const { return m_nUpdateSteps.load(); }
  long long GetPausedSteps() const { return m_nPausedSteps.load(); }

  static unsigned UpdateThreadFunc(void* self);

 private:
  void UpdateLoop();
  void HoldAndSettle();
  void DestroyManager();

  HANDLE m_hUpdateThread = nullptr;
  std::atomic<int> m_nThreadEnded{0};
  int m_nPaused = 0;
  int m_nReserved[4] = {};
  std::atomic<MPTAbortCallback> m_pAbortCB{nullptr};
  INT_PTR m_nParam1007 = 1;
  INT_PTR m_nParam1008 = 0;
  CBlockCacheManager* m_pManager = nullptr;
  IMPTEngine* m_pEngine = nullptr;
  void* m_pTerrainGM = nullptr;
  std::atomic<int> m_nStop{0};
  std::atomic<int> m_nState{MPT_UPDATE_HELD};
  std::atomic<int> m_nShift{0};
  CRITICAL_SECTION m_CS = nullptr;
  GUID m_NetGuid = {};
  tOpenFailure m_OpenFailure;
  tDatabaseName m_OpenName;
  std::atomic<long long> m_nUpdateSteps{0};
  std::atomic<long long> m_nPausedSteps{0};
};

// The database render object and its terrain engine (owned by it), made and
// deleted by the engine's database functions (MPTCreateInstance, MPTOpen).
extern CMPTRender* g_pMPTRender;
extern IMPTEngine* g_pMPTEngine;

// Opens the disk cache of the process's render object with the given folder
// and size, after recording them in the process-wide disk-cache settings (a
// null path keeps the recorded one); 0 without a render object or manager.
int OpenGlobalDiskCache(const char* path, long long size);

// The camera position in engine pixels as pixels of the finest level:
// negative values become 0, values above 4,294,967,295 saturate, then the
// sub-level shift is taken off.
unsigned int MPTPixelsToFinest(double enginePixels, int shift);

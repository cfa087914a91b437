#include "engine/api/startup/LomixStartup.h"

#include <dlfcn.h>
#include <malloc.h>

#include <new>

#include "engine/api/downloads/LomixDownloads.h"
#include "engine/api/mpt/MPTDatabase.h"
#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/api/primitives/LomixPrimitiveBuilding.h"
#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/api/primitives/LomixPrimitiveMesh.h"
#include "engine/api/startup/LomixErrors.h"
#include "engine/api/models/LomixLights.h"
#include "engine/api/startup/LomixRenderSize.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/scene/SceneVisuals.h"
#include "engine/streaming/download/Inet3DPool.h"
#include "engine/streaming/mpt/SystemMemory.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "engine/streaming/net/MptNetInterface.h"
#include "engine/world/WorldManagerAdapters.h"
#include "wximpl/file/IOFILE.h"

CWorldManager* g_pWorldManager = nullptr;
IDQNet* g_LomixNetInterface = nullptr;

namespace {

// The most free memory the heap keeps at its top rather than handing back to
// the system (see KeepFrameMemory).
constexpr int kKeptFreeHeapBytes = 256 << 20;

// The software rasteriser takes large blocks for each frame's drawing (a
// record of the drawing state each time a texture or a shader changes: two
// per label) and frees them once the frame is drawn. With the allocator's
// default trimming, whenever those blocks end at the top of the heap the
// memory goes back to the system after every frame and is taken again, page
// fault by page fault, during the next: with 250 labels among 1,000 objects
// over the terrain that was four fifths of the frame, more or less from one
// run to the next as other blocks happened to lie. The heap keeps its free
// top instead, once per process.
void KeepFrameMemory() {
  static const bool kept = mallopt(M_TRIM_THRESHOLD, kKeptFreeHeapBytes) == 1;
  (void)kept;
}

constexpr int kLibraryModels = 1;
constexpr int kLibraryOpenGL = 4096;
constexpr unsigned kFlagPolygonal = 0x80;
constexpr unsigned kFlagSmallCache = 0x1000;
constexpr long long kCacheMin = 250, kCacheMax = 10000, kSmallCacheMax = 5000;
constexpr double kDllVersion = 1.06004;
constexpr int kStageStart = 0, kStageWorld = 0x20000, kStageDone = 0x30000;

tLomixDatabaseClose g_databaseClose = nullptr;
CWorldManager::tGraphicsFactory g_graphicsFactory = nullptr;
// The handler that was installed before the start-up installed its own;
// g_handlerInstalled while the engine's is in place.
std::new_handler g_previousHandler = nullptr;
bool g_handlerInstalled = false;

// The world's managers as the primitive entries reach them (null: none).
void ConnectPrimitives(bool connect) {
  CLomixObjectsManager* objects = connect ? LomixObjects() : nullptr;
  SetLomixPrimitiveObjects(objects);
  LomixPrimitiveSetBuildingObjects(objects);
  LomixPrimitiveSetMeshTypes(connect ? LomixTypes() : nullptr);
}

void DestroyWorld() {
  if (g_pWorldManager == nullptr) return;
  ConnectPrimitives(false);
  delete g_pWorldManager;
  g_pWorldManager = nullptr;
}

void RestoreNewHandler() {
  if (!g_handlerInstalled) return;
  std::set_new_handler(g_previousHandler);
  g_previousHandler = nullptr;
  g_handlerInstalled = false;
}

}  // namespace

CLomixObjectsManager* LomixObjects() {
  auto* objects = g_pWorldManager != nullptr ? dynamic_cast<CWorldObjects*>(g_pWorldManager->GetObjects()) : nullptr;
  return objects != nullptr ? objects->Get() : nullptr;
}

CLomixTypesManager* LomixTypes() {
  auto* types = g_pWorldManager != nullptr ? dynamic_cast<CWorldTypes*>(g_pWorldManager->GetTypes()) : nullptr;
  return types != nullptr ? types->Get() : nullptr;
}

CExtraDataManager* LomixExtraData() {
  IWorldExtraData* extra = g_pWorldManager != nullptr ? g_pWorldManager->GetExtraData() : nullptr;
  return extra != nullptr ? extra->Get() : nullptr;
}

long long LomixDefaultCacheBlocks(long long physicalBytes) {
  const long long blocks = (physicalBytes - 10485760LL) / 102400LL;
  return static_cast<long long>(static_cast<double>(blocks) / 3.5);
}

void SetLomixDatabaseClose(tLomixDatabaseClose close) { g_databaseClose = close; }

void ResetLomixStartup() {
  g_cLomixRenderSize = LomixRenderSize();
  g_LomixNetInterface = nullptr;
  g_databaseClose = nullptr;
  g_graphicsFactory = nullptr;
}

void SetLomixGraphicsFactory(CWorldManager::tGraphicsFactory factory) { g_graphicsFactory = factory; }

int LomixInitialize(_LomixInit* init) {
  // Without a record there is no mode to choose from: refused, nothing made.
  if (init == nullptr) return LOMIX_INSTANCE_IS_NULL;
  switch (init->mode) {
    case 0: g_iEngineType = 2; g_iGraphicLib = kLibraryModels; break;
    case 1: g_iEngineType = 1; g_iGraphicLib = kLibraryModels; break;
    case 2:
    case 5: g_iEngineType = 2; g_iGraphicLib = kLibraryOpenGL; break;
    default: return LOMIX_ERR_UNKNOWN_MODE;
  }
  if (init->flags & kFlagPolygonal) g_iEngineType = 2;
  if (g_Inet3DPool == nullptr) LomixCreateDownloadPool();
  return LomixInitGraphicEngine(nullptr, g_iGraphicLib, 0, init);
}

int LomixInitGraphicEngine(void*, int graphicsLibrary, int, _LomixInit* init) {
  // The terrain engine's factory and the terrain's visual object (again on
  // every start: a test may have put the stand-ins back).
  InstallTerrainEngine();
  const CMachineType machine;
  LomixInternalCB(kStageStart, nullptr);
  g_StartParams = 0;
  g_bDirectDrawInLomix = 1;
  g_MPTLoaded = 0;
  g_cLomixRenderSize.SetData(init);
  g_cLomixRenderSize.NeedResize();
  for (int i = 0; i < 32; ++i) g_MPTps[i] = -1.0;
  g_DefaultLight1 = g_DefaultLight2 = nullptr;
  g_bLeftCoords = 0;
  g_MPTDefaultCacheSize = 0;
  g_Refresh = 0;
  g_MPTCacheSize = 0;
  g_fInitialHorizonDist = g_fInitialImagineDepth = -1.0;
  g_dStretchX = init->stretchX;
  g_dStretchY = init->stretchY;
  g_bUsePolygonalEngine = g_bUseLatLongEngine = 0;

  KeepFrameMemory();
  if (!g_handlerInstalled) {
    g_previousHandler = std::set_new_handler(&LomixNewHandler);
    g_handlerInstalled = true;
  }

  const long long blocks = LomixDefaultCacheBlocks(GetTotalPhysMemory());
  g_MPTDefaultCacheSize = blocks;
  g_MPTCacheSize = blocks < kCacheMin ? kCacheMin : blocks > kCacheMax ? kCacheMax : blocks;
  if ((init->flags & kFlagSmallCache) && blocks > kSmallCacheMax) g_MPTCacheSize = kSmallCacheMax;
  g_iMachineType = machine.m_nType;

  IOFILE::SetMainWnd(init->window);
  MPTCheckDllVersion(kDllVersion);
  int rc = MPTCreateInstance();
  if (rc != 0) return rc;
  if (g_pWorldManager == nullptr) {
    g_pWorldManager = new (std::nothrow) CWorldManager();
    if (g_pWorldManager == nullptr) return LOMIX_OUT_OF_MEMORY;
  }
  g_pWorldManager->SetGraphicsFactory(g_graphicsFactory);
  // The render size is the window's (or the custom one) from here on.
  _LomixInit* record = &g_cLomixRenderSize.m_Init;
  record->renderWidth = g_cLomixRenderSize.m_Width;
  record->renderHeight = g_cLomixRenderSize.m_Height;
  rc = g_pWorldManager->Init(nullptr, graphicsLibrary, record);
  if (rc != 0) {
    // A graphics manager that failed to initialise is of no use to anyone,
    // and the caller reads the failure's text next: it goes now, so that
    // nothing asks it.
    g_pWorldManager->DeleteGraphicManager();
    return rc;
  }
  ConnectPrimitives(true);
  g_pGraphicsManager->m_HeightCB = &GetHeightCallBack;
  g_bUseGMXFile = g_iGraphicLib == kLibraryModels ? 1 : 0;
  LomixInternalCB(kStageWorld, nullptr);

  if ((rc = LomixD3DAddLight(&g_DefaultLight1, 0, 1.0, 1.0, 1.0, 0)) != 0) return rc;
  if ((rc = LomixD3DAddLight(&g_DefaultLight2, 4, 0.3, 0.3, 0.3, 0)) != 0) return rc;
  LomixD3DPosition(g_DefaultLight2, 0, 100000, 0);
  CPrimitive::m_bCreatePoster = 0;
  LomixInternalCB(kStageDone, nullptr);
  return 0;
}

int LomixUnInit() {
  g_MPTCacheSize = 0;
  // The database closes while the managers it uses still exist.
  int closed = 0;
  if ((g_MPTLoaded || g_MPTOpened) && g_databaseClose != nullptr) closed = g_databaseClose();
  g_MPTLoaded = g_MPTOpened = 0;
  DestroyWorld();
  g_DefaultLight1 = g_DefaultLight2 = nullptr;
  // The library may be unloaded after shut-down: a handler left pointing into
  // it would crash the browser's next failing allocation.
  RestoreNewHandler();
  // A close that failed still ends the engine: the render instance and the
  // download pool go, then the close's failure is reported.
  const int rc = MPTDeleteInstance();
  if (rc != 0 && closed == 0) return rc;
  MPTDllBeforeUnload();
  LomixDeleteDownloadPool();
  return closed;
}

int LomixReSetInitParameters(_LomixInit* init) {
  if (g_pGraphicsManager == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  g_cLomixRenderSize.SetData(init);
  return g_pGraphicsManager->ReInitialize(init);
}

int MPTSetNetInterface(IDQNet* net) {
  g_LomixNetInterface = net;
  SetMptNetInterface(net);
  return 0;
}

int LomixSetNetInterface(IDQNet* net) { return MPTSetNetInterface(net); }

int LomixGetActiveGraphicLib(int* id) {
  if (g_pGraphicsManager != nullptr && id != nullptr) *id = 0;
  return 0;
}

int LomixGetAvailableGraphicLibraries(int* mask) {
  if (mask == nullptr) return 0;
  *mask = 0;
  static const struct {
    const char* name;
    int bit;
  } kLibraries[] = {{"qrmdx3.Dll", 0x2}, {"qrmdx6.Dll", 0x8}, {"qrmdx9.Dll", 0x10}, {"qrmogl.Dll", 0x1000}};
  for (const auto& library : kLibraries) {
    if (void* handle = dlopen(library.name, RTLD_LAZY | RTLD_LOCAL)) {
      *mask |= library.bit;
      dlclose(handle);
    }
  }
  return 0;
}

int LomixGetHWSupport(_LomixInit*, int* bits, int* supported) {
  if (bits != nullptr) *bits = 16;
  if (supported != nullptr) *supported = 1;
  return 0;
}

int CheckMMX() { return 1; }

int GetHeightCallBack(_MPTVIEWPOINT* viewpoint, double* height, int mode, double) {
  return MPTGetHeight(viewpoint, height, mode, 0.0, nullptr);
}

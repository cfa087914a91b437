#include "engine/api/terrain/LomixDatabase.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/api/extradata/LomixExtraData.h"
#include "engine/api/mpt/MPTDatabase.h"
#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/api/mpt/MPTFileName.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/models/LomixLights.h"
#include "engine/api/startup/LomixRenderSize.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/api/stubs/LomixStubs.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/api/terrain/LomixParams.h"
#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/objects/extradata/ExtraDataManager.h"
#include "engine/objects/geotexture/SourceNames.h"
#include "engine/objects/rasterpool/TilePool.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/TextureManager.h"
#include "engine/render/sky/dome/SkyObj.h"
#include "engine/render/terrain/engine/MPTEngine.h"
#include "engine/render/terrain/factory/MptObj.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/streaming/download/Inet3DPool.h"
#include "wximpl/util/DynGdiPlus.h"

namespace {

constexpr int kNotOpened = -1;
constexpr int kRefusedName = -1;
constexpr int kPolygonal = 2;
constexpr int kStageSetUp = 0x40000, kStageParameters = 0x50000, kStageDepth = 0x60000;
constexpr int kNoDepthScale = 0x40;

CTextureManager* Textures(CGraphicsManager* gm) {
  return gm != nullptr && gm->m_pRenderDevice != nullptr ? gm->m_pRenderDevice->GetTextureManager() : nullptr;
}

// The download pool's and the raster tile pool's work stops. The raster
// sources' busy marks are not cleared first: a read holds its slot's busy
// counter for that read only and gives it back itself, so once ReleasePlugs
// has waited for the reads no mark is left. Clearing a counter while a read
// still runs would let a second reader into the same plug-in copy, and the
// running read's own release would then leave the counter below zero, a
// slot that refuses every later read.
void StopBackgroundWork() {
  if (g_Inet3DPool != nullptr) g_Inet3DPool->Destroy();
  gPLUGS_pool.ReleasePlugs();
}

// The close the start-up runs at shut-down while a database is open.
int CloseAtShutDown() { return LomixMPTUnload(); }

}  // namespace

int LomixMPTOpen(const char* name, int* engineTypes) {
  CMPTFileName analysed(name);
  if (analysed.m_Invalid != 0 || analysed.m_OldName == nullptr) return kRefusedName;
  // One database at a time: an open one closes first, with everything that
  // depends on it.
  if (g_MPTOpened || g_MPTLoaded) LomixMPTUnload();
  const int rc = MPTOpen(analysed.m_Name, g_nBlockManagerBlocks, reinterpret_cast<void*>(&MptDll_CB), engineTypes);
  if (rc != 0) return rc;
  if (engineTypes != nullptr)
    *engineTypes &= g_pGraphicsManager != nullptr ? g_pGraphicsManager->GetSupportedEngineTypes() : 0;
  g_MPTOpened = 1;
  SetLomixDatabaseClose(&CloseAtShutDown);
  g_cLomixRenderSize.m_Width = g_cLomixRenderSize.m_Height = 0;
  return 0;
}

int LomixMPTSetEngineType(int type) {
  if (!g_MPTOpened) return kNotOpened;
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  LomixInternalCB(kStageSetUp, nullptr);
  g_iEngineType = type;
  const int cacheBlocks = static_cast<int>(std::clamp<long long>(g_MPTCacheSize, 0, INT_MAX));
  int rc = 0;
  if (type == kPolygonal) {
    if ((rc = gm->CreateTerrainGM(cacheBlocks)) != 0) return rc;
    if ((rc = MPTSetTerrainGM(gm)) != 0) return rc;
  }
  if (CTextureManager* textures = Textures(gm)) {
    if ((rc = textures->InitTerrainTextures(type, static_cast<uint16_t>(cacheBlocks + 1))) != 0) return rc;
  }
  MPTSetAddExtraDataCB(nullptr);
  MPTSetRemoveExtraDataCB(nullptr);
  if ((rc = MPTInitEngine(type, cacheBlocks)) != 0) return rc;
  if ((rc = MPTGetParam(MPTParamBlock())) != 0) return rc;
  // The manager's ResizeMptSurfaces has no surfaces to remake on this
  // platform: the stretch they would be remade at is taken directly.
  if (type == kPolygonal) {
    gm->SetNotUsingTrueZBuffer(1);
    gm->m_PolygonalEngine = 1;
    g_MPTps[kMptParamAspect] = 1.0;
    g_bUsePolygonalEngine = 1;
    if (gm->m_RenderStretchX != 1.0 || gm->m_RenderStretchY != 1.0) {
      gm->ResizeMptSurfaces(1.0, 1.0, nullptr);
      gm->m_RenderStretchX = gm->m_RenderStretchY = 1.0;
    }
  } else {
    gm->m_RenderStretchX = g_dStretchX;
    gm->m_RenderStretchY = g_dStretchY;
    if ((rc = LomixResizeMptSurfaces(g_dStretchX, g_dStretchY)) != 0) return rc;
    gm->SetNotUsingTrueZBuffer(0);
    gm->m_PolygonalEngine = 0;
    g_bUsePolygonalEngine = 0;
    g_MPTps[kMptParamAspect] = gm->m_RenderStretchX != 0 ? gm->m_RenderStretchY / gm->m_RenderStretchX : 1.0;
  }
  LomixInternalCB(kStageParameters, nullptr);
  g_MPTps[kMptParamMemoryCache] = static_cast<double>(g_MPTCacheSize);
  g_MPTps[kMptParamQuality] = g_fInitialQuality;
  if (g_fLomixMaxTRansferRate != 0) g_MPTps[kMptParamMaxTransferRate] = g_fLomixMaxTRansferRate;
  LomixInternalCB(kStageDepth, nullptr);
  gm->SetProgressCB(&LomixD3D_CB);
  float proposedHorizon = 0, proposedDepth = 0, proposedThird = 0;
  if (gm->CheckZTable(&proposedHorizon, &proposedDepth, &proposedThird) != 0) {
    g_MPTps[kMptParamHorizonDist] = proposedHorizon;
    g_MPTps[kMptParamImagineDepth] = proposedDepth;
  }
  if (g_fInitialHorizonDist != -1.0) g_MPTps[kMptParamHorizonDist] = g_fInitialHorizonDist;
  if (g_fInitialImagineDepth != -1.0) g_MPTps[kMptParamImagineDepth] = g_fInitialImagineDepth;
  if ((rc = LomixMPTSetParam()) != 0) {
    // The progress callback serves this push only: a failure removes it too.
    gm->SetProgressCB(nullptr);
    return rc;
  }
  if (!(g_StartParams & kNoDepthScale))
    rc = gm->SetMptZbufferScale(g_MPTps[kMptParamHorizonDist], g_MPTps[kMptParamImagineDepth],
                                g_MPTps[kMptParamHorizonPixel]);
  gm->SetProgressCB(nullptr);
  if (rc != 0) return rc;
  if ((rc = gm->SetSceneFog(MPTParamBlock())) != 0) return rc;

  _MPTGEOCOORD geo{};
  MPTGetGeoCoords(&geo);
  GeoDatabaseOpened(&geo);
  g_bLeftCoords = geo.y1 > geo.y2 ? 1 : 0;
  g_bUseLatLongEngine = std::strncmp(geo.units, "LatLongGlobe", sizeof geo.units) == 0 ? 1 : 0;
  gm->SetLatLongEngine(g_bUseLatLongEngine);
  gm->m_WorldOffsetX = gm->m_WorldOffsetZ = 0;
  if (g_DefaultLight2 != nullptr &&
      (rc = LomixD3DPosition(g_DefaultLight2, (geo.x1 + geo.x2) / 2, 0, (geo.y1 + geo.y2) / 2)) != 0)
    return rc;
  gm->m_LeftHanded = g_bLeftCoords;
  g_MPTLoaded = 1;
  g_NewMPT = 1;

  // The extra data: its block-to-world values, then the engine's callbacks.
  // A database whose extra data could not be set up is not loaded: frames
  // and queries would run over an engine without its callbacks. It stays
  // opened, so that the unload still closes it.
  if ((rc = LomixSetUpExtraData(gm->m_LatLongEngine != 0, gm->m_PolygonalEngine != 0)) != 0) {
    g_MPTLoaded = 0;
    return rc;
  }

  if (CLomixObjectsManager* objects = LomixObjects()) {
    if (auto* terrain = dynamic_cast<CMptObj*>(objects->CreateVisualObject(kVisualTerrain)))
      terrain->SetEngineType(type);
    if (auto* sky = dynamic_cast<CSkyObj*>(objects->CreateVisualObject(kVisualSky))) sky->SetSky(gm->m_PolygonalEngine);
  }
  return 0;
}

int LomixMPTLoad(const char* name) {
  const int rc = LomixMPTOpen(name, nullptr);
  return rc != 0 ? rc : LomixMPTSetEngineType(g_iEngineType);
}

int LomixMPTUnload() {
  g_fInitialHorizonDist = g_fInitialImagineDepth = -1.0;
  if (g_pGraphicsManager != nullptr) {
    if (CExtraDataManager* extra = LomixExtraData()) extra->ClearExtraData();
  }
  StopBackgroundWork();
  // An opened database whose set-up failed is closed as well as a loaded
  // one: otherwise its threads and files would stay until the next open.
  if (!g_MPTLoaded && !g_MPTOpened) return 0;
  const bool loaded = g_MPTLoaded != 0;
  g_MPTOpened = g_MPTLoaded = 0;
  const int rc = MPTClose();
  if (loaded) {
    if (CTextureManager* textures = Textures(g_pGraphicsManager)) textures->FreeTerrainTextures();
  }
  return rc;
}

int LomixProjectOpen(const char*) {
  INITDYNGDIPLUS();
  CGraphicsManager* gm = g_pGraphicsManager;
  if (!g_MPTLoaded || gm == nullptr) return 0;
  _MPTGEOCOORD geo{};
  MPTGetGeoCoords(&geo);
  double unused[5] = {}, heightOffset = 0;
  int shift = 0;
  MPTGetExtraDataParams(&unused[0], &unused[1], &unused[2], &unused[3], &unused[4], &heightOffset, &shift);
  // The levels as whole numbers; the block holds what the engine accepted,
  // but a value beyond an int is taken at the int's bound.
  const auto whole = [](double v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1e9, 1e9)) : 0; };
  const int levels = whole(whole(g_MPTps[kMptParamMaxDepth]) - g_MPTps[kMptParamImagineDepth] - 2);
  gm->InitTiles(static_cast<float>(geo.x1), static_cast<float>(geo.x2), static_cast<float>(geo.y1),
                static_cast<float>(geo.y2), static_cast<float>(levels), static_cast<float>(heightOffset));
  return 0;
}

int LomixProjectClose() {
  UNINITDYNGDIPLUS();
  StopBackgroundWork();
  FreeSourceNames();
  // The refresh queue, the batch's lock count and its mode: a count left
  // behind would keep the next project's first batch open at its unlock.
  ResetLomixPrimitiveBatch();
  if (g_pWorldManager != nullptr) {
    if (CExtraDataManager* extra = LomixExtraData()) extra->RefreshExtraData();
    if (CLomixObjectsManager* objects = LomixObjects()) {
      objects->ReleaseObjects();
      objects->ClearTiles();
    }
    if (CLomixTypesManager* types = LomixTypes()) types->Clear();
  }
  if (g_pGraphicsManager != nullptr) g_pGraphicsManager->DeleteTiles();
  return 0;
}

#include "engine/render/terrain/factory/TerrainEngineFactory.h"

#include <memory>

#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/factory/GlbEngineTerrainModel.h"
#include "engine/render/terrain/factory/JPEGEngineBlockCache.h"
#include "engine/render/terrain/engine/MPTPolygonalEngine.h"
#include "engine/render/terrain/factory/TerrainGMDrawer.h"
#include "engine/streaming/engineiface/EngineGlobals.h"
#include "engine/streaming/enginestandin/MinimalMPTEngine.h"
#include "engine/streaming/mptrender/MPTRender.h"

namespace {

// The drawer lives as long as the engine that points at it: it is a base
// made before the engine.
struct tDrawerHolder {
  explicit tDrawerHolder(CGraphicsManager* gm) : drawer(gm) {}
  CTerrainGMDrawer drawer;
};

class CTerrainEngine : private tDrawerHolder, public CMPTPolygonalEngine {
 public:
  CTerrainEngine(CGraphicsManager* gm, tPolygonalParts parts)
      : tDrawerHolder(gm), CMPTPolygonalEngine(0, WithDrawer(std::move(parts), &drawer)) {}

 private:
  static tPolygonalParts WithDrawer(tPolygonalParts parts, IEngineTerrainDrawer* d) {
    parts.drawer = d;
    return parts;
  }
};

// The flat map's frame has the map's second axis as depth, as the camera of
// left-handed coordinates has it; on a globe both use earth-centred metres.
void SetHandedness(CGraphicsManager* gm, int globe) { gm->m_LeftHanded = globe ? 0 : 1; }

tPolygonalParts RealParts(CGraphicsManager* gm) {
  tPolygonalParts parts;
  parts.makeCache = [gm](const tEngineCacheShape& shape) -> std::unique_ptr<IEngineBlockCache> {
    CBlockCacheManager* manager = GetBlockManager();
    if (manager == nullptr) return nullptr;
    return std::make_unique<CJPEGEngineBlockCache>(manager, shape, gm->m_pTerrainGM);
  };
  parts.makeModel = [gm](IEngineBlockCache* cache, int globe) -> std::unique_ptr<IEngineTerrainModel> {
    if (dynamic_cast<CJPEGEngineBlockCache*>(cache) == nullptr) return nullptr;
    SetHandedness(gm, globe);
    return std::make_unique<CGlbEngineTerrainModel>(cache, gm, globe);
  };
  // Each step runs under the render object's critical section, never beside
  // the update thread's own step.
  parts.renderDataStep = [] { return g_pMPTRender != nullptr ? g_pMPTRender->RenderDataStep(0, 0, 2) : 0; };
  parts.pause = [](int on) { return g_pMPTRender != nullptr ? g_pMPTRender->Pause(on) : MPT_ERR_NO_RENDER; };
  return parts;
}

CTerrainEngineFactory g_factory;

}  // namespace

IMPTEngine* CTerrainEngineFactory::CreateEngine(int type, void* terrainGM) {
  if (type != 2 || terrainGM == nullptr) return nullptr;
  if (terrainGM == HeadlessTerrainGM()) return new CMinimalMPTEngine();
  auto* gm = static_cast<CGraphicsManager*>(terrainGM);
  return new CTerrainEngine(gm, RealParts(gm));
}

void CTerrainEngineFactory::FreeTerrainGM() {
  if (g_pGraphicsManager != nullptr) g_pGraphicsManager->FreeTerrainGM();
}

void InstallTerrainEngineFactory() {
  SetTerrainEngineFactory(&g_factory);
  CMPTEngine::SetDiskCacheOpen(&OpenGlobalDiskCache);
}

void UninstallTerrainEngineFactory() {
  SetTerrainEngineFactory(nullptr);
  CMPTEngine::SetDiskCacheOpen(nullptr);
}

/*
 * Gives the objects manager functions that make the terrain and sky objects, so that neither is
 * built until its maker is called.
 */
#include "engine/scene/SceneVisuals.h"

#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/sky/dome/SkyObj.h"
#include "engine/render/terrain/engine/MPTEngine.h"
#include "engine/render/terrain/factory/MptObj.h"
#include "engine/render/terrain/factory/TerrainEngineFactory.h"
#include "engine/scene/LomixObjectsManager.h"

namespace {

// The sixth extra-data value: metres added to the earth's radius.
double ExtraDataHeightOffset() {
  CMPTEngine* engine = CMPTEngine::Current();
  double offset = 0;
  // A failed query gives 0 even if the engine had already written the offset.
  if (engine == nullptr || engine->GetExtraDataParams(nullptr, nullptr, nullptr, nullptr, nullptr, &offset, nullptr) != 0)
    return 0;
  return offset;
}

}  // namespace

void InstallTerrainEngine() {
  InstallTerrainEngineFactory();
  CLomixObjectsManager::SetVisualMaker(kVisualTerrain, []() -> UvisObj* { return new CMptObj(); });
}

void UninstallTerrainEngine() {
  UninstallTerrainEngineFactory();
  CLomixObjectsManager::SetVisualMaker(kVisualTerrain, {});
}

void InstallSkyVisual() {
  // The offset is read inside the maker, so a terrain engine created after this call still counts.
  CLomixObjectsManager::SetVisualMaker(
      kVisualSky, []() -> UvisObj* { return new CSkyObj(g_pGraphicsManager, ExtraDataHeightOffset()); });
}

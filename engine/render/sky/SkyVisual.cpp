#include "engine/render/sky/SkyVisual.h"

#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/scene/LomixObjectsManager.h"
#include "engine/render/sky/SkyObj.h"

void InstallSkyVisual(double heightOffset) {
  CLomixObjectsManager::SetVisualMaker(
      kVisualSky, [heightOffset]() -> UvisObj* { return new CSkyObj(g_pGraphicsManager, heightOffset); });
}

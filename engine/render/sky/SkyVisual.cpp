/*
 * Registers a factory for the sky object; nothing is built here, because the lambda runs later and
 * reads the graphics manager and the height offset at that moment.
 */
#include "engine/render/sky/SkyVisual.h"

#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/scene/LomixObjectsManager.h"
#include "engine/render/sky/SkyObj.h"

namespace {

// The sixth extra-data value: metres added to the earth's radius.
double ExtraDataHeightOffset() {
  double offset = 0;
  // A non-zero result counts as no offset.
  if (MPTGetExtraDataParams(nullptr, nullptr, nullptr, nullptr, nullptr, &offset, nullptr) != 0) return 0;
  return offset;
}

}  // namespace

void InstallSkyVisual() {
  CLomixObjectsManager::SetVisualMaker(
      kVisualSky, []() -> UvisObj* { return new CSkyObj(g_pGraphicsManager, ExtraDataHeightOffset()); });
}

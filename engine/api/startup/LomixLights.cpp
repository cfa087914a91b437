/*
 * Adds lights to the world through the graphics manager and moves placed models and lights,
 * passing changes on to the terrain engine where they concern it. LomixD3DAddLight hands back the
 * object that LomixD3DPosition later takes as its handle. Both depend on g_bUseGMXFile, so the
 * start-up sets it before adding its default lights.
 */
#include "engine/api/startup/LomixLights.h"

#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/objects/primitive/WorldObject.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/engine/MPTEngine.h"

namespace {
constexpr int kNoLightMade = 40030;
constexpr int kTerrainLightKind = -1;
constexpr int kLightKind = 4;
}  // namespace

int LomixD3DAddLight(void** light, int kind, double red, double green, double blue, int on) {
  if (!g_bUseGMXFile) return 0;
  if (light == nullptr) return LOMIX_ERR_NULL_HANDLE;
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm == nullptr) return 20007;
  // Taken before kind is overwritten, as -1 is the only mark of the terrain's light; a caller
  // passing 4 gets the same kind unmarked.
  const int terrain = kind == kTerrainLightKind ? 1 : 0;
  if (terrain) kind = kLightKind;
  auto* object = static_cast<CWorldObject*>(gm->CreateLomixObject(kObjectLight));
  int rc = gm->SetLightObjectParams(object, kind, red, green, blue, terrain);
  if (rc == 0) rc = gm->AddToWorld(object, nullptr, on);
  if (rc != 0) {
    delete object;
    // With the device code at 0, DeviceText shows the detail text without a manager message.
    g_LomixD3DErrorCode = 0;
    return rc;
  }
  if (object == nullptr) return kNoLightMade;
  // LomixD3DPosition checks this kind and ignores objects that are neither model nor light.
  object->m_nObjectKind = kObjectLight;
  *light = object;
  if (gm->m_LatLongEngine && terrain) {
    if (CMPTEngine* engine = MPTTerrainEngine()) engine->SetLight(red, green, blue, on);
  }
  return 0;
}

int LomixD3DPosition(void* handle, double x, double height, double y) {
  auto* object = static_cast<CWorldObject*>(handle);
  if (object == nullptr) return LOMIX_ERR_NULL_HANDLE;
  if (!g_bUseGMXFile || (object->m_nObjectKind != kObjectModel && object->m_nObjectKind != kObjectLight)) return 0;
  const int rc = object->Set3DObjectPos(x, height, y);
  if (rc != 0) return rc;
  CGraphicsManager* gm = g_pGraphicsManager;
  double lx = 0, ly = 0, lz = 0;
  // A non-zero answer means lx, ly and lz hold a light position to pass on.
  if (gm != nullptr && gm->GetMPTLightParams(object, &lx, &ly, &lz) != 0) {
    if (g_bUsePolygonalEngine) {
      if (CMPTEngine* engine = MPTTerrainEngine()) engine->SetLightPosition(lx, ly, lz);
    }
    gm->SetLightPosition(lx, ly, lz);
  }
  return 0;
}

/*
 * Adds, removes and moves lights as world objects of the graphics manager, keeping the terrain's
 * own light in step. A light of the terrain kind is marked when it is made; removal and movement
 * later recognise such a light through GetMPTLightParams. Switching the terrain and sky light
 * happens only on a globe, while a move is passed on without that test.
 */
#include "engine/api/models/LomixLights.h"

#include "engine/api/primitives/LomixPrimitiveHandle.h"
#include "engine/api/models/LomixModelRoute.h"
#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Saturate.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/sky/dome/SkyObj.h"
#include "engine/scene/LomixObjectsManager.h"

namespace {
constexpr int kTerrainLightKind = -1;
constexpr int kLightKind = 4;

// The terrain's light on a globe: the terrain engine and the sky (when the
// sky's manager exists) take the colour and switch.
void LightTerrain(double red, double green, double blue, int on) {
  MPTSetLight(red, green, blue, on);
  CLomixObjectsManager* objects = GetLomixPrimitiveObjects();
  auto* sky = objects ? dynamic_cast<CSkyObj*>(objects->GetObject(kVisualSky, 0)) : nullptr;
  if (sky != nullptr) sky->SetLight(red, green, blue, on);
}

// Removes one default light through LomixD3DRemoveLight and clears it.
int RemoveDefaultLight(void** light) {
  if (*light == nullptr) return LOMIX_INSTANCE_IS_NULL;
  // The slot is cleared whatever the result, so a second removal finds null and answers
  // LOMIX_INSTANCE_IS_NULL.
  const int rc = LomixD3DRemoveLight(*light);
  *light = nullptr;
  return rc;
}
}  // namespace

int LomixD3DAddLight(void** light, int kind, double red, double green, double blue, int on) {
  if (!g_bUseGMXFile) return 0;
  if (light == nullptr) return LOMIX_INSTANCE_IS_NULL;
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  // Noted before kind is overwritten: kind -1 gives terrain 1 and kind 4, while a caller's own 4
  // stays 4 with terrain 0.
  const int terrain = kind == kTerrainLightKind ? 1 : 0;
  if (terrain) kind = kLightKind;
  auto* object = static_cast<CWorldObject*>(gm->CreateLomixObject(kObjectLight));
  // A light whose parameters were refused is not added: the refusal is the
  // call's failure, as the add's would be, rather than a light of no colour.
  int rc = gm->SetLightObjectParams(object, kind, red, green, blue, terrain);
  if (rc == 0) rc = gm->AddToWorld(object, nullptr, on);
  // After a non-zero result the object must not be used, since a failed light is deleted.
  rc = LomixTakeModelObject(object, rc, kObjectLight);
  if (rc != 0) return rc;
  *light = object;
  if (gm->m_LatLongEngine && terrain) LightTerrain(red, green, blue, on);
  return 0;
}

int LomixD3DRemoveLight(void* handle) {
  if (handle == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (!g_bUseGMXFile) return 0;
  // Compared before the handle lookup, because 291 is a marker and not an object's address. Each
  // default light then comes back through this function with its own handle.
  if (handle == kLomixDefaultLights) {
    const int rc = RemoveDefaultLight(&g_DefaultLight1);
    if (rc != 0) return rc;
    return RemoveDefaultLight(&g_DefaultLight2);
  }
  CWorldObject* light = LomixWorldObjectFromHandle(handle);
  if (light == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (light->m_nObjectKind != kObjectLight) return 0;
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
  double x = 0, y = 0, z = 0;
  // Asked while the light still exists, so before RemoveLomixObject. Only the result counts here;
  // the three values are dropped.
  if (gm->m_LatLongEngine && gm->GetMPTLightParams(light, &x, &y, &z) != 0) LightTerrain(-1, -1, -1, 0);
  gm->RemoveLomixObject(light);
  return 0;
}

int LomixD3DPosition(void* handle, double x, double height, double y) {
  CWorldObject* object = LomixWorldObjectFromHandle(handle);
  if (object == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (!AllFinite({x, height, y})) return LOMIX_OUT_OF_RANGE;
  // Objects off the model route are moved as mesh primitives; one without a primitive is left
  // alone and the call still gives 0.
  if (!LomixModelRoute(object, kObjectModel, kObjectLight)) {
    if (CPrimitive* primitive = LomixMeshPrimitive(object)) {
      primitive->SetPosition(x, height, y);
      LomixMeshChanged(primitive);
    }
    return 0;
  }
  const int rc = object->Set3DObjectPos(x, height, y);
  if (rc != 0) return rc;
  CGraphicsManager* gm = g_pGraphicsManager;
  double lx = 0, ly = 0, lz = 0;
  // Reached only after a successful move, so a refused one leaves the terrain's light where it
  // was.
  if (gm != nullptr && gm->GetMPTLightParams(object, &lx, &ly, &lz) != 0) {
    if (g_bUsePolygonalEngine) MPTSetLightPosition(lx, ly, lz);
    gm->SetLightPosition(lx, ly, lz);
  }
  return 0;
}

// The object calls of the model family, their shadows and removal.
#include <cmath>
#include <initializer_list>

#include "engine/api/primitives/LomixPrimitiveHandle.h"
#include "engine/api/models/LomixModelRoute.h"
#include "engine/api/models/LomixModels.h"
#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Saturate.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/streaming/loadable/LomixLoadable.h"

namespace {

// Multiplying by this turns degrees into radians: 90 becomes about 1.5708. The three angle calls
// convert before they choose a route, so both the model object and the primitive receive radians.
constexpr double kRadiansPerDegree = M_PI / 180.0;

// Each entry tests the answer for null before using it, since the route helpers read the object's
// kind without a test of their own.
CWorldObject* Object(void* handle) { return LomixWorldObjectFromHandle(handle); }

// Runs the model object's operation on the model route (a model or light
// with model support; models only when modelsOnly) and answers its result,
// else runs mesh on the primitive behind the object and answers 0.
template <typename ModelStep, typename MeshStep>
int Route(void* handle, bool modelsOnly, ModelStep model, MeshStep mesh) {
  CWorldObject* object = Object(handle);
  if (object == nullptr) return LOMIX_INSTANCE_IS_NULL;
  // With modelsOnly both kinds passed are kObjectModel, so a light does not match and falls
  // through to the mesh step below. With model support off nothing matches here, not even an
  // object marked as a model.
  if (LomixModelRoute(object, kObjectModel, modelsOnly ? kObjectModel : kObjectLight)) return model(object);
  // The mesh step answers whether it changed what is drawn. True sets g_Refresh for a primitive
  // that is not drawn in 3D; false suits steps that only read. An object with no primitive behind
  // it skips the step and still gives 0.
  if (CPrimitive* primitive = LomixMeshPrimitive(object)) {
    if (mesh(primitive)) LomixMeshChanged(primitive);
  }
  return 0;
}

// Route for a call of numbers: NaN and infinities are refused with the
// argument error and the object is left as it was.
template <typename ModelStep, typename MeshStep>
int RouteFinite(void* handle, bool modelsOnly, std::initializer_list<double> numbers, ModelStep model, MeshStep mesh) {
  // The handle is tested before the numbers, so a null handle passed together with a NaN gives the
  // null-object code and not the argument error.
  if (handle == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (!AllFinite(numbers)) return LOMIX_OUT_OF_RANGE;
  return Route(handle, modelsOnly, model, mesh);
}

// The mesh route of a call that does nothing for a primitive.
constexpr auto kNothing = [](CPrimitive*) { return false; };

// Model-route answers where a zero result means no exposure time.
int Exposure(int rc) { return rc == 0 ? LOMIX_ERR_EXPOSURE : rc; }

// The kind comes from LomixModelObjectType, which does not look at g_bUseGMXFile, so shadows work
// the same with model support on or off. A light is neither kind, and the shadow calls then answer
// 0 without touching it.
bool HasShadow(CWorldObject* object) {
  const int kind = LomixModelObjectType(object);
  return kind == kObjectModel || kind == kObjectPrimitive;
}

}  // namespace

int LomixD3DSetOrientation(void* handle, double pitch, double yaw, double roll) {
  // The degrees are tested as the caller gave them. A null handle skips this test so that
  // RouteFinite can answer with the null-object code.
  if (handle != nullptr && !AllFinite({pitch, yaw, roll})) return LOMIX_OUT_OF_RANGE;
  pitch *= kRadiansPerDegree, yaw *= kRadiansPerDegree, roll *= kRadiansPerDegree;
  // In the mesh step the comma drops the primitive's own result and yields true, so a painted
  // primitive always asks for a terrain refresh. The other changing calls use the same form.
  return RouteFinite(
      handle, false, {pitch, yaw, roll}, [&](CWorldObject* o) { return o->RotateAngle3DObject(pitch, yaw, roll); },
      [&](CPrimitive* p) { return p->SetOrientation(pitch, yaw, roll), true; });
}

// This differs from LomixD3DSetOrientation only in the operations it runs: Rotate3DObject on a
// model or light, and RotateAngle on a primitive. Despite its name, the primitive's RotateAngle
// belongs to this call and not to LomixD3DRotateAngle.
int LomixD3DRotate(void* handle, double pitch, double yaw, double roll) {
  if (handle != nullptr && !AllFinite({pitch, yaw, roll})) return LOMIX_OUT_OF_RANGE;
  pitch *= kRadiansPerDegree, yaw *= kRadiansPerDegree, roll *= kRadiansPerDegree;
  return RouteFinite(
      handle, false, {pitch, yaw, roll}, [&](CWorldObject* o) { return o->Rotate3DObject(pitch, yaw, roll); },
      [&](CPrimitive* p) { return p->RotateAngle(pitch, yaw, roll), true; });
}

int LomixD3DRotateAngle(void* handle, double pitch, double yaw, double roll) {
  if (handle != nullptr && !AllFinite({pitch, yaw, roll})) return LOMIX_OUT_OF_RANGE;
  pitch *= kRadiansPerDegree;
  // Yaw and roll are turned the other way round while pitch keeps its sense: a yaw of 90 becomes
  // 270 degrees, about 4.712 radians, and a yaw of 0 becomes a full turn of 360 degrees, not 0.
  // This happens before the route is chosen, so model objects get the mirrored angles too.
  yaw = (360.0 - yaw) * kRadiansPerDegree;
  roll = (360.0 - roll) * kRadiansPerDegree;
  return RouteFinite(
      handle, false, {pitch, yaw, roll}, [&](CWorldObject* o) { return o->RotateAngle3DObject(pitch, yaw, roll); },
      [&](CPrimitive* p) { return p->SetOrientation(pitch, yaw, roll), true; });
}

// The factors have no unit to convert and only need to be finite; zero and negative values are
// passed on to the object.
int LomixD3DScale(void* handle, double x, double y, double z) {
  return RouteFinite(
      handle, false, {x, y, z}, [&](CWorldObject* o) { return o->Scale3DObject(x, y, z); },
      [&](CPrimitive* p) { return p->Scale(x, y, z), true; });
}

int LomixD3DSetVisible(void* handle, int visible) {
  return Route(
      handle, false, [&](CWorldObject* o) { return o->Set3DObjectEnable(visible); },
      [&](CPrimitive* p) { return p->Show(visible), true; });
}

int LomixD3DRotateMat(void* handle, _MPTMATRIX* matrix) {
  // The nine matrix numbers are tested before the route is known, so a NaN is refused even for a
  // primitive, for which the call otherwise does nothing and answers 0.
  if (handle != nullptr && matrix != nullptr && !AllFinite(matrix->m, 9)) return LOMIX_OUT_OF_RANGE;
  return Route(
      handle, false, [&](CWorldObject* o) { return o->Rotate3DObject(reinterpret_cast<double*>(matrix)); },
      kNothing);
}

// On the mesh route the box is left unwritten although the answer is 0, so a caller cannot take 0
// as proof that it was filled.
int LomixD3DGetScreenBox(void* handle, _RECT* box, int flag) {
  return Route(handle, false, [&](CWorldObject* o) { return o->GetScreenBox(box, flag); }, kNothing);
}

int LomixD3DGetWorldBox(void* handle, _LomixVec* minimum, _LomixVec* maximum) {
  // Both outputs are tested here because either route writes through them. The mesh step then
  // answers false: reading a box changes nothing on screen, so no refresh is asked for.
  if (handle == nullptr || minimum == nullptr || maximum == nullptr) return LOMIX_INSTANCE_IS_NULL;
  auto* min = reinterpret_cast<double*>(minimum);
  auto* max = reinterpret_cast<double*>(maximum);
  return Route(
      handle, false, [&](CWorldObject* o) { return o->GetWorldBox(min, max, 0); },
      [&](CPrimitive* p) { return p->GetWorldBoxUnrotated(min, max), false; });
}

int LomixD3DGetExposureTime(void* handle, double* seconds) {
  // On the model route a result of 0 is turned into LOMIX_ERR_EXPOSURE, so a 0 from this call
  // means that the object was not a model on that route and that seconds was not written.
  return Route(handle, true, [&](CWorldObject* o) { return Exposure(o->GetExposureTime(seconds)); }, kNothing);
}

int LomixD3DResetExposureTime(void* handle) {
  return Route(handle, true, [&](CWorldObject* o) { return Exposure(o->ResetExposureTime()); }, kNothing);
}

int LomixD3DSetAnimationRate(void* handle, double rate) {
  // The model object's own result is dropped by the comma, so a finite rate on a valid object
  // gives 0 on both routes.
  return RouteFinite(handle, true, {rate}, [&](CWorldObject* o) { return o->SetAnimationRate(rate), 0; }, kNothing);
}

int LomixD3DPMSetLODTable(void* handle, int count, double* table) {
  return Route(handle, true, [&](CWorldObject* o) { return o->Set3DObjectLODTable(count, table); }, kNothing);
}

int LomixD3DDetachChild(void* handle) {
  // Tested ahead of Route, which would answer a null handle with LOMIX_INSTANCE_IS_NULL instead of
  // this call's own code.
  if (handle == nullptr) return LOMIX_OBJECT_IS_NULL;
  return Route(handle, true, [&](CWorldObject* o) { return o->Detach(); }, kNothing);
}

int LomixD3DAttachChild(void* parent, void* child) {
  if (parent == nullptr || child == nullptr) return LOMIX_OBJECT_IS_NULL;
  return 0;
}

int LomixD3DSetTextureLODLevel(void*, int) { return 0; }

int LomixD3DSetObjectParams(void* handle, unsigned long flags) {
  // This call and the ones like it below go straight to the object without Route, so they run
  // whatever the model support and never ask for a terrain refresh themselves.
  if (Object(handle) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  return Object(handle)->SetParam(flags);
}

int LomixD3DGetObjectParams(void* handle, unsigned long* flags) {
  if (Object(handle) == nullptr || flags == nullptr) return LOMIX_INSTANCE_IS_NULL;
  *flags = Object(handle)->GetParam();
  return 0;
}

int LomixD3DGetObject(void* handle, void** type) {
  if (Object(handle) == nullptr || type == nullptr) return LOMIX_INSTANCE_IS_NULL;
  return Object(handle)->GetObjectType(reinterpret_cast<CLomixLoadable**>(type));
}

namespace {

// Whether the type the object shows plays the medium; a model object plays
// none.
int ShowsMedium(void* handle, int medium) {
  CWorldObject* object = Object(handle);
  // A model object is ruled out by its kind before its type is asked for. Null gives 0 here and
  // not an error code, because callers read the answer as yes or no.
  if (object == nullptr || LomixModelObjectType(object) == kObjectModel) return 0;
  // Starts as null because the result of GetObjectType is not looked at: a type still null
  // afterwards means that the object shows none.
  CLomixLoadable* type = nullptr;
  object->GetObjectType(&type);
  return type != nullptr && type->GetMediaKind() == medium ? 1 : 0;
}

}  // namespace

int IsInstVideo(void* handle) { return ShowsMedium(handle, kMediaVideo); }

int IsInstCpt(void* handle) { return ShowsMedium(handle, kMediaPointCloud); }

int LomixD3DSetProgressiveMesh(void* handle, double a, double b, int c) {
  if (Object(handle) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (!AllFinite({a, b})) return LOMIX_OUT_OF_RANGE;
  return Object(handle)->SetProgressiveMesh(a, b, c);
}

int LomixD3DSetBestFitSize(void* handle, double size) {
  if (Object(handle) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (!AllFinite({size})) return LOMIX_OUT_OF_RANGE;
  return Object(handle)->SetBestLODSize(size);
}

int LomixD3DGetCurrentBFSize(void* handle, double* size) {
  if (Object(handle) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  return Object(handle)->GetBestFitSize(size);
}

int LomixD3DHighlight(void* handle, int on) {
  if (Object(handle) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  return Object(handle)->Highlight(on);
}

int LomixD3DSetLighting(void* handle, int on) {
  if (Object(handle) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  return Object(handle)->SetLighting(on);
}

int LomixD3DAddShadow(void* handle) {
  if (Object(handle) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  // The shadow manager is asked for before AddShadow runs, and even when the object turns out to
  // take no shadow. Removing and showing do not ask for it.
  if (CLomixObjectsManager* objects = GetLomixPrimitiveObjects()) objects->GetObject(kVisualShadow, 1);
  return HasShadow(Object(handle)) ? Object(handle)->AddShadow() : 0;
}

int LomixD3DRemoveShadow(void* handle) {
  if (Object(handle) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  return HasShadow(Object(handle)) ? Object(handle)->RemoveShadow() : 0;
}

int LomixD3DShowShadow(void* handle, int show) {
  if (Object(handle) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  return HasShadow(Object(handle)) ? Object(handle)->ShowShadow(show) : 0;
}

int LomixD3DRemove(void* handle) {
  CWorldObject* object = Object(handle);
  if (object == nullptr) return LOMIX_INSTANCE_IS_NULL;
  // Models and lights leave through their own owners and must return here, before the primitive
  // path. With model support off neither test matches, and every object goes on to the objects
  // manager.
  if (LomixModelRoute(object, kObjectModel)) {
    if (g_pGraphicsManager != nullptr) g_pGraphicsManager->RemoveLomixObject(object);
    return 0;
  }
  if (LomixModelRoute(object, kObjectLight)) {
    LomixD3DRemoveLight(object);
    return 0;
  }
  // The refresh is asked for before the removal because it reads the primitive's drawing mode,
  // which must not be read once the object may be gone. The flag therefore stays set even if the
  // objects manager then keeps the object.
  if (CPrimitive* primitive = LomixMeshPrimitive(object)) LomixMeshChanged(primitive);
  CLomixObjectsManager* objects = GetLomixPrimitiveObjects();
  if (objects == nullptr) return LOMIX_INSTANCE_IS_NULL;
  return objects->PrimitiveRemove(object);
}

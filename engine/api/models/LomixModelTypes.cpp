// The model family's type calls.
#include "engine/api/primitives/LomixPrimitiveHandle.h"
#include "engine/api/models/LomixModelRoute.h"
#include "engine/api/models/LomixModels.h"
#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/api/primitives/LomixPrimitiveMesh.h"
#include "engine/api/primitives/LomixPrimitiveModelMesh.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Saturate.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/video/VideoObject.h"
#include "engine/models/video/VideoType.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/scene/LomixObjectsManager.h"

namespace {

// The entries below test this for null first, since ModelType and VideoType both call into the
// type without a test.
CLomixLoadable* Type(void* handle) { return LomixLoadableFromHandle(handle); }

// With model support, whether the type is a model file of the model route.
bool ModelType(CLomixLoadable* type) { return g_bUseGMXFile && IsXFile(type->GetFileName()); }

// A video type: it is placed as a video object, whatever the model support.
bool VideoType(CLomixLoadable* type) { return type->GetMediaKind() == kMediaVideo; }

// Places a video type as a video object among the primitives drawn in 3D.
int AddVideo(void** object, CLomixLoadable* type) {
  // The visual is looked up before the object is made, so a failure here creates nothing and
  // leaves the caller's output as it was.
  PrimObj* prims = LomixPrimitiveVisual(kVisualPrimitives);
  if (prims == nullptr) return LOMIX_COULD_NOT_ADD_PRIMITIVE;
  // The cast holds only for a type whose media kind is video, so callers must have tested
  // VideoType first.
  auto* made = new CVideoObject(static_cast<CVideoType*>(type));
  prims->AddPrimitive(made, 1);
  made->SetParam(0);
  if (object != nullptr) *object = made;
  return 0;
}

}  // namespace

int LomixD3DLoad(void** type, const char* folder, const char* name, int kind, int flag) {
  // A video file or stream goes to its own type: the mesh loader cannot read
  // it, and every video record of a project would be dropped.
  if (IsVideoName(folder, name)) return LoadVideoType(type, folder, name);
  // With model support, "house.x" and "house.dae" go on to the registry, and so does "house.xml",
  // since only the first letter of the extension counts; "house.3ds" goes to the mesh loader,
  // which is given neither kind nor flag.
  if (!(g_bUseGMXFile && IsXFile(name))) return LomixPrimitiveLoadMesh(type, folder, name);
  if (type == nullptr) return LOMIX_OBJECT_IS_NULL;
  // Kinds 2 and 3 pass through unchanged; anything else, such as 0 or 7, becomes
  // LOADABLE_OWN_MODEL_FIRST.
  const tLoadableType asked = kind == 2 || kind == 3 ? kind : LOADABLE_OWN_MODEL_FIRST;
  CLomixTypesManager* registry = LomixPrimitiveMeshTypes();
  CLomixLoadable* made = registry != nullptr ? registry->CreateType(folder, name, asked, flag) : nullptr;
  if (made == nullptr) {
    // The code is read once, so the value tested is the value returned. The caller's type pointer
    // stays unwritten on failure.
    const int code = g_LomixD3DErrorCode.load();
    return code != 0 ? code : LOMIX_COULD_NOT_LOAD_MESH;
  }
  *type = made;
  return 0;
}

int LomixD3DUnload(void* handle) {
  if (Type(handle) == nullptr) return LOMIX_OBJECT_IS_NULL;
  // Video is tested before ModelType, which goes by the file name alone and knows nothing of the
  // medium. LomixD3DAdd keeps the same order.
  if (VideoType(Type(handle))) return Type(handle)->Release(), 0;
  if (!ModelType(Type(handle))) return LomixPrimitiveDestroyMesh(handle);
  if (CLomixTypesManager* registry = LomixPrimitiveMeshTypes()) registry->Release(Type(handle));
  return 0;
}

int LomixD3DAdd(void** object, void* handle) {
  if (Type(handle) == nullptr) return LOMIX_OBJECT_IS_NULL;
  if (VideoType(Type(handle))) return AddVideo(object, Type(handle));
  if (!ModelType(Type(handle))) {
    void* made = nullptr;
    const int rc = LomixPrimitiveAddMesh(&made, handle);
    // An object can come back together with a non-zero result. Its parameters are cleared unless
    // the result is LOMIX_ERR_NOT_UNLOADABLE, and it is handed to the caller in either case along
    // with that result.
    if (made != nullptr && rc != LOMIX_ERR_NOT_UNLOADABLE) static_cast<CWorldObject*>(made)->SetParam(0);
    if (made != nullptr && object != nullptr) *object = made;
    return rc;
  }
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm == nullptr) return LOMIX_ERR_NO_MODEL_OBJECT;
  CLomixObjectsManager* objects = GetLomixPrimitiveObjects();
  if (!gm->IsUsingUvis() && objects != nullptr) objects->GetObject(kVisualModels, 1);
  auto* made = static_cast<CWorldObject*>(gm->CreateLomixObject(kObjectModel));
  // The add runs even when no object was made; LomixTakeModelObject sorts out the outcomes. After
  // a non-zero add result it has already deleted the object, so the return below must come before
  // any further use of it.
  const int rc = LomixTakeModelObject(made, gm->AddToWorld(made, Type(handle), 0), kObjectModel);
  if (rc != 0) return rc;
  made->SetParam(0);
  if (object != nullptr) *object = made;
  return 0;
}

int LomixD3DGetBoxSize(void* handle, _LomixVec* size) {
  if (Type(handle) == nullptr) return LOMIX_OBJECT_IS_NULL;
  // For a type off the model route size is left unwritten and the answer is still 0.
  return ModelType(Type(handle)) ? Type(handle)->GetBoxSize(size) : 0;
}

int LomixD3DScaleType(void* handle, double x, double y, double z) {
  if (Type(handle) == nullptr) return LOMIX_OBJECT_IS_NULL;
  // Tested before the route, so a NaN is refused even for a mesh type, whose scale this call does
  // not change.
  if (!AllFinite({x, y, z})) return LOMIX_OUT_OF_RANGE;
  return ModelType(Type(handle)) ? Type(handle)->SetScale(x, y, z) : 0;
}

int LomixD3DSetQualityType(void* handle, int quality) {
  if (Type(handle) == nullptr) return LOMIX_OBJECT_IS_NULL;
  return ModelType(Type(handle)) ? Type(handle)->SetQuality(quality) : 0;
}

int LomixD3DAddToType(void* handle, void* other) {
  if (Type(handle) == nullptr || Type(other) == nullptr) return LOMIX_OBJECT_IS_NULL;
  // The first type alone decides the route; the second only has to be non-null and may be of any
  // kind.
  return ModelType(Type(handle)) ? Type(handle)->Add3DType(Type(other)) : 0;
}

/*
 * Passes graphics requests on to the sky, the objects manager and the graphics manager, looking
 * each up on every call, so that a missing one gives an error code or a quiet 0. Caller textures
 * and sky pictures share one loader, LoadPicture, but differ in ownership. A caller's texture is
 * listed in the registry and returned as a handle; a sky picture is unlisted and wrapped in
 * CSkyOwnedPicture, whose destructor frees it.
 */
#include "engine/api/graphics/LomixGraphics.h"

#include <cstdint>
#include <new>

#include "engine/api/primitives/LomixPrimitiveHandle.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/sky/dome/SkyExternalImage.h"
#include "engine/scene/LomixObjectsManager.h"

namespace {

// A sky picture the sky owns: the external texture it shows, unloaded and
// deleted with it.
class CSkyOwnedPicture : public CSkyExternalImage {
 public:
  explicit CSkyOwnedPicture(CLomixExternalTexture* picture) : CSkyExternalImage(picture), m_pPicture(picture) {}
  // This body runs before the base class's destructor, so CSkyExternalImage must not use the
  // picture in its own destructor.
  ~CSkyOwnedPicture() override {
    m_pPicture->Unload();
    delete m_pPicture;
  }
  // A copy would unload and delete the same picture a second time.
  CSkyOwnedPicture(const CSkyOwnedPicture&) = delete;
  CSkyOwnedPicture& operator=(const CSkyOwnedPicture&) = delete;

 private:
  CLomixExternalTexture* m_pPicture;
};

bool SkyPicture(int kind) { return kind >= 0 && kind < kSkyImageCount; }

// A new external texture holding the PNG bytes: 0 and *out, or the code with
// nothing left.
int LoadPicture(unsigned char* data, int size, ILoadableRegistry* registry, int* width, int* height,
                CLomixExternalTexture** out) {
  *out = nullptr;
  auto* picture = new (std::nothrow) CLomixExternalTexture(registry);
  if (picture == nullptr) return LOMIX_COULD_NOT_LOAD_ANIM;
  // A negative size becomes 0 here; cast directly, -1 would turn into 4294967295 bytes.
  const int rc = picture->Load(data, size > 0 ? static_cast<unsigned>(size) : 0u, width, height);
  if (rc != 0) {
    picture->Unload();
    delete picture;
    return rc;
  }
  *out = picture;
  return 0;
}

}  // namespace

int LomixCreateTexture(unsigned char* data, int size, int* width, int* height, void** texture) {
  if (data == nullptr || texture == nullptr) return LOMIX_INSTANCE_IS_NULL;
  CLomixExternalTexture* picture = nullptr;
  const int rc = LoadPicture(data, size, LomixTypes(), width, height, &picture);
  // On failure the caller's handle variable keeps its old value.
  if (rc == 0) *texture = picture;
  return rc;
}

int LomixDeleteTexture(void* texture) {
  // The dynamic_cast turns a loadable of another type into null, so a wrong kind of handle gets
  // the same code as a null one.
  auto* picture = dynamic_cast<CLomixExternalTexture*>(LomixLoadableFromHandle(texture));
  if (picture == nullptr) return LOMIX_INSTANCE_IS_NULL;
  const int rc = picture->Unload();
  // When unloading fails the object is kept, so the handle stays valid and the call can be
  // repeated.
  if (rc == 0) delete picture;
  return rc;
}

int LomixRenderTexture(void* texture, _LomixTextureParams* placement, int mode) {
  auto* picture = dynamic_cast<CLomixExternalTexture*>(LomixLoadableFromHandle(texture));
  if (picture == nullptr || placement == nullptr) return LOMIX_INSTANCE_IS_NULL;
  return picture->Render(placement, mode);
}

int LomixPreRenderTexture() {
  CLomixExternalTexture::PreRender();
  return 0;
}

int LomixPostRenderTexture() {
  CLomixExternalTexture::PostRender();
  return 0;
}

int Lomix2DPolygonPreRender() { return CLomix2DPolygon::PreRender(); }
int Lomix2DPolygonPostRender() { return CLomix2DPolygon::PostRender(); }
// Where unsigned long has 64 bits, the cast keeps the low 32 bits of the colour.
int Lomix2DPolygonRender(int count, unsigned long colour, _LomixPoint* points) {
  return CLomix2DPolygon::Render(count, static_cast<uint32_t>(colour), points);
}
int LomixHaveGDIPLUS() { return 0; }

CSkyObj* LomixSky() {
  CLomixObjectsManager* objects = LomixObjects();
  // A null object passes through dynamic_cast as null, so callers see a missing manager and a
  // missing sky alike.
  return objects ? dynamic_cast<CSkyObj*>(objects->GetObject(kVisualSky, 0)) : nullptr;
}

int LomixLoadSkyImage(unsigned char* data, int size, tLomixSkyObject kind) {
  CSkyObj* sky = LomixSky();
  // The three checks come before any loading, and the missing sky or database is reported ahead of
  // a bad kind or null data.
  if (sky == nullptr || !g_MPTLoaded) return LOMIX_MPT_NOT_LOADED;
  if (!SkyPicture(kind)) return LOMIX_OUT_OF_RANGE;
  if (data == nullptr) return LOMIX_INSTANCE_IS_NULL;
  // The sky's pictures are not listed in the registry: only the sky frees
  // them, whatever the registry clears.
  CLomixExternalTexture* picture = nullptr;
  if (const int rc = LoadPicture(data, size, nullptr, nullptr, nullptr, &picture); rc != 0) return rc;
  auto* owned = new (std::nothrow) CSkyOwnedPicture(picture);
  // Until the wrapper exists nothing else owns the unlisted picture, so it has to be freed here or
  // it would leak.
  if (owned == nullptr) {
    picture->Unload();
    delete picture;
    return LOMIX_COULD_NOT_LOAD_ANIM;
  }
  // Ownership passes to the sky here; neither the wrapper nor the picture may be freed by this
  // function afterwards.
  sky->AdoptPlanetImage(owned, kind);
  return 0;
}

// Unlike loading, a kind out of range is ignored without an error.
int LomixRemoveSkyImage(tLomixSkyObject kind) {
  // The picture is the sky's own, not listed in the registry (see
  // LomixLoadSkyImage): the sky frees it as it lets it go.
  if (CSkyObj* sky = LomixSky(); sky != nullptr && SkyPicture(kind)) sky->SetPlanetImage(nullptr, kind);
  return 0;
}

int LomixSetSkyTime(tLomixSkyObject kind, long long time) {
  if (CSkyObj* sky = LomixSky()) sky->SetPlanetTime(time, kind);
  return 0;
}

int LomixSetSkyScale(tLomixSkyObject kind, float scale) {
  if (CSkyObj* sky = LomixSky()) sky->SetPlanetScale(scale, kind);
  return 0;
}

int LomixSetSkyMapLong(double longitude) {
  if (CSkyObj* sky = LomixSky()) sky->SetMapLong(longitude);
  return 0;
}

int LomixGetRootTile(tTile** tile) {
  // Without a graphics manager null is written rather than nothing, so the caller is not left with
  // an old pointer.
  if (tile != nullptr) *tile = g_pGraphicsManager ? g_pGraphicsManager->m_pTileRoot : nullptr;
  return 0;
}

int LomixGetListTileFree(tTile** tile) {
  if (tile != nullptr) *tile = g_pGraphicsManager ? g_pGraphicsManager->GetFreeHeadTile() : nullptr;
  return 0;
}

int LomixGetTilesMaxLevels(int* levels) {
  if (levels != nullptr) *levels = g_pGraphicsManager ? g_pGraphicsManager->m_MaxTileDepth : 0;
  return 0;
}

int LomixGetTilePrimitives(tTile* tile, int filter, int flags, void*** objects, int* count) {
  CLomixObjectsManager* manager = LomixObjects();
  if (manager == nullptr || count == nullptr) return 0;
  // Starts as null, so that is what the caller gets if the manager stores no array. A caller that
  // passes no objects output asks for the count alone.
  CWorldObject** found = nullptr;
  // The manager takes the filter as a pointer-sized value, so the int is widened through intptr_t
  // before the cast.
  manager->GetObjectsInTile(tile, reinterpret_cast<void*>(static_cast<intptr_t>(filter)), flags,
                            objects ? &found : nullptr, count);
  if (objects != nullptr) *objects = reinterpret_cast<void**>(found);
  return 0;
}

int LomixResetExposureTime() {
  if (CLomixObjectsManager* objects = LomixObjects()) objects->ResetExposureTime();
  return 0;
}

int LomixGetAvailableVideoMemory(unsigned long* total, unsigned long* free) {
  if (g_pGraphicsManager == nullptr) return LOMIX_ERR_NO_GRAPHICS_MANAGER;
  // The manager fills ints, so locals stand between it and the caller's unsigned longs. They are
  // copied out even when rc is not 0, and a value the manager leaves unset reads as 0.
  int t = 0, f = 0;
  const int rc = g_pGraphicsManager->GetAvailableVideoMemory(&t, &f);
  if (total != nullptr) *total = static_cast<unsigned long>(t);
  if (free != nullptr) *free = static_cast<unsigned long>(f);
  return rc;
}

int LomixGetAviWriter(IAviWriter** writer) {
  if (g_pGraphicsManager == nullptr) return LOMIX_ERR_NO_GRAPHICS_MANAGER;
  if (writer != nullptr) *writer = static_cast<IAviWriter*>(g_pGraphicsManager->GetAviWriter());
  return 0;
}

namespace {
// The poster's progress callback (none: posters are not made), the blocks
// that arrived for it and the abort value it answered.
tLomixPosterCallback g_posterCallback = nullptr;
int g_posterBlocks = 0;
int g_posterAbort = 0;
}  // namespace

int LomixCreatePoster(int, int, int, char*, tLomixPosterCallback) { return 0; }

void NewBlockCB() {
  if (g_posterCallback == nullptr) return;
  // The count is raised before the call, so the first block is reported as 1. A zero answer does
  // not clear an earlier one: answers 0, 5, 0 leave the abort value at 5.
  if (const int answer = g_posterCallback(++g_posterBlocks, nullptr); answer != 0) g_posterAbort = answer;
}

int LomixPosterAbortValue() { return g_posterAbort; }

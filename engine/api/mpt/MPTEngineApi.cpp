/*
 * Free functions that pass a call on to the current terrain engine. Most look the engine up afresh
 * through MPTTerrainEngine, call the method of the same purpose and hand back its result, or
 * MPT_ERR_NO_ENGINE when the lookup gives null; the later ones share that test in WithEngine. No
 * engine pointer is kept here between calls, so an engine that comes or goes is noticed at the
 * next call. A few functions answer without an engine, because they use the render object or state
 * held outside the engine.
 */
#include "engine/api/mpt/MPTEngineApi.h"

#include "engine/api/mpt/MPTDatabase.h"
#include "engine/render/terrain/blockcache/JPEGCacheManager.h"
#include "engine/render/terrain/engine/MPTEngine.h"
#include "engine/render/terrain/globe/GlbModelState.h"
#include "engine/streaming/mptrender/MPTRender.h"

CMPTEngine* MPTTerrainEngine() { return CMPTEngine::Current(); }

int MPTRender(_MPTVIEWPOINT* viewpoint, _MPTWORKSURFACE* surface) {
  CMPTEngine* e = MPTTerrainEngine();
  return e != nullptr ? e->Render(viewpoint, surface) : MPT_ERR_NO_ENGINE;
}

int MPTDrawPrimitive() {
  CMPTEngine* e = MPTTerrainEngine();
  return e != nullptr ? e->DrawPrimitive() : MPT_ERR_NO_ENGINE;
}

int MPTSetFrontBackClip(double nearDistance, double farDistance) {
  CMPTEngine* e = MPTTerrainEngine();
  return e != nullptr ? e->SetFrontBackClip(nearDistance, farDistance) : MPT_ERR_NO_ENGINE;
}

int MPTGetFrontBackClip(double* nearDistance, double* farDistance) {
  CMPTEngine* e = MPTTerrainEngine();
  return e != nullptr ? e->GetFrontBackClip(nearDistance, farDistance) : MPT_ERR_NO_ENGINE;
}

// The sixth output already uses the name e, so the engine pointer is called engine here.
int MPTGetExtraDataParams(double* a, double* b, double* c, double* d, double* e, double* f, int* levels) {
  CMPTEngine* engine = MPTTerrainEngine();
  return engine != nullptr ? engine->GetExtraDataParams(a, b, c, d, e, f, levels) : MPT_ERR_NO_ENGINE;
}

int MPTGetHeight(_MPTVIEWPOINT* point, double* height, int level, double spacing, double* cellSize) {
  CMPTEngine* e = MPTTerrainEngine();
  return e != nullptr ? e->GetHeight(point, height, level, spacing, cellSize) : MPT_ERR_NO_ENGINE;
}

// The block number is unnamed because the answer doesn't depend on it. The test is on the database
// render object, not the terrain engine, and when it fails neither output is written. Either
// output may be null if the caller wants only the other.
int MPTGetBlockScaleAndOffsetAsDouble(int, double* scale, double* offset) {
  if (g_pMPTRender == nullptr) return MPT_ERR_NO_RENDER;
  if (scale != nullptr) *scale = 1.0;
  if (offset != nullptr) *offset = 0.0;
  return 0;
}

int MPTGetBlockIndex(unsigned x, unsigned y, int level, int mode, char* channels, int* index) {
  CMPTEngine* e = MPTTerrainEngine();
  return e != nullptr ? e->GetBlockIndex(x, y, level, mode, channels, index) : MPT_ERR_NO_ENGINE;
}

// Without a terrain engine there are no decoded blocks to redraw, so there
// is nothing to refresh and nothing failed: 0 either way.
int MPTRefreshPoly(double* points, int count, int filled, int flags, double width) {
  if (CMPTEngine* e = MPTTerrainEngine()) e->RefreshPoly(points, count, filled, flags, width);
  return 0;
}

// Picking's TerrainRay relies on the codes staying distinct: any non-zero result counts as no
// terrain, but only -20 makes it compute a far sky point. MPT_ERR_NO_ENGINE therefore leaves the
// point as the caller set it.
int MPTScreenToWorld(double* pixel, double* world) {
  CMPTEngine* e = MPTTerrainEngine();
  return e != nullptr ? e->ScreenToWorld(pixel, world) : MPT_ERR_NO_ENGINE;
}

// The hook is set on the class, not on an instance, so this can run before any engine exists.
void MPTConnectEngine() { CMPTEngine::SetDiskCacheOpen(&MPTDiskCacheOpen); }

namespace {
// f(engine)'s result, or -24 without a terrain engine.
template <class F>
int WithEngine(F f) {
  CMPTEngine* e = MPTTerrainEngine();
  return e != nullptr ? f(e) : MPT_ERR_NO_ENGINE;
}
}  // namespace

int MPTSetParam(_MPTPARAMSTRUCT* p) { return WithEngine([&](CMPTEngine* e) { return e->SetParam(p); }); }
int MPTGetParam(_MPTPARAMSTRUCT* p) { return WithEngine([&](CMPTEngine* e) { return e->GetParam(p); }); }
int MPTSetRenderState(int mode, int value) {
  return WithEngine([&](CMPTEngine* e) { return e->SetRenderState(mode, value); });
}
int MPTGetHeightsMap(_MPTHEIGHTMAP* map) { return WithEngine([&](CMPTEngine* e) { return e->GetHeightsMap(map); }); }
int MPTReleaseHeightsMap(_MPTHEIGHTMAP* map) {
  return WithEngine([&](CMPTEngine* e) { return e->ReleaseHeightsMap(map); });
}
// Without an engine the callback is dropped, not remembered: a caller that gets MPT_ERR_NO_ENGINE
// has to register again once there is an engine. The same holds for the other setters that go
// through WithEngine.
int MPTSetStaticImageCB(void (*cb)(void*, int, int, int)) {
  return WithEngine([&](CMPTEngine* e) { return e->SetStaticImageCB(cb); });
}
int MPTSetRemoveBlockCB(void (*cb)(int, int, int, int)) {
  return WithEngine([&](CMPTEngine* e) { return e->SetRemoveBlockCB(cb); });
}
int MPTSetAddExtraDataCB(int (*cb)(_ExtraDataCBStruct*)) {
  return WithEngine([&](CMPTEngine* e) { return e->SetAddExtraDataCB(cb); });
}
int MPTSetRemoveExtraDataCB(void (*cb)(tJPEGCacheBlock*)) {
  return WithEngine([&](CMPTEngine* e) { return e->SetRemoveExtraDataCB(cb); });
}
int MPTSetMatrix(_MPTMATRIX* matrix) { return WithEngine([&](CMPTEngine* e) { return e->SetMatrix(matrix); }); }
int MPVLoad(void** out, char* name, unsigned char** data, int* size) {
  return WithEngine([&](CMPTEngine* e) { return e->Load(out, name, data, size); });
}
int MPVUnload(void* handle) { return WithEngine([&](CMPTEngine* e) { return e->Unload(handle); }); }
int MPTSetLight(double r, double g, double b, int on) {
  return WithEngine([&](CMPTEngine* e) { return e->SetLight(r, g, b, on); });
}
int MPTSetLightPosition(double x, double y, double z) {
  return WithEngine([&](CMPTEngine* e) { return e->SetLightPosition(x, y, z); });
}
int MPTSetFrameRate(double rate) { return WithEngine([&](CMPTEngine* e) { return e->SetFrameRate(rate); }); }
int MPTSetCameraLookAt(float ex, float ey, float ez, float tx, float ty, float tz) {
  return WithEngine([&](CMPTEngine* e) { return e->SetCameraLookAt(ex, ey, ez, tx, ty, tz); });
}
int MPTGetRange(_MPTVIEWPOINT* viewpoint, double distance, double* range) {
  return WithEngine([&](CMPTEngine* e) { return e->GetRange(viewpoint, distance, range); });
}
int MPTGetVideoIntersect(double* point, void** out) {
  return WithEngine([&](CMPTEngine* e) { return e->GetVideoIntersect(point, out); });
}
int MPTSetVideoObjectList(void* list) {
  return WithEngine([&](CMPTEngine* e) { return e->SetVideoObjectList(list); });
}
int MPTGetDataFromDisk(int on) { return WithEngine([&](CMPTEngine* e) { return e->GetDataFromDisk(on); }); }
int MPTRefreshVertexDevice() { return WithEngine([&](CMPTEngine* e) { return e->RefreshVertexDevice(); }); }
int MPTSetTextureFadeIn(int on) { return WithEngine([&](CMPTEngine* e) { return e->SetTextureFadeIn(on); }); }

// Unlike the callbacks above, this one is registered on the cache manager's class, so it takes
// effect with or without an engine.
int MPTSetNewBlockCB(void (*callback)()) {
  CJPEGCacheManager::SetNewBlockCallBack(callback);
  return 0;
}

int MPTTerrainOptimizationMode(int mode) {
  tGlbModelState& state = GlbModelState();
  // Mode 11 sets stopRecursion to 1 and 10 sets it to 0, both leaving optimize alone. Mode 15
  // fails both tests and changes nothing, while 9 or 21 is stored in optimize.
  if (mode == 10 || mode == 11)
    state.stopRecursion = mode == 11 ? 1 : 0;
  else if (mode < 12 || mode > 20)
    state.optimize = mode;
  return 0;
}

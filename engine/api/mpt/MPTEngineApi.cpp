#include "engine/api/mpt/MPTEngineApi.h"

#include "engine/api/mpt/MPTDatabase.h"
#include "engine/render/terrain/engine/MPTEngine.h"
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

int MPTGetExtraDataParams(double* a, double* b, double* c, double* d, double* e, double* f, int* levels) {
  CMPTEngine* engine = MPTTerrainEngine();
  return engine != nullptr ? engine->GetExtraDataParams(a, b, c, d, e, f, levels) : MPT_ERR_NO_ENGINE;
}

int MPTGetHeight(_MPTVIEWPOINT* point, double* height, int level, double spacing, double* cellSize) {
  CMPTEngine* e = MPTTerrainEngine();
  return e != nullptr ? e->GetHeight(point, height, level, spacing, cellSize) : MPT_ERR_NO_ENGINE;
}

int MPTGetBlockScaleAndOffsetAsDouble(void*, double* scale, double* offset) {
  if (g_pMPTRender == nullptr) return MPT_ERR_NO_RENDER;
  if (scale != nullptr) *scale = 1.0;
  if (offset != nullptr) *offset = 0.0;
  return 0;
}

int MPTGetBlockIndex(unsigned x, unsigned y, int level, int mode, char* channels, int* index) {
  CMPTEngine* e = MPTTerrainEngine();
  return e != nullptr ? e->GetBlockIndex(x, y, level, mode, channels, index) : MPT_ERR_NO_ENGINE;
}

int MPTRefreshPoly(double* points, int count, int filled, int flags, double width) {
  CMPTEngine* e = MPTTerrainEngine();
  if (e == nullptr) return MPT_ERR_NO_ENGINE;
  e->RefreshPoly(points, count, filled, flags, width);
  return 0;
}

int MPTScreenToWorld(double* pixel, double* world) {
  CMPTEngine* e = MPTTerrainEngine();
  return e != nullptr ? e->ScreenToWorld(pixel, world) : MPT_ERR_NO_ENGINE;
}

void MPTConnectEngine() { CMPTEngine::SetDiskCacheOpen(&MPTDiskCacheOpen); }

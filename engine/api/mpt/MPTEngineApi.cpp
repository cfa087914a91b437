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

int MPTScreenToWorld(double* pixel, double* world) {
  CMPTEngine* e = MPTTerrainEngine();
  return e != nullptr ? e->ScreenToWorld(pixel, world) : MPT_ERR_NO_ENGINE;
}

void MPTConnectEngine() { CMPTEngine::SetDiskCacheOpen(&MPTDiskCacheOpen); }

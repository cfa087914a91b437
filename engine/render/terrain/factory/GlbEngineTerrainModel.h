// CGlbEngineTerrainModel: the polygonal engine's view (IEngineTerrainModel) of
// the earth model. It owns the model and the model's view of the cache
// (CJPEGGlbBlockCache); each new cache of the engine is handed on to the
// model, and before a cache is destroyed the model lets go of the boxes it
// keeps in the cache's records (the cache adapter's release hook).
//
// Before each build it gives the graphics manager the figures the model
// reads from it: the focal scale (the projection's larger side over the
// field) and, once the scene fog is set, the fog end distance that bounds a
// flat map.
//
// Threads: browser thread only.
#pragma once

#include <memory>

#include "engine/render/terrain/engine/EngineTerrainParts.h"

class CGlbEarthModel;
class CGraphicsManager;
class CJPEGEngineBlockCache;
class CJPEGGlbBlockCache;

class CGlbEngineTerrainModel : public IEngineTerrainModel {
 public:
  // cache: a CJPEGEngineBlockCache; globe: 1 for a globe, 0 for a flat map.
  CGlbEngineTerrainModel(IEngineBlockCache* cache, CGraphicsManager* manager, int globe);
  ~CGlbEngineTerrainModel() override;

  CGlbEarthModel* Model() { return m_pModel.get(); }

  void Init(IEngineBlockCache* cache) override;
  int CreateModel(_MPTVIEWPOINT* viewpoint) override;
  double* GetCameraPositionMeter() override;
  void SetViewport(unsigned short width, unsigned short height) override;
  void SetQuality(double quality) override;
  void SetZoom(float zoom) override;
  void SetFrontBackClip(double nearDistance, double farDistance) override;
  void GetFrontBackClip(double* nearDistance, double* farDistance) override;
  void GetFrontBackFloat(float* front, float* back) override;
  int ScreenToWorld(double* pixel, double* out) override;
  double GetHeight(double x, double z) override;
  int GetDataFromDisk(int on) override;
  int RefreshVertexDevice(int force) override;
  int SetTextureFadeIn(int on) override;
  void* SetVideoObjectList(void* list) override;
  int GetVideoIntersect(double* point, void** out) override;
  void SetRefreshFrame() override;
  void SetFrameRate(double rate) override;
  void SetRenderState(int mode, int value) override;

 private:
  // Makes the model's view of the cache and hooks its release.
  CJPEGGlbBlockCache* TakeCache(IEngineBlockCache* cache);
  void ReleaseCache();
  void TakeViewFigures();

  CGraphicsManager* m_pManager;
  CJPEGEngineBlockCache* m_pEngineCache = nullptr;
  std::unique_ptr<CJPEGGlbBlockCache> m_pGlbCache;
  std::unique_ptr<CGlbEarthModel> m_pModel;
};

// CMPTPolygonalEngine: the terrain engine that draws. It owns the earth model
// and rebuilds the decoded-block cache when its shape changes, runs the
// terrain's frame (cache update, model build, transfer rate), fills the view
// synchronously in data-from-disk mode, answers heights from the cache's
// height grids, and forwards lights, clipping, zoom, quality and
// screen-to-world to the model and the terrain drawer.
//
// The cache, the model, the drawer and the render-data step are reached
// through tPolygonalParts.
//
// Threads: browser thread only. The render-data steps run under the
// database render object's critical section (tPolygonalParts::renderDataStep),
// so they never overlap the update thread's.
#pragma once

#include <memory>

#include "engine/render/terrain/engine/EngineTerrainParts.h"
#include "engine/render/terrain/engine/MPTEngine.h"

class CMPTPolygonalEngine : public CMPTEngine {
 public:
  CMPTPolygonalEngine(int kind, tPolygonalParts parts);
  ~CMPTPolygonalEngine() override;

  int RestartJPEGManager() override;
  int RefreshEngine(int mode) override;
  void SetTriangleList(int flag) override;
  void SetZoom(float zoom) override;
  int UnInit() override;
  int SetNewPosition(const _MPTVIEWPOINT* viewpoint) override;
  int Render(_MPTVIEWPOINT* viewpoint, _MPTWORKSURFACE* surface) override;
  int GetHeightWithDepth(_MPTVIEWPOINT* viewpoint, double* height, int kind, double spacing, int* level,
                         double* cellSize) override;
  int GetFrontBackClip(double* nearDistance, double* farDistance) override;
  int SetFrontBackClip(double nearDistance, double farDistance) override;
  int DrawPrimitive() override;
  int SetLight(double r, double g, double b, int kind) override;
  int SetLightPosition(double x, double y, double z) override;
  int ScreenToWorld(double* pixel, double* world) override;
  int SetFrameRate(double rate) override;
  int SetCameraLookAt(float ex, float ey, float ez, float cx, float cy, float cz) override;
  int SetRenderState(int mode, int value) override;
  int GetDataFromDisk(int on) override;
  int RefreshVertexDevice() override;
  int SetTextureFadeIn(int on) override;
  int SetVideoObjectList(void* list) override;
  int GetVideoIntersect(double* point, void** out) override;

  // The synchronous fill of data-from-disk mode.
  void GetRenderDataReady(_MPTVIEWPOINT* viewpoint);

  IEngineTerrainModel* GetModel() { return m_pModel.get(); }
  int IsLightSet() const { return m_bLight; }

 protected:
  void ApplyQuality(double quality) override;

 private:
  tPolygonalParts m_Parts;
  std::unique_ptr<IEngineTerrainModel> m_pModel;
  _MPTVIEWPOINT m_Last{999.0, 999.0, 999.0, 999.0, 999.0, 999.0};
  int m_bLight = 0;
  int m_nDataFromDisk = 0;  // the last GetDataFromDisk, which a new cache takes over
  double m_Light[3] = {0, 0, 0};
  double m_LightPos[3] = {0, 0, 0};
  double* m_pCamera = nullptr;
};

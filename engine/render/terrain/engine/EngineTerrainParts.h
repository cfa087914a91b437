// IEngineTerrainModel and IEngineTerrainDrawer: the calls the polygonal
// engine makes on the earth model and on the terrain graphics manager. The
// earth model and the globe drawer implement them through thin adapters;
// tests use doubles.
//
// Threads: browser thread only.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/lomix/Lomix.h"
#include "engine/render/terrain/engine/EngineBlockCache.h"

class IEngineTerrainModel {
 public:
  virtual ~IEngineTerrainModel() = default;
  // Takes the engine's new cache.
  virtual void Init(IEngineBlockCache* cache) = 0;
  virtual int CreateModel(_MPTVIEWPOINT* viewpoint) = 0;
  virtual double* GetCameraPositionMeter() = 0;
  virtual void SetViewport(unsigned short width, unsigned short height) = 0;
  virtual void SetQuality(double quality) = 0;
  virtual void SetZoom(float zoom) = 0;
  virtual void SetFrontBackClip(double nearDistance, double farDistance) = 0;
  virtual void GetFrontBackClip(double* nearDistance, double* farDistance) = 0;
  virtual void GetFrontBackFloat(float* front, float* back) = 0;
  virtual int ScreenToWorld(double* pixel, double* out) = 0;
  // -99999 when the model holds no height there.
  virtual double GetHeight(double x, double z) = 0;
  virtual int GetDataFromDisk(int on) = 0;
  virtual int RefreshVertexDevice(int force) = 0;
  virtual int SetTextureFadeIn(int on) = 0;
  virtual void* SetVideoObjectList(void* list) = 0;
  virtual int GetVideoIntersect(double* point, void** out) = 0;
  virtual void SetRefreshFrame() = 0;
  virtual void SetFrameRate(double rate) = 0;
  virtual void SetRenderState(int mode, int value) = 0;
};

class IEngineTerrainDrawer {
 public:
  virtual ~IEngineTerrainDrawer() = default;
  virtual void GetViewportSize(int* width, int* height) = 0;
  virtual void SetTriangleList(int flag) = 0;
  virtual void SetLight(double r, double g, double b, int kind) = 0;
  virtual void SetLightPosition(double x, double y, double z) = 0;
  virtual void SetCameraLookAt(float ex, float ey, float ez, float cx, float cy, float cz) = 0;
  // Builds and draws the model's frame from the camera position.
  virtual void DrawModel(double* camera, IEngineTerrainModel* model) = 0;
};

// How the polygonal engine reaches what it does not own.
struct tPolygonalParts {
  // Makes the decoded-block cache for a shape.
  std::function<std::unique_ptr<IEngineBlockCache>(const tEngineCacheShape&)> makeCache;
  // Makes the earth model on the cache (1: a globe).
  std::function<std::unique_ptr<IEngineTerrainModel>(IEngineBlockCache* cache, int globe)> makeModel;
  // One render-data step of the block cache manager, serialised with the
  // update thread (the database render object's RenderDataStep(0, 0, 2)).
  std::function<int()> renderDataStep;
  // Pauses (1) or resumes (0) the update thread (MPTPause).
  std::function<int(int)> pause;
  IEngineTerrainDrawer* drawer = nullptr;
};

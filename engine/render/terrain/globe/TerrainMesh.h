// CTerrainMesh: the abstract terrain model the polygonal engine owns. Once a
// frame the engine calls CreateModel with the viewpoint, hands the model's
// render lists to the terrain drawer and forwards height and screen-to-world
// questions. The base answers every operation as a model without terrain.
//
// Threads: rendering thread only.
#pragma once

#include "engine/core/lomix/Lomix.h"

class CMPTPolygonalEngine;

class CTerrainMesh {
 public:
  static constexpr double kNoHeight = -99999.0;

  CTerrainMesh() = default;
  CTerrainMesh(const CTerrainMesh&) = delete;
  CTerrainMesh& operator=(const CTerrainMesh&) = delete;
  virtual ~CTerrainMesh() = default;

  virtual double* GetCameraPositionMeter() { return nullptr; }
  virtual int CreateModel(_MPTVIEWPOINT* viewpoint) = 0;
  virtual void SetZoom(float) {}
  virtual void SetFrontBackClip(double, double) {}
  virtual void GetFrontBackClip(double*, double*) {}
  virtual void GetFrontBackFloat(float*, float*) {}
  virtual int ScreenToWorld(double*, double*) { return 0; }
  virtual void SetViewport(unsigned short, unsigned short) {}
  virtual void SetFrameRate(double) {}
  virtual int GetHeightsLevel() { return 0; }
  virtual void Init(CMPTPolygonalEngine*) {}
  virtual void SetRenderState(int, int) {}
  virtual void SetQuality(double) {}
  virtual double GetHeight(double, double) { return kNoHeight; }
  virtual int GetDataFromDisk(int) { return 0; }
  virtual int RefreshVertexDevice(int) { return 0; }
  virtual int SetTextureFadeIn(int) { return 0; }
  virtual void* SetVideoObjectList(void*) { return nullptr; }
  virtual int GetVideoIntersect(double*, void**) { return 0; }
  virtual void SetRefreshFrame() {}
  virtual int GetRefreshFrame() { return 0; }
};

// A graphics manager that draws nothing, for tests and benchmarks of the
// manager's base: the operations without a base body answer as the OpenGL
// world answers them, and a test may set the depth that GetZbufferValue
// reports at every pixel.
//
// Threads: one thread, as the real manager.
#pragma once

#include <optional>

#include "engine/render/gfx/GraphicsManager.h"

namespace orvtest {

class CNullGraphicsManager : public CGraphicsManager {
 public:
  CNullGraphicsManager() : CGraphicsManager(2) {}

  int BeforeRender(void*, int) override { return BeforeRenderBase(); }
  int PerformClipping() override { return 0; }
  int ViewRender() override { return 0; }
  int IsWorkingWithHW(int*, int*) override { return -1; }
  int IsRenderVisible(int* out) override;
  int GetRenderDC(void**) override { return -1; }
  int ReleaseRenderDC(void*) override { return -1; }
  int GetRenderBuffer(int, int, int, void*, int) override { return -1; }
  int SetFrontBackClip() override { return 0; }
  int RenderVoxelTerrain() override { return 0; }
  // Drops the vertex device, as the OpenGL world does.
  int Release() override;
  // Writes the test's depth when one is set; else, as the base, nothing.
  int GetZbufferValue(int x, int y, double* out) override;

  // Sets viewport, field and planes as the OpenGL world's set-up would.
  void SetView(int width, int height, double field);
  // Makes this the graphics manager, with the polygonal engine, as a camera
  // at the origin looking along -z of the engine's frame (the projection
  // negates z): 2 pixels a metre at 100 m on a 200 x 200 view.
  void InstallPinholeCamera() {
    g_pGraphicsManager = this;
    m_PolygonalEngine = 1;
    SetView(200, 200, 1);
    m_Rot[0][0] = m_Rot[1][1] = m_Rot[2][2] = 1;
  }

  std::optional<double> depth;  // the depth every pixel reports
};

}  // namespace orvtest

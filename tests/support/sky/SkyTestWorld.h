// A graphics manager for drawing the sky offscreen: the null manager's base
// with an OpenGL render device whose screen vertices land on pixels (the
// pixel projection of the OpenGL world), a frame start that clears to the
// manager's sky colour as the OpenGL world does, cameras on a flat map and
// on a globe, and occlusion queries that a test may switch on (the OpenGL
// world's never start).
// Threads: the test's thread, with an OpenGL context current.
#pragma once

#include <GL/gl.h>

#include "engine/render/gfx/OpenGLRenderDevice.h"
#include "engine/render/gfx/ScreenProjection.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace orvtest {

class CSkyTestWorld : public CNullGraphicsManager {
 public:
  CSkyTestWorld(int width, int height, double field = 1.0);
  ~CSkyTestWorld() override;

  // Clears colour (to the sky colour) and depth, as a frame starts.
  void BeginFrame();
  // A camera over a flat map: position (x, height, y), turned by the rows of
  // right, up and forward axes (each a unit vector).
  void FlatCamera(double x, double height, double y, const double axes[3][3]);
  // A flat-map camera at a height looking along a direction (yaw from +z
  // towards +x, pitch up from the horizontal, degrees).
  void FlatCameraLooking(double height, double yawDegrees, double pitchDegrees);
  // A camera over a globe at (longitude, latitude, height).
  void GlobeCamera(double longitude, double latitude, double height, double pitch, double yaw);

  void RestoreMatrices() override {}
  int StartOcclusionQuery() override;
  int EndOcclusionQuery(int* count) override;

  bool queries = false;  // whether occlusion queries start
  int queriesStarted = 0;

 private:
  class CPixelProjection : public CScreenProjection {
   public:
    explicit CPixelProjection(CGraphicsManager* m) : m_manager(m) {}
    void SetOrthoProjection() override;
    int RestoreMatrices() override { return 0; }

   private:
    CGraphicsManager* m_manager;
  };

  CPixelProjection m_projection{this};
  GLuint m_query = 0;
};

}  // namespace orvtest

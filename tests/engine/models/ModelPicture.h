// Shared by the model picture tests: a mesh drawn through the OpenGL world
// offscreen, points projected by hand with the matrices the world hands to
// OpenGL, and the pixel tests against projected polygons.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/models/mesh/Mesh.h"
#include "engine/models/mesh/MeshParser.h"
#include "engine/objects/primitive/PrimObj.h"
#include "tests/engine/render/gfx/OpenGLWorldFixture.h"

namespace orvtest {

struct tPixel {
  double x, y;
};

// A world of width x height with a grey sky, no fog, the camera at height
// looking pitch degrees down towards -z from above the origin.
class ModelPictureWorld {
 public:
  ModelPictureWorld(int width, int height) : gl(width, height) {}

  int Start(double height, double pitchDegrees, double viewpointX = 0, double viewpointY = 0) {
    if (gl.Start() != 0) return 1;
    g_pGraphicsManager = &gl.world;
    gl.world.m_PolygonalEngine = 1;
    gl.world.m_BaseFogStart = 1e7, gl.world.m_BaseFogEnd = 2e7;
    gl.world.UpdateFog();
    gl.world.SetSkyColor(0xFF808080u);
    gl.world.m_NearPlane = 1, gl.world.m_FarPlane = 1000;
    gl.world.SetProjection();
    prims.m_pRenderDevice = gl.world.m_pRenderDevice;
    CPrimitive::m_BlendState = -1;
    CPrimitive::m_TextureWasSet = 0;
    const double a = pitchDegrees * M_PI / 180;
    const double m[9] = {1, 0, 0, 0, std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a)};
    _MPTVIEWPOINT vp{};
    vp.height = height;
    vp.x = viewpointX;
    vp.y = viewpointY;
    gl.world.MoveInWorld(&vp, m);
    return 0;
  }

  void Stop() {
    prims.RemoveAllPrimitives();
    ResetGraphicsManagerGlobals();
  }

  // The pixel of the engine point (x, y, z), y up.
  tPixel Project(double x, double y, double z) const {
    const COpenGLWorld& w = gl.world;
    const double d[4] = {x - w.m_CamPos[0], y - w.m_CamPos[1], -z - w.m_CamPos[2], 1};
    double eye[4] = {}, clip[4] = {};
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) eye[r] += w.m_ModelView[4 * c + r] * d[c];
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) clip[r] += w.m_Perspective[4 * c + r] * eye[c];
    return {(clip[0] / clip[3] + 1) / 2 * w.m_ViewportWidth, (1 - clip[1] / clip[3]) / 2 * w.m_ViewportHeight};
  }

  // Draws the mesh (added to the primitives, which own it and delete it
  // after) and writes the
  // frame as name.png.
  SwappedFrame Draw(CMesh* mesh, const std::string& name) {
    prims.AddPrimitive(mesh, 1);
    return Draw(prims, name);
  }

  // Draws the primitives the manager holds (its device set to the world's),
  // deletes them after, and writes the frame as name.png.
  SwappedFrame Draw(PrimObj& objects, const std::string& name) {
    objects.m_pRenderDevice = gl.world.m_pRenderDevice;
    gl.Begin();
    objects.CalculateScreenBox();
    for (int pass : {1, 2}) {
      gl.world.m_RenderPass = pass;
      objects.DrawPrimitives();
    }
    SwappedFrame frame = gl.End();
    frame.WritePng(name + ".png");
    objects.RemoveAllPrimitives();
    return frame;
  }

  OpenGLWorldFixture gl;
  PrimObj prims{1};
};

// Signed distance in pixels from p to the convex polygon's boundary: positive inside.
inline double InsideBy(const std::vector<tPixel>& polygon, tPixel p) {
  double area = 0;
  const size_t n = polygon.size();
  for (size_t i = 0; i < n; ++i) area += polygon[i].x * polygon[(i + 1) % n].y - polygon[(i + 1) % n].x * polygon[i].y;
  double inside = 1e300;
  for (size_t i = 0; i < n; ++i) {
    const tPixel &a = polygon[i], &b = polygon[(i + 1) % n];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double cross = ex * (p.y - a.y) - ey * (p.x - a.x);
    inside = std::min(inside, (area > 0 ? cross : -cross) / std::hypot(ex, ey));
  }
  return inside;
}

inline bool Near(Rgba got, Rgba want, int tolerance) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance;
}

}  // namespace orvtest

// Shared by the picture tests that draw through an OpenGL world offscreen:
// the world made ready for a picture, a camera looking down, the pixel where
// an engine point lands by the matrices the world hands to OpenGL (not by the
// engine's own projection), and the tests of pixels against the polygons
// projected that way.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/render/world/OpenGLWorld.h"
#include "tests/support/gl/SwappedFrame.h"

namespace orvtest {

struct tPixel {
  double x, y;
};

// Makes the world the graphics manager and readies it for a picture: the
// polygonal engine, fog too far away to fade anything, the sky's colour
// (0xAARRGGBB) and the near and far planes at 1 and 1000 m.
inline void ReadyPictureWorld(COpenGLWorld& world, uint32_t skyColour) {
  g_pGraphicsManager = &world;
  world.m_PolygonalEngine = 1;
  world.m_BaseFogStart = 1e7, world.m_BaseFogEnd = 2e7;
  world.UpdateFog();
  world.SetSkyColor(skyColour);
  world.m_NearPlane = 1, world.m_FarPlane = 1000;
  world.SetProjection();
}

// Moves the camera to height over (x, y), looking down by the given angle
// towards the engine's -z (90: straight down).
inline void LookDown(COpenGLWorld& world, double height, double degrees, double x = 0, double y = 0) {
  const double a = degrees * M_PI / 180;
  const double m[9] = {1, 0, 0, 0, std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a)};
  _MPTVIEWPOINT vp{};
  vp.height = height;
  vp.x = x;
  vp.y = y;
  world.MoveInWorld(&vp, m);
}

// The pixel (from the top left) where the engine point (x, y, z), y up,
// lands by the world's model-view, perspective and viewport. The viewport
// keeps the window's top left; it may be larger than the window (never below
// 128 pixels a side).
inline tPixel WorldPixel(const COpenGLWorld& w, double x, double y, double z) {
  const double d[4] = {x - w.m_CamPos[0], y - w.m_CamPos[1], -z - w.m_CamPos[2], 1};
  double eye[4] = {}, clip[4] = {};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) eye[r] += w.m_ModelView[4 * c + r] * d[c];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) clip[r] += w.m_Perspective[4 * c + r] * eye[c];
  return {(clip[0] / clip[3] + 1) / 2 * w.m_ViewportWidth, (1 - clip[1] / clip[3]) / 2 * w.m_ViewportHeight};
}

// Signed distance in pixels from p to the convex polygon's boundary: positive
// inside.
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

// True when every colour channel (not alpha) is within tolerance.
inline bool Near(Rgba got, Rgba want, int tolerance) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance;
}

// The same for the frame's pixel at p, as a gtest assertion that names the
// pixel and both colours.
inline testing::AssertionResult ColourNear(const SwappedFrame& frame, tPixel at, Rgba want, int tolerance) {
  const Rgba got = frame.At(int(at.x), int(at.y));
  if (Near(got, want, tolerance)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "pixel (" << int(at.x) << ", " << int(at.y) << ") is (" << int(got.r) << ", "
                                     << int(got.g) << ", " << int(got.b) << "), not (" << int(want.r) << ", "
                                     << int(want.g) << ", " << int(want.b) << ")";
}

}  // namespace orvtest

// The sky drawn offscreen as the objects manager draws it in a frame: the
// clear colour of the moment, the frame start, the sky's placement, its band,
// disc, halo and bodies, then the lens flare. Every frame must leave no
// OpenGL error. The suite reads given times in UTC.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "engine/core/math/Constants.h"
#include "engine/core/math/Vec3.h"
#include "engine/render/sky/dome/SkyObj.h"
#include "engine/render/visual/FrameContext.h"
#include "tests/support/gl/OffscreenContext.h"
#include "tests/support/sky/SkyPictures.h"
#include "tests/support/sky/SkyProbes.h"
#include "tests/support/sky/SkyTestWorld.h"
#include "tests/support/sky/SkyTimes.h"

namespace skytest {

constexpr int kWidth = 512;
constexpr int kHeight = 384;
constexpr double kR = kEarthRadius;

using orvtest::RgbaOfArgb;

// Red, green and blue of the pixel within the tolerance (the frame's alpha
// holds what blending left there, not what is seen).
inline ::testing::AssertionResult RgbNear(const SwappedFrame& frame, int x, int y, Rgba want, int tolerance) {
  return frame.PixelNear(x, y, Rgba{want.r, want.g, want.b, frame.At(x, y).a}, tolerance);
}

using orvtest::Midsummer;

class SkyFrame : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    ASSERT_TRUE(m_gl.Ready()) << m_gl.Error();
    // Flat maps here use left-handed coordinates (north-up, as mptbuild
    // makes them).
    m_world.m_LeftHanded = 1;
    m_sky.SetSky(1);
  }

  void TearDown() override { m_gl.Frame().SaveIfTestFailed(); }

  // One frame in the objects manager's order.
  SwappedFrame DrawFrame() {
    m_sky.CalculateBackgroundColor();
    m_world.BeginFrame();
    m_sky.CalculateScreenBox(MakeFrameContext(&m_world));
    m_sky.DrawPrimitives(MakeFrameContext(&m_world));
    m_sky.DrawLensFlare();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    m_gl.Swap();
    return m_gl.Frame();
  }

  // The direction of the sun or the moon on the flat map, from the
  // astronomy's zenith point, as seen from the map's place on the earth
  // (0 E 0 N, on the surface): east along x, up along y, north along z;
  // distance gets the body's distance from the map's origin.
  void BodyDirection(int body, int64_t seconds, double out[3], double* distance = nullptr) {
    const tSkyDate date = BreakDownSkyTime(static_cast<int32_t>(seconds), 0, 0);
    const bool sun = body == kSkySun;
    const tZenithPoint p = sun ? CalculateSunPosition(date) : CalculateMoonPosition(date);
    const double r = kR + (sun ? 149597870691.0 : 384403000.0);
    const double lon = p.longitude * kDegToRad, lat = p.latitude * kDegToRad;
    const double flat[3] = {r * std::cos(lat) * std::sin(lon), r * std::cos(lat) * std::cos(lon) - kR,
                            r * std::sin(lat)};
    const double length = std::sqrt(flat[0] * flat[0] + flat[1] * flat[1] + flat[2] * flat[2]);
    for (int i = 0; i < 3; ++i) out[i] = flat[i] / length;
    if (distance) *distance = length;
  }
  void SunDirection(int64_t seconds, double out[3]) { BodyDirection(kSkySun, seconds, out); }

  // A flat-map camera at the height looking along the direction, turned so
  // that the direction lands offX, offY pixels from the screen's centre
  // (right and up positive, near the centre).
  void LookAlong(const double dir[3], double height, double offX = 0, double offY = 0) {
    const double a = offX / kWidth, b = offY / kWidth;  // field 1: focal = width
    double r0[3], u0[3];
    Basis(dir, r0, u0);
    double f[3], r[3], u[3];
    for (int i = 0; i < 3; ++i) f[i] = dir[i] - a * r0[i] - b * u0[i];
    vec3::Normalise(f);
    vec3::Cross(u0, f, r);  // right = up0 x forward
    vec3::Normalise(r);
    vec3::Cross(f, r, u);   // up = forward x right
    const double axes[3][3] = {{r[0], r[1], r[2]}, {u[0], u[1], u[2]}, {f[0], f[1], f[2]}};
    m_world.FlatCamera(0, height, 0, axes);
  }

  // Right and up axes for a forward direction, up towards +y.
  static void Basis(const double f[3], double r[3], double u[3]) {
    const double worldUp[3] = {0, 1, 0};
    vec3::Cross(worldUp, f, r);
    vec3::Normalise(r);
    vec3::Cross(f, r, u);
    vec3::Normalise(u);
  }

  std::unique_ptr<orvtest::CSkyPixelImage> Picture(const orvtest::tSkyPicture& p) {
    return std::make_unique<orvtest::CSkyPixelImage>(p);
  }

  OffscreenContext m_gl{kWidth, kHeight};
  orvtest::CSkyTestWorld m_world{kWidth, kHeight};
  CSkyObj m_sky{&m_world, 0};
};

}  // namespace skytest

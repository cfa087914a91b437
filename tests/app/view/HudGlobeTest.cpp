// The navigation control's compass drag over the engine's globe, far from
// the point it turns the camera about: the drag starts where the camera
// stands, and turning the ring keeps the camera at its distance from the
// point, looking at it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/geometry/Geometry.h"
#include "app/view/Hud.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/ViewInput.h"
#include "app/view/render/Render.h"
#include "engine/api/geo/LomixGeo.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/MemoryRegistry.h"
#include "tests/app/view/EngineGlobe.h"
#include "tests/app/view/HudFakes.h"
#include "tests/support/gdi/RecordingHudDC.h"
#include "wximpl/resource/Resource.h"

namespace hud_globe_test {
namespace {

constexpr int kW = 640, kH = 480;
constexpr int kLeft = kW - CHudControl::kWidth;
constexpr double kEarthRadius = 6378137;

class HudGlobe : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ORVANDEL_RESOURCES", ORV_RESOURCES_DIR, 1);
    InitResource();
    app.registry = &registry;
    view.frames = 1;
    view.geographic = true;
    g_nCycleCount = 0.1;
    const _MPTGEOCOORD globe = orvtest::OpenEngineGlobe();
    render.m_bGeographic = 1;
    render.m_bGlobe = 1;
    render.m_Extent = globe;
    plane.Attach(&render, &general);
    hud.SetView(&win, &plane, &render);
    hud.SetDC(&dc);
    hud.InitHud();
    hud.DrawHud();
  }
  void TearDown() override {
    g_nCycleCount = 0.001;
    g_GeoSystem.ResetForTest();
    ResetGeoDatabaseForTest();
  }

  // Earth-centred metres.
  static std::vector<double> Metric(double x, double h, double y) {
    std::vector<double> m(3);
    LomixGeoLatLong2Metric(x, h, y, &m[0], &m[1], &m[2]);
    return m;
  }
  static double Between(const std::vector<double>& a, const std::vector<double>& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
  }
  std::vector<double> Camera() const { return Metric(plane.m_dX, plane.m_dHeight, plane.m_dY); }

  // The camera at (10 E, 45 N), height h, looking along the heading (the
  // user's, clockwise from north) at the pitch; the view centre's point on
  // the sphere becomes the render window's view centre.
  void Look(double h, double heading, double pitch) {
    plane.m_dX = 10, plane.m_dY = 45, plane.m_dHeight = h;
    plane.m_dYaw = 360 - heading, plane.m_dPitch = 0, plane.m_dRoll = 0;
    plane.m_dCameraDeltaYaw = 0, plane.m_dCameraDeltaPitch = pitch;
    plane.SetCameraViewpoint();
    const std::vector<double> c = Camera();
    double x = plane.m_dX, ah = plane.m_dHeight, y = plane.m_dY, yaw = plane.m_dViewYaw;
    OvLomixGeoMove(&x, &ah, &y, plane.m_dViewPitch, &yaw, 0, 0, 0, 1, 1);
    const std::vector<double> f = Metric(x, ah, y);
    const double d[3] = {f[0] - c[0], f[1] - c[1], f[2] - c[2]};
    const double b = c[0] * d[0] + c[1] * d[1] + c[2] * d[2];
    const double cc = c[0] * c[0] + c[1] * c[1] + c[2] * c[2] - kEarthRadius * kEarthRadius;
    const double t = -b - std::sqrt(b * b - cc);
    LomixGeoMetric2LatLong(c[0] + t * d[0], c[1] + t * d[1], c[2] + t * d[2], &win.centre[0], &win.centre[1],
                           &win.centre[2]);
  }
  // The angle (degrees) between the view and the line to the centre.
  double OffView() const {
    const std::vector<double> c = Camera(), p = Metric(win.centre[0], win.centre[1], win.centre[2]);
    double x = plane.m_dX, h = plane.m_dHeight, y = plane.m_dY, yaw = plane.m_dViewYaw;
    OvLomixGeoMove(&x, &h, &y, plane.m_dViewPitch, &yaw, 0, 0, 0, 1, 1);
    const std::vector<double> v = Metric(x, h, y);
    const double a[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]}, b[3] = {v[0] - c[0], v[1] - c[1], v[2] - c[2]};
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::acos(std::fmin(1.0, dot / (std::hypot(a[0], a[1], a[2]) * std::hypot(b[0], b[1], b[2])))) * 180 /
           M_PI;
  }
  // A point of the compass ring's mask at the angle (degrees, from its
  // centre) nearest to the given one.
  void RingPoint(double angle, int* x, int* y) const {
    const CControlImg& ring = hud.m_Control.m_Img[CHudControl::kRing];
    const double cx = ring.m_nOffsetX + ring.m_fPivotX, cy = ring.m_nOffsetY + ring.m_fPivotY;
    for (double r = 40; r > 0; r -= 0.5) {
      *x = int(std::lround(cx + r * std::sin(angle * M_PI / 180)));
      *y = int(std::lround(cy - r * std::cos(angle * M_PI / 180)));
      if (hud.m_Control.m_Mask[CHudControl::kMaskRing].CheckMask(*x, *y, 255)) return;
    }
    *x = *y = -1;
  }
  void At(int x, int y) { win.cursorX = kLeft + x, win.cursorY = y; }
  int Send(unsigned message, unsigned buttons = 0) { return hud.OnMessage(message, buttons, 0); }

  orvtest::MemoryRegistry backend;
  CRegistry registry;
  orvtest::FakeAppServices app;
  orvtest::FakeViewServices view;
  orvtest::RecordingHudTextures textures;
  orvtest::FakeHudWindow win;
  orvtest::RecordingHudDC dc;
  CRender render;
  CLomixGeneral general;
  CPlane plane;
  CHud hud;
};

TEST_F(HudGlobe, TheCompassDragTurnsAboutTheCentreFromWhereTheCameraStands) {
  ASSERT_TRUE(hud.m_Control.IsInitialised());
  const struct {
    double height, heading, pitch;
  } rows[] = {{200000, 90, -45}, {100000, 300, -30}, {400000, 45, -60}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.height << " m, heading " << row.heading);
    Look(row.height, row.heading, row.pitch);
    const std::vector<double> start = Camera(), centre = Metric(win.centre[0], win.centre[1], win.centre[2]);
    const double radius = Between(start, centre);
    ASSERT_GT(radius, 100000);
    int x = 0, y = 0;
    RingPoint(30, &x, &y);
    ASSERT_GE(x, 0);
    At(x, y);
    ASSERT_EQ(Send(CHudControl::kMsgLeftDown, CHudControl::kLeftButton), 1);
    ASSERT_EQ(hud.m_Control.m_nDrag, CHudControl::kDragCompass);
    // The first step, with the cursor where it was pressed, leaves the
    // camera where it stands.
    ++view.frames;
    Send(CHudControl::kMsgMove, CHudControl::kLeftButton);
    EXPECT_LT(Between(Camera(), start), 1e-3 * radius) << "no swing at the start";
    EXPECT_LT(OffView(), 0.01);
    // Turning the ring keeps the distance and the look at the centre.
    RingPoint(120, &x, &y);
    ASSERT_GE(x, 0);
    At(x, y);
    ++view.frames;
    Send(CHudControl::kMsgMove, CHudControl::kLeftButton);
    EXPECT_GT(Between(Camera(), start), 0.5 * radius) << "the camera turned";
    EXPECT_NEAR(Between(Camera(), centre) / radius, 1, 1e-3);
    EXPECT_LT(OffView(), 0.01);
    Send(CHudControl::kMsgLeftUp);
  }
}

}  // namespace
}  // namespace hud_globe_test

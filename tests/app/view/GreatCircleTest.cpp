// Free flight over the globe follows great circles: a level flight of
// 100 km ends where an independent geodesic solution on the engine's sphere
// puts it (over the ground distance under the flight path), facing its end
// azimuth, at the height it started. The user's
// heading is 360 minus the camera's stored yaw (the engine's yaw grows to
// the left).
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <cstring>

#include "app/base/bridge/LomixGeneral.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/FrameClock.h"
#include "app/view/cursor/ViewInput.h"
#include "app/view/render/Render.h"
#include "app/view/route/Route.h"
#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/GeoSystem.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/bridge/RecordingEntries.h"

namespace great_circle_test {
namespace {

// The engine's sphere.
constexpr double kRadius = 6378137;
const GeographicLib::Geodesic kSphere(kRadius, 0);

class GreatCircleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGeoDatabaseForTest();
    g_GeoSystem.ResetForTest();
    _MPTGEOCOORD globe{};
    std::strcpy(globe.units, "LatLongGlobe");
    globe.x1 = -180;
    globe.x2 = 180;
    globe.y1 = -90;
    globe.y2 = 90;
    GeoDatabaseOpened(&globe);
    view.geographic = true;
    render.m_bGeographic = 1;
    render.m_Extent = globe;
    render.m_HeightSeam = [](double, double, int, double* h) {
      *h = 0;
      return true;
    };
    entries.Answer({"SetCameraPosition"}, 0);
    plane.Attach(&render, &general);
    plane.AttachView(&input, &route);
    plane.m_bAdjustSpeedToAltitude = 0;
    SetFrameClock(&clock);
    EndFrameTime();
  }
  void TearDown() override {
    SetFrameClock(nullptr);
    SetLomixEntries(nullptr);
    g_GeoSystem.ResetForTest();
    ResetGeoDatabaseForTest();
  }

  CFixedFrameClock clock{0.1};
  orvtest::FakeAppServices app;
  orvtest::FakeViewServices view;
  orvtest::RecordingEntries entries;
  CRender render;
  CLomixGeneral general;
  CViewInput input;
  CRoute route;
  CPlane plane;
};

TEST_F(GreatCircleTest, LevelFlightEndsOnTheGeodesic) {
  struct Start {
    double lon, lat;
  } starts[] = {{10, 45}, {-179.9, -60}, {0, 85}};
  for (const Start& start : starts) {
    for (double heading : {0.0, 45.0, 135.0, 270.0}) {
      SCOPED_TRACE(testing::Message() << start.lon << "," << start.lat << " heading " << heading);
      plane.m_dX = start.lon;
      plane.m_dY = start.lat;
      plane.m_dHeight = 1000;
      plane.m_dYaw = 360 - heading;
      CPlane::CutAngle(&plane.m_dYaw);
      plane.m_dPitch = plane.m_dRoll = 0;
      plane.m_dYawRate = plane.m_dPitchRate = plane.m_dRollRate = 0;
      plane.m_dSpeed = 1000;
      // 100 km: 1000 frames of 0.1 s at 1000 m/s.
      for (int frame = 0; frame < 1000; ++frame) {
        plane.MainLoop();
        EndFrameTime();
      }

      // 100 km flown 1000 m up cover R / (R + 1000) of it on the ground.
      const double groundDistance = 100000 * kRadius / (kRadius + 1000);
      double lat2 = 0, lon2 = 0, azi2 = 0;
      kSphere.Direct(start.lat, start.lon, heading, groundDistance, lat2, lon2, azi2);
      double miss = 0;
      kSphere.Inverse(plane.m_dY, plane.m_dX, lat2, lon2, miss);
      EXPECT_LT(miss, 0.01);
      double endHeading = 360 - plane.m_dYaw;
      const double turn = std::remainder(endHeading - azi2, 360.0);
      EXPECT_LT(std::fabs(turn), 1e-6) << "end heading " << endHeading << " azimuth " << azi2;
      EXPECT_NEAR(plane.m_dHeight, 1000, 1e-3);
    }
  }
}

}  // namespace
}  // namespace great_circle_test

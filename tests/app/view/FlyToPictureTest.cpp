// Fly-to flights drawn through the real engine on an offscreen window, over
// a whole globe of colour cells on the synthetic relief: each flight ends by
// itself, no frame sinks below the relief's ground plus the lowest altitude,
// and on arrival the target lies at the view centre (the engine's
// projection within a pixel, the centre pixel showing the target's cell)
// at the spot's distance and view. ORV_TEST_FRAMES, when set, names a
// folder the arrival frames are written to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/base/geometry/Geometry.h"
#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/core/OrvandelXModule.h"
#include "app/objects/store/Army2.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "app/view/camera/Plane.h"
#include "app/view/camera/movements/Movement.h"
#include "app/view/cursor/FrameClock.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "tests/app/core/CellPicture.h"
#include "tests/app/objects/moveable/TestAttachment.h"
#include "tests/app/view/OffscreenApp.h"
#include "tests/support/BuildOnce.h"
#include "tests/support/Poll.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/gl/SwappedFrame.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

namespace fly_to_picture_test {
namespace {

constexpr int kWidth = 320, kHeight = 240;
// The globe: 2048 x 1024 pixels, cells of 16 pixels (2.8125 degrees). The
// targets lie at cell centres, half a cell from any other colour.
constexpr int kPixelsX = 2048, kPixelsY = 1024, kCell = 16;
constexpr double kCellDegrees = 360.0 / kPixelsX * kCell;
double CellLon(int i) { return -180 + (i + 0.5) * kCellDegrees; }
double CellLat(int j) { return 90 - (j + 0.5) * kCellDegrees; }
const char* const kGlobe = "relief-globe.mpt";

const std::string& Databases() {
  static const orvtest::TempDir folder;
  static const std::string made = [] {
    const auto make = [](const std::string& dir, std::string* error) {
      mpt::tBuildOptions options;
      options.placement.globe = true;
      options.quality = 100;
      const mpt::CRgbImage image = orvtest::MakeCellImage(kPixelsX, kPixelsY, kCell);
      const mpt::CHeightGrid relief = orvtest::MakeTestHeights(kPixelsX, kPixelsY);
      return mpt::BuildDatabase(image, &relief, options, dir + "/" + kGlobe, nullptr, error) == 0;
    };
    std::string error;
    if (!orvtest::BuildOnce("view-flyto-relief-globe-16", {{kGlobe, folder.file(kGlobe)}}, make, &error))
      ADD_FAILURE() << error;
    return folder.path();
  }();
  return made;
}

// The image pixel of a longitude and latitude.
double PixelX(double lon) { return (lon + 180) / 360 * kPixelsX; }
double PixelY(double lat) { return (90 - lat) / 180 * kPixelsY; }

class FlyToPictureTest : public orvtest::OffscreenAppFixture {
 protected:
  FlyToPictureTest() : OffscreenAppFixture(ORV_RESOURCES_DIR, kWidth, kHeight) {}
  void SetUp() override {
    OffscreenAppFixture::SetUp();
    LomixMPTGetDataFromDisk(1);
    const std::string path = dir.file("globe.ovh");
    std::ofstream(path, std::ios::binary) << "[MPT]\nFileName=" << Databases() << "/" << kGlobe
                                          << "\n[START_POSITION]\nX=5\nY=40\nHeight=30000\nCameraDeltaPitch=-90\n";
    ASSERT_EQ(OVGetMain()->OnFileOpen(CString(path.c_str())), 1);
    ASSERT_TRUE(DrawComplete());
    grid = orvtest::MakeTestHeights(kPixelsX, kPixelsY);
    SetFrameClock(&clock);
    EndFrameTime();
  }
  // The relief's height under a point and the greatest rise to a
  // neighbouring sample (the ground between samples lies within it).
  double Ground(double lon, double lat, double* rise) const {
    const auto at = [&](int i, int j) {
      i = ((i % kPixelsX) + kPixelsX) % kPixelsX;
      j = std::clamp(j, 0, kPixelsY - 1);
      return double(grid.samples[size_t(j) * kPixelsX + size_t(i)]);
    };
    const int i = int(std::floor(PixelX(lon))), j = int(std::floor(PixelY(lat)));
    *rise = 0;
    for (int b = -1; b <= 1; ++b)
      for (int a = -1; a <= 1; ++a) *rise = std::max(*rise, std::fabs(at(i + a, j + b) - at(i, j)));
    return at(i, j);
  }
  // Looks at a ground point from a distance along the user's heading and
  // pitch.
  void LookAt(double lon, double lat, double distance, double heading, double pitch) {
    CPlane* plane = OVGetPlane();
    double h = 0;
    OvConvertHeight(1, lon, lat, &h, 0);
    double x = lon, ch = h, y = lat, back = 360 - heading + 180;
    OvLomixGeoMove(&x, &ch, &y, -pitch, &back, 0, 0, 0, distance, 0);
    double p = 0, yaw = 0;
    OvLomixGeoAim(x, ch, y, lon, h, lat, &p, &yaw, 1);
    plane->MovePosition(x, y, ch, yaw, 0, 0, 0, p);
    ASSERT_TRUE(DrawComplete());
  }
  static double Straight(const double* a, const double* b) { return Distance3(a[0], a[1], a[2], b[0], b[1], b[2], 1); }

  orvtest::TempDir dir;
  CFixedFrameClock clock{1.0 / 30};
  mpt::CHeightGrid grid;
};

TEST_F(FlyToPictureTest, FlightsEndWithTheTargetAtTheViewCentre) {
  struct Row {
    const char* what;
    double fromLon, fromLat;  // the point looked at first
    double lon, lat;          // the target
    const char* kind;
    double distance, heading, pitch;
  } rows[] = {
      {"near", 4.20, 40.77, CellLon(65), CellLat(17), "FlyToLocation", 800, 120, -40},
      {"3 km, from the camera's side", 4.24, 40.80, CellLon(65), CellLat(17), "FlyToTerrain", 1500, 0, -50},
      {"300 km", 0.9, 39.5, CellLon(65), CellLat(17), "FlyToLocation", 2500, 300, -35},
      {"across the date line", 178.7, -21, CellLon(0), CellLat(39), "FlyToLocation", 1200, 45, -45},
      {"a far view over the horizon", 18, 32, CellLon(70), CellLat(20), "FlyToLocation", 60000, 30, -20},
      {"jump", 4.2, 40.8, CellLon(65), CellLat(17), "JumpToLocation", 1000, 200, -60},
  };
  CPlane* plane = OVGetPlane();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LookAt(row.fromLon, row.fromLat, 1500, 10, -45);
    double ground = 0;
    OvConvertHeight(1, row.lon, row.lat, &ground, 0);
    double p = 0, fromTarget = 0;
    OvLomixGeoAim(row.lon, ground, row.lat, plane->m_dX, plane->m_dHeight, plane->m_dY, &p, &fromTarget, nullptr);
    ASSERT_EQ(plane->FlyTo(row.lon, row.lat, 0, row.distance, row.heading, row.pitch, CString(row.kind)), 1);
    double last[3] = {plane->m_dX, plane->m_dHeight, plane->m_dY};
    std::vector<double> steps;
    int frames = 0;
    for (; frames < 2000 && plane->GetMovement(); ++frames) {
      app.OnIdle();
      double rise = 0;
      const double g = Ground(plane->m_dX, plane->m_dY, &rise);
        ASSERT_GE(plane->m_dHeight, g + plane->m_dMinAltitude - rise - 1) << "frame " << frames;
      const double here[3] = {plane->m_dX, plane->m_dHeight, plane->m_dY};
      steps.push_back(Straight(last, here));
      std::copy(here, here + 3, last);
      // The target's ground as the flight knew it in its last frame (the
      // streamed terrain refines it as the camera comes near).
      ground = 0;
      OvConvertHeight(1, row.lon, row.lat, &ground, 0);
    }
    EXPECT_EQ(plane->GetMovement(), nullptr) << "ended by itself after " << frames << " frames";
    ASSERT_TRUE(DrawComplete());
    orvtest::RunFor([this] { app.OnIdle(); });
    // Arrived: nothing moved after the last frame of the flight.
    const double end[3] = {plane->m_dX, plane->m_dHeight, plane->m_dY};
    EXPECT_LT(Straight(last, end), 1e-6);
    if (steps.size() > 1) {
      EXPECT_LE(steps.back(), steps[steps.size() - 2]) << "the last frame of the flight jumps no farther";
    }
    const double target[3] = {row.lon, ground, row.lat};
    EXPECT_NEAR(Straight(end, target) / row.distance, 1, 0.001);
    const double heading =
        std::string(row.kind) == "FlyToTerrain" ? 360 - (fromTarget + 180) : row.heading;
    // The camera lies along the spot's direction seen from the target; its
    // view has that heading and pitch where the earth's curve between them
    // is negligible (not over 60 km).
    double backPitch = 0, backYaw = 0;
    OvLomixGeoAim(row.lon, ground, row.lat, end[0], end[1], end[2], &backPitch, &backYaw, nullptr);
    EXPECT_NEAR(std::remainder(360 - backYaw - (heading + 180), 360.0), 0, 0.05);
    EXPECT_NEAR(backPitch, -row.pitch, 0.05);
    if (row.distance < 10000) {
      EXPECT_NEAR(std::remainder(360 - plane->m_dViewYaw - heading, 360.0), 0, 0.05);
      EXPECT_NEAR(plane->m_dViewPitch, row.pitch, 0.05);
    }

    _Vec4D in{row.lon, ground, row.lat, 1}, out{0, 0, 0, 0};
    ASSERT_EQ(LomixWorld2Screen(&in, &out), 0);
    EXPECT_NEAR(out.x, kWidth / 2.0, 1);
    EXPECT_NEAR(out.y, kHeight / 2.0, 1);
    const SwappedFrame frame(window->Port());
    uint8_t want[3];
    orvtest::CellColour(int(PixelX(row.lon)), int(PixelY(row.lat)), kCell, want);
    EXPECT_TRUE(frame.PixelNear(kWidth / 2, kHeight / 2,
                                Rgba{want[0], want[1], want[2], frame.At(kWidth / 2, kHeight / 2).a}, 2))
        << "the target's cell at the centre";
    frame.SaveIfTestFailed();
    if (const char* folder = std::getenv("ORV_TEST_FRAMES")) {
      std::string name = row.what;
      std::replace(name.begin(), name.end(), ' ', '-');
      frame.WritePng(std::string(folder) + "/flyto-" + name + ".png");
    }
  }
  EXPECT_TRUE(shown.empty()) << shown.front();
}

// A resting scene object: the camera approaches it and ends with it at the
// view centre of the drawn frame.
TEST_F(FlyToPictureTest, FollowedRestingObjectEndsAtTheViewCentre) {
  orvtest::TestAttachment tower;
  tower.m_dX = CellLon(66);
  tower.m_dY = CellLat(17);
  tower.m_nHeightType = CMoveable2::kHeightAbsolute;
  double ground = 0;
  OvConvertHeight(1, tower.m_dX, tower.m_dY, &ground, 0);
  tower.m_dAbsHeight = ground + 300;
  tower.m_dRadius = 2000;
  const unsigned id = OVGetArmy()->AddToArmy(&tower, nullptr);
  LookAt(CellLon(66) - 0.05, CellLat(17), 3000, 60, -40);
  CPlane* plane = OVGetPlane();
  ASSERT_EQ(plane->SetMode(CPlane::kModeAttached, 0, id, 0, 0), 1);
  EXPECT_EQ(plane->m_AttachMode, 8);
  for (int frames = 0; frames < 2000 && plane->GetMovement(); ++frames) app.OnIdle();
  EXPECT_EQ(plane->GetMovement(), nullptr);
  ASSERT_TRUE(DrawComplete());
  orvtest::RunFor([this] { app.OnIdle(); });
  _Vec4D in{tower.m_dX, tower.m_dAbsHeight, tower.m_dY, 1}, out{0, 0, 0, 0};
  ASSERT_EQ(LomixWorld2Screen(&in, &out), 0);
  EXPECT_NEAR(out.x, kWidth / 2.0, 1);
  EXPECT_NEAR(out.y, kHeight / 2.0, 1);
  const double o[3] = {tower.m_dX, tower.m_dAbsHeight, tower.m_dY}, c[3] = {plane->m_dX, plane->m_dHeight, plane->m_dY};
  EXPECT_NEAR(Straight(o, c) / 2000, 1, 0.001);
  OVGetArmy()->RemoveObject(id, 0, nullptr);
}

}  // namespace
}  // namespace fly_to_picture_test

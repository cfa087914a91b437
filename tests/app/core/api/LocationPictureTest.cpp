// A saved location drawn through the real engine on an offscreen window: the
// project's location looks straight down at a known cell of the flat cell
// database from 500 m. Jumping to it (its command, and the page's fly-to-
// object of kind 14) and idling until the page hears quality 100 puts that
// cell's colour at the window centre and its neighbours where the engine's
// projection of the camera puts them. ORV_TEST_FRAMES, when set, names a
// folder the frames are written to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/core/OrvandelXModule.h"
#include "app/core/api/OvAPI.h"
#include "app/locations/Locations.h"
#include "app/view/camera/Plane.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/core/CellPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/gl/SwappedFrame.h"
#include "tests/support/lomix/ScreenProjection.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

using orvtest::QualitySink;
using orvtest::RampHeight;

constexpr int kWidth = 320, kHeight = 240;
constexpr int kIdleBound = 400;
// The cell looked at: its centre in database coordinates.
constexpr int kCellI = 10, kCellJ = 5;
constexpr double kTargetX = (kCellI + 0.5) * viewdbs::kCell, kTargetY = -(kCellJ + 0.5) * viewdbs::kCell;
constexpr double kDistance = 500;

class LocationPictureTest : public orvtest::AppPictureFixture {
 protected:
  LocationPictureTest() : AppPictureFixture(ORV_RESOURCES_DIR) {}
  // Home far from the cell, looking down; the location over the cell.
  std::string Project() {
    char text[1024];
    std::snprintf(text, sizeof text,
                  "[MPT]\nFileName=%s/%s\n[START_POSITION]\nX=200\nY=-800\nHeight=%.3f\nYaw=0\nPitch=0\n"
                  "CameraDeltaPitch=-90\n[LOCATIONS]\nLocation0 = (Lct) %.3f %.3f %.3f 0 -90 %.1f (HT) 3 (SN) 5\n",
                  viewdbs::Folder().c_str(), viewdbs::kFlatName, RampHeight(200) + 700, kTargetX, kTargetY,
                  RampHeight(kTargetX), kDistance);
    const std::string path = dir.file("located.ovh");
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  void IdleToFullQuality(COrvandelXApp& app, QualitySink& sink) {
    sink.last = -1;
    int idles = 0;
    while (sink.last != 100 && idles < kIdleBound) {
      app.OnIdle();
      ++idles;
    }
    EXPECT_EQ(sink.last, 100) << "after " << idles << " idle calls";
  }

  void CheckCellsAroundTheCentre(OffscreenWindow& window, const char* name) {
    const SwappedFrame frame(window.Port());
    uint8_t want[3];
    orvtest::CellColour(int(kTargetX), int(-kTargetY), viewdbs::kCell, want);
    EXPECT_TRUE(frame.PixelNear(kWidth / 2, kHeight / 2, Rgba{want[0], want[1], want[2], frame.At(kWidth / 2, kHeight / 2).a}, 2))
        << "the cell at the centre";
    int probed = 0;
    for (int dj = -1; dj <= 1; ++dj)
      for (int di = -1; di <= 1; ++di) {
        const double x = kTargetX + di * viewdbs::kCell, y = kTargetY - dj * viewdbs::kCell;
        const orvtest::tScreenPixel p = orvtest::ProjectToPixel(x, RampHeight(x), y);
        if (p.x < 4 || p.x >= kWidth - 4 || p.y < 4 || p.y >= kHeight - 4) continue;
        orvtest::CellColour(int(x), int(-y), viewdbs::kCell, want);
        const int px = int(p.x), py = int(p.y);
        EXPECT_TRUE(frame.PixelNear(px, py, Rgba{want[0], want[1], want[2], frame.At(px, py).a}, 2))
            << "cell " << di << "," << dj << " at " << px << "," << py;
        ++probed;
      }
    EXPECT_GE(probed, 5);
    // The view is level: the cells east and west of the target sit on one row.
    const orvtest::tScreenPixel west = orvtest::ProjectToPixel(kTargetX - 64, RampHeight(kTargetX - 64), kTargetY);
    const orvtest::tScreenPixel east = orvtest::ProjectToPixel(kTargetX + 64, RampHeight(kTargetX + 64), kTargetY);
    EXPECT_NEAR(west.y, east.y, 2);
    EXPECT_LT(west.x, east.x);
    frame.SaveIfTestFailed();
    if (const char* folder = std::getenv("ORV_TEST_FRAMES")) frame.WritePng(std::string(folder) + "/" + name + ".png");
  }

  orvtest::TempDir dir;
};

TEST_F(LocationPictureTest, JumpingToTheLocationCentresItsCell) {
  OffscreenWindow window(kWidth, kHeight);
  QualitySink sink;
  _Module.SetSite(&sink);
  COrvandelXApp app;
  ASSERT_EQ(app.InitInstance(window.Info(), nullptr), 1);
  LomixMPTGetDataFromDisk(1);
  ASSERT_EQ(OVGetMain()->OnFileOpen(CString(Project().c_str())), 1);
  IdleToFullQuality(app, sink);
  ASSERT_EQ(OVGetLocations()->GetCount(), 1);
  CLocationData* location = OVGetLocations()->GetList().front();

  location->OnCommand(34006);
  EXPECT_NEAR(OVGetPlane()->m_dHeight, RampHeight(kTargetX) + kDistance, 1e-3);
  IdleToFullQuality(app, sink);
  CheckCellsAroundTheCentre(window, "location-jump");

  OVGetPlane()->Home();
  IdleToFullQuality(app, sink);
  EXPECT_EQ(OVGetAPI()->FlyToObject(CString("0_5"), 14), kOvOk);
  IdleToFullQuality(app, sink);
  CheckCellsAroundTheCentre(window, "location-fly-to-object");

  EXPECT_TRUE(shown.empty()) << shown.front();
  app.ExitInstance();
  _Module.SetSite(nullptr);
}

}  // namespace

// Camera values that no page can mean, sent through the host as a page
// sends them, on the globe cell database: a zoom or fly-to to a negative
// distance and a fly-to beyond a pole leave the camera where it was; a fly-to to a longitude past the date line ends on the meridian
// it names; a zoom to 0 comes down to the ground and one beyond the
// largest zoom distance goes up to it.
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/host/program/HostFixture.h"
#include "tests/host/program/PageLog.h"
#include "tests/support/mpt/ViewDbs.h"

namespace camera_values_test {
namespace {

// The page: open, wait for a complete view, then each call and the camera
// after it (the page hears no answer from these methods). A movement has ended when the camera stays put
// for 20 frames (a bound of 60 s ends the page with an error otherwise).
std::string CameraPage(const std::string& project) {
  return "var complete = false;\n"
         "plugin.setEventSite({ OnRenderQualityChanged: function (q) { complete = q == 100; } });\n"
         "function camera() { var p = plugin.GetPositionEx(0x2000);\n"
         "  return [p.X, p.Y, p.Height, p.Pitch + p.CameraDeltaPitch].join(' '); }\n"
         "function settle() { var last = '', same = 0;\n"
         "  host.runUntil(function () { var now = camera(); same = now == last ? same + 1 : 0; last = now;\n"
         "    return same >= 20; }, 60000); }\n"
         "function after(name) { settle(); host.log(name + '-camera ' + camera()); }\n"
         "plugin.LoadEx('" + project + "', '', '', false);\n"
         "host.runUntil(function () { return complete; });\n"
         "host.log('start-camera ' + camera());\n"
         "plugin.Zoom(-5, 0);\nafter('zoom-negative');\n"
         "plugin.FlyTo(20, 40, 0, -1000, 0, -45, 'FlyToLocation');\nafter('fly-negative');\n"
         "plugin.FlyTo(20, 95, 0, 1000, 0, -45, 'FlyToLocation');\nafter('fly-pole');\n"
         "plugin.FlyTo(540, 10, 0, 50000, 0, -90, 'FlyToLocation');\nafter('fly-dateline');\n"
         "plugin.Zoom(0, 0);\nafter('zoom-zero');\n"
         "plugin.Zoom(1e9, 0);\nafter('zoom-far');\n";
}

class CameraValues : public hosttest::Host {};

TEST_F(CameraValues, AreRefusedOrEndThroughThePage) {
  const std::string project = dir.file("globe.ovh");
  std::ofstream(project, std::ios::binary)
      << "[MPT]\nFileName=" << viewdbs::Folder() << "/" << viewdbs::kGlobeName
      << "\n[START_POSITION]\nX=16.875\nY=50.625\nHeight=3000000\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n"
         "[FLIGHT_MODEL]\nMax Altitude=100000000\n";
  const std::string page = Page("camera.js", CameraPage(project));
  const orvtest::tToolRun run = Run("--page " + page + " --size 320x240 --timeout 240");
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
  auto logged = hosttest::Logged(run.out);
  const std::vector<double> start = logged["start-camera"];
  ASSERT_EQ(start.size(), 4u) << run.out;

  // Refused: the camera as it was.
  for (const char* name : {"zoom-negative", "fly-negative", "fly-pole"})
    EXPECT_EQ(logged[std::string(name) + "-camera"], start) << name << "\n" << run.out;

  // The date line: 540 is 180 E, the same meridian as -180.
  const std::vector<double> flown = logged["fly-dateline-camera"];
  ASSERT_EQ(flown.size(), 4u) << run.out;
  EXPECT_NEAR(std::remainder(flown[0] - 180, 360.0), 0, 1e-6);
  EXPECT_NEAR(flown[1], 10, 1e-6);
  EXPECT_NEAR(std::remainder(flown[3] + 90, 360.0), 0, 0.2) << "looking down at the point";

  // The zooms: the camera came down towards the ground, then went up to
  // the largest zoom distance.
  const std::vector<double> low = logged["zoom-zero-camera"], high = logged["zoom-far-camera"];
  ASSERT_EQ(low.size(), 4u) << run.out;
  ASSERT_EQ(high.size(), 4u) << run.out;
  EXPECT_LT(low[2], flown[2] / 100);
  EXPECT_NEAR(high[2], 15e6, 1);
}

}  // namespace
}  // namespace camera_values_test

// A zoom while the camera circles, through the host program as a page
// drives it, over the flat grey map at frames of a fixed 50 ms: the camera
// starts north of the map's middle looking south and 45 degrees down at
// it; "face north" (command 7008) in the orbit navigation circles the point
// at the view centre round to the north side, half a turn in two seconds.
// Five frames in, the page zooms towards the view centre by 150 m
// (MovePosition with flag 0x4000): the circle's radius shrinks from 300 m
// to 150 m, and ten and twenty frames later the camera still circles the
// same point, 150 m from it (the whole circle lies over the map).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/host/program/HostFixture.h"
#include "tests/host/program/PageLog.h"
#include "tests/support/mpt/GreyDatabase.h"

namespace fly_around_zoom_test {
namespace {

constexpr int kW = 320, kH = 240;
// The start: 300 m from the map's middle (256, -256), north of it and as
// high above it as it is away.
constexpr double kRadius = 300, kZoom = 150;
constexpr double kX = 256, kMiddleY = -256, kLeg = kRadius * 0.70710678118654752;
constexpr double kY = kMiddleY + kLeg, kHeight = kLeg;

std::string ProjectText(const std::string& database) {
  char start[256];
  std::snprintf(start, sizeof start,
                "[START_POSITION]\nX=%.6f\nY=%.6f\nHeight=%.6f\nYaw=180\nPitch=0\nCameraDeltaPitch=-45\n", kX, kY, kHeight);
  return "[MPT]\nFileName=" + database + "\n" + start;
}

// The page: open, wait for the complete view; the point at the view
// centre; face north; five frames; zoom; ten frames and ten more. The
// camera is logged at each step.
std::string PageText(const std::string& project) {
  return "var complete = false, frames = 0;\n"
         "plugin.setEventSite({ OnRenderQualityChanged: function (q) { complete = q == 100; },\n"
         "  OnFrame: function () { ++frames; } });\n"
         "function camera() { var p = plugin.GetPositionEx(0x2000); return [p.X, p.Y, p.Height].join(' '); }\n"
         "function frame(n) { var end = frames + n; host.runUntil(function () { return frames >= end; }, 30000); }\n"
         "plugin.LoadEx('" + project + "', '', '', false);\n"
         "host.runUntil(function () { return complete; }, 60000);\n"
         "var hit = plugin.ScreenToWorld(" + std::to_string(kW / 2) + ", " + std::to_string(kH / 2) + ", 0);\n"
         "host.log('centre ' + [hit.WorldX, hit.WorldY, hit.WorldH].join(' '));\n"
         "host.log('start ' + camera());\n"
         "plugin.Invoke(7008);\n"
         "frame(5);\n"
         "host.log('before ' + camera());\n"
         "plugin.MovePosition(0, 0, " + std::to_string(kZoom) + ", 0, 0, 0, 0, 0, 0x4000);\n"
         "host.log('zoomed ' + camera());\n"
         "frame(10);\n"
         "host.log('after ' + camera());\n"
         "frame(10);\n"
         "host.log('later ' + camera());\n";
}

double Distance(const std::vector<double>& a, const std::vector<double>& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

class FlyAroundZoom : public hosttest::Host {
 protected:
  void SetUp() override {
    hosttest::Host::SetUp();
    ::setenv("ORVANDEL_FRAME_SECONDS", "0.05", 1);
  }
  void TearDown() override { ::unsetenv("ORVANDEL_FRAME_SECONDS"); }
};

TEST_F(FlyAroundZoom, TheZoomShrinksTheCircleAndTheCircleGoesOn) {
  std::string error;
  ASSERT_TRUE(orvtest::GreyDatabase(dir.file("grey.mpt"), &error)) << error;
  std::ofstream(dir.file("p.ovh"), std::ios::binary) << ProjectText(dir.file("grey.mpt"));
  const std::string page = Page("around.js", PageText(dir.file("p.ovh")));
  const orvtest::tToolRun run =
      Run("--page " + page + " --size " + std::to_string(kW) + "x" + std::to_string(kH) + " --timeout 240");
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  auto logged = hosttest::Logged(run.out);
  for (const char* name : {"centre", "start", "before", "zoomed", "after", "later"})
    ASSERT_EQ(logged[name].size(), 3u) << name << "\n" << run.out;
  // Points as (x, y, height).
  const std::vector<double> centre = logged["centre"];
  EXPECT_NEAR(centre[0], kX, 1);
  EXPECT_NEAR(centre[1], kMiddleY, 2);
  EXPECT_NEAR(Distance(logged["start"], centre), kRadius, 2);

  // Circling at the start's radius; the zoom itself moves nothing.
  EXPECT_GT(Distance(logged["before"], logged["start"]), 10) << "the camera circles";
  EXPECT_NEAR(Distance(logged["before"], centre), kRadius, 2);
  EXPECT_EQ(logged["zoomed"], logged["before"]);
  // The circle is smaller from the next frame on, and the camera goes on
  // round it.
  EXPECT_NEAR(Distance(logged["after"], centre), kRadius - kZoom, 2) << run.out;
  EXPECT_NEAR(Distance(logged["later"], centre), kRadius - kZoom, 2) << run.out;
  EXPECT_GT(Distance(logged["later"], logged["after"]), 10) << "the fly-around goes on";
}

}  // namespace
}  // namespace fly_around_zoom_test

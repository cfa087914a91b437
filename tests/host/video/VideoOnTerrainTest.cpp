// Videos on the terrain of a project, through the host program with the
// real engine. Over a flat grey map, a project beside a video file "v.avi"
// places a camera 400 m up over the map's east half, with yaw 90 (angles
// turn counter-clockwise from north, so it looks west) and pitch -60, with a
// red camera line and a blue projector 150 m long; a second record names a
// video file that is not there, a third a stream address (a camera 220 m
// further south; nothing is fetched). Seen straight down, the red line runs from
// the camera west along its view and the projector's blue stands over its
// first 150 m; the page finds the camera by its name, reads its serial and
// background opacity, picks it on the screen, hides and shows it, and
// deletes it; the missing file's record is dropped. The record's switches
// of the camera line and the projector take each away.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/mpt/GreyDatabase.h"
#include "tests/host/program/HostFixture.h"

namespace video_on_terrain_test {
namespace {

constexpr int kW = 640, kH = 480;
constexpr double kZ = kW;  // the field of one spreads over the larger side
constexpr int kSide = orvtest::kGreySide;
constexpr double kCameraHeight = 700;
constexpr double kPi = 3.14159265358979323846;

// The video camera: x, y, absolute height, yaw, pitch; its projector's
// length and field of view.
constexpr double kVx = 440, kVy = -256, kVh = 400, kVyaw = 90, kVpitch = -60;
constexpr double kProjector = 150, kFov = 53;

// A video record: absolute height, the pose above, the camera line red
// (0xBBGGRR 0x0000FF) and the projector blue (0xFF0000), each shown or not.
std::string Video(const char* file, const char* name, int serial, int line, int projector, double y = kVy) {
  char text[512];
  std::snprintf(text, sizeof text,
                "3 %g %g %g  %g %g 0 (VidObj) <{>%s<}> %g %d 255 1000000 %d 16711680 %g <{><}> 0 1 0.8 0.6 100 "
                "0 1 (Dscrip) <{>%s<}> (SN) %d",
                kVx, y, kVh, kVyaw, kVpitch, file, kFov, line, projector, kProjector, name, serial);
  return text;
}

std::string ProjectText(const std::string& database, int line, int projector) {
  char start[256];
  std::snprintf(start, sizeof start,
                "[START_POSITION]\nX=%g\nY=%g\nHeight=%g\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n", kSide / 2.0,
                -kSide / 2.0, kCameraHeight);
  return "[MPT]\nFileName=" + database + "\n" + start + "[FLIGHT_MODEL]\nMax Altitude=100000000\n" +
         "[VIDEO_ON_TERRAIN]\nVideoOnTerrain = " + Video(".\\v.avi", "Camera one", 501, line, projector) +
         "\nVideoOnTerrain = " +
         Video(".\\missing.avi", "Camera two", 502, line, projector) + "\nVideoOnTerrain = " +
         Video("mms://127.0.0.1:9/live", "Camera three", 503, line, projector, kVy - 220) + "\n";
}

// The window point of world point (x, y) at height h seen straight down
// from the start position.
void Overhead(double x, double y, double h, double* sx, double* sy) {
  const double depth = kCameraHeight - h;
  *sx = kW / 2.0 + kZ * (x - kSide / 2.0) / depth;
  *sy = kH / 2.0 - kZ * (y + kSide / 2.0) / depth;
}

// Points along the camera's view at distance d: west and down.
void Along(double d, double* x, double* h) {
  *x = kVx - d * std::cos(-kVpitch * kPi / 180);
  *h = kVh - d * std::sin(-kVpitch * kPi / 180);
}

// The page: open, wait for a complete view, query and save; hide, save;
// show; delete, save.
std::string PageText(const std::string& project, const std::string& out, int pickX, int pickY) {
  return "var complete = false;\n"
         "function wait() {\n"
         "  complete = false;\n"
         "  host.runUntil(function () { return complete; });\n"
         "  var since = host.elapsedMs();\n"
         "  host.runUntil(function () { return host.elapsedMs() - since >= 1500; });\n"
         "}\n"
         "function settle() { host.idle(5); }\n"
         "plugin.setEventSite({ OnRenderQualityChanged: function (q) { complete = q == 100; } });\n"
         "plugin.LoadEx('" + project + "', '', '', false);\n"
         "wait();\n"
         "var item = plugin.FindItem('Camera one');\n"
         "host.log('found=' + (item != 0 ? 1 : 0));\n"
         "host.log('serial=' + plugin.GetLomixObjectID(item));\n"
         "host.log('alpha=' + plugin.GetBgAlpha(item));\n"
         "host.log('missing=' + (plugin.FindItem('Camera two') != 0 ? 1 : 0));\n"
         "host.log('stream=' + plugin.GetLomixObjectID(plugin.FindItem('Camera three')));\n"
         "var hit = plugin.ScreenToWorld(" + std::to_string(pickX) + ", " + std::to_string(pickY) + ", 0xFFFF);\n"
         "host.log('picked=' + hit.ID);\n"
         "host.save('" + out + "-shown.png');\n"
         "plugin.SetVisibility(item, 0);\nsettle();\n"
         "host.save('" + out + "-hidden.png');\n"
         "plugin.SetVisibility(item, 1);\nsettle();\n"
         "host.save('" + out + "-again.png');\n"
         "plugin.DeleteItem(item);\nsettle();\n"
         "host.log('after=' + (plugin.FindItem('Camera one') != 0 ? 1 : 0));\n"
         "host.save('" + out + "-deleted.png');\n";
}

bool Red(const uint8_t* c) { return c[0] > c[1] + 80 && c[0] > c[2] + 80; }
bool Blue(const uint8_t* c) { return c[2] > c[0] + 80 && c[2] > c[1] + 80; }

std::map<std::string, std::string> Logged(const std::string& out) {
  std::map<std::string, std::string> log;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos && line.find(' ') > eq) log[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return log;
}

// Where the probes look: the camera line beyond the projector (its window
// points from 270 m along the view, clear of the projector, to where it
// meets the ground), and beside the line in the projector, 100 m along the
// view.
struct tProbes {
  std::vector<std::pair<int, int>> line;
  int frameX = 0, frameY = 0;
};

tProbes Probes() {
  tProbes p;
  const double ground = kVh / std::sin(-kVpitch * kPi / 180);
  for (double d = 270; d < ground - 10; d += 10) {
    double x = 0, h = 0, sx = 0, sy = 0;
    Along(d, &x, &h);
    Overhead(x, kVy, h, &sx, &sy);
    p.line.emplace_back(static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy)));
  }
  double x = 0, h = 0, sx = 0, sy = 0;
  Along(100, &x, &h);
  Overhead(x, kVy + 15, h, &sx, &sy);
  p.frameX = static_cast<int>(sx), p.frameY = static_cast<int>(sy);
  return p;
}

// Red within 2 pixels of every point of the line.
int LineSeen(const hosttest::tPicture& picture, const tProbes& probes) {
  int seen = 0;
  for (const auto& [x, y] : probes.line) {
    bool red = false;
    for (int dy = -2; dy <= 2 && !red; ++dy)
      for (int dx = -2; dx <= 2 && !red; ++dx) red = Red(picture.At(x + dx, y + dy));
    seen += red;
  }
  return seen;
}

// Blue pixels in a 9 x 9 box about the projector's probe.
int ProjectorSeen(const hosttest::tPicture& picture, const tProbes& probes) {
  int seen = 0;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) seen += Blue(picture.At(probes.frameX + dx, probes.frameY + dy));
  return seen;
}

class VideoOnTerrain : public hosttest::Host {
 protected:
  void SetUp() override {
    hosttest::Host::SetUp();
    std::string error;
    ASSERT_TRUE(orvtest::GreyDatabase(dir.file("grey.mpt"), &error)) << error;
    std::ofstream(dir.file("v.avi"), std::ios::binary) << "RIFF\0\0\0\0AVI LIST";
  }
  void RunPage(const std::string& name, int line, int projector) {
    std::ofstream(dir.file("p.ovh"), std::ios::binary) << ProjectText(dir.file("grey.mpt"), line, projector);
    const tProbes probes = Probes();
    const std::string page =
        Page(name + ".js", PageText(dir.file("p.ovh"), dir.file(name), probes.frameX, probes.frameY));
    run = Run("--page " + page + " --size 640x480 --timeout 120");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    log = Logged(run.out);
    for (const char* view : {"shown", "hidden", "again", "deleted"}) {
      pictures[view] = hosttest::LoadPicture(dir.file(name + "-" + view + ".png"));
      ASSERT_EQ(pictures[view].width, kW) << view;
    }
    // ORV_SAVE_PICTURES keeps the pictures in the working folder, to be
    // looked at.
    if (std::getenv("ORV_SAVE_PICTURES")) {
      EXPECT_EQ(std::system(("cp " + dir.file(name) + "-*.png .").c_str()), 0);
    }
  }
  orvtest::tToolRun run;
  std::map<std::string, std::string> log;
  std::map<std::string, hosttest::tPicture> pictures;
};

TEST_F(VideoOnTerrain, AProjectsVideoLoadsAndShowsItsCameraLineAndProjector) {
  RunPage("video", 1, 1);
  EXPECT_EQ(log["found"], "1") << run.out << run.err;
  EXPECT_EQ(log["serial"], "0_501");
  EXPECT_EQ(log["alpha"], "1");
  EXPECT_EQ(log["missing"], "0") << "a record whose video file is missing is dropped";
  EXPECT_EQ(log["stream"], "0_503") << "a stream's video loads without a file";
  EXPECT_EQ(log["picked"], "0_501") << "the projector is picked as the video";
  const tProbes probes = Probes();
  ASSERT_GT(probes.line.size(), 10u);
  EXPECT_EQ(LineSeen(pictures["shown"], probes), static_cast<int>(probes.line.size())) << "the camera line";
  EXPECT_EQ(ProjectorSeen(pictures["shown"], probes), 81) << "the projector";
  EXPECT_EQ(LineSeen(pictures["hidden"], probes), 0) << "hidden";
  EXPECT_EQ(ProjectorSeen(pictures["hidden"], probes), 0) << "hidden";
  EXPECT_EQ(LineSeen(pictures["again"], probes), static_cast<int>(probes.line.size())) << "shown again";
  EXPECT_EQ(ProjectorSeen(pictures["again"], probes), 81) << "shown again";
  EXPECT_EQ(log["after"], "0") << "deleted";
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
  EXPECT_EQ(LineSeen(pictures["deleted"], probes), 0) << "deleted";
  EXPECT_EQ(ProjectorSeen(pictures["deleted"], probes), 0) << "deleted";
}

TEST_F(VideoOnTerrain, TheRecordSwitchesTheCameraLineAndTheProjectorOff) {
  const tProbes probes = Probes();
  RunPage("noline", 0, 1);
  EXPECT_EQ(log["found"], "1") << run.out << run.err;
  EXPECT_EQ(LineSeen(pictures["shown"], probes), 0) << "no camera line";
  EXPECT_EQ(ProjectorSeen(pictures["shown"], probes), 81);
  RunPage("noprojector", 1, 0);
  EXPECT_EQ(LineSeen(pictures["shown"], probes), static_cast<int>(probes.line.size()));
  EXPECT_EQ(ProjectorSeen(pictures["shown"], probes), 0) << "no projector";
}

}  // namespace
}  // namespace video_on_terrain_test

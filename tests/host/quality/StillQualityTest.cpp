// The view's quality while nothing moves, through the host program: a
// project over the globe cell database with a thousand objects over Europe
// (250 polygons of 8 to 12 corners, half a degree wide, painted on the
// ground; 250 lines of 20 points 5,000 m above it; 250 text labels in a
// frame picture; 250 buildings 15 km high). The page opens it, waits for a
// complete view and idles 300 frames counted on its own frame clock: it
// hears quality 100 and no change after it. Two cameras: 300 km up looking
// 30 degrees down over 10 E 45 N, and straight down from 3,000 km over
// 10 E 50 N.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/host/program/HostFixture.h"
#include "tests/host/program/PageLog.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tools/models/framewrite/FrameWriter.h"
#include "tools/mpt/cli/ImageIO.h"

namespace still_quality_test {
namespace {

constexpr int kW = 320, kH = 240;
constexpr int kEach = 250;          // objects of each family
constexpr int kStillFrames = 300;   // frames the page idles after the view is complete
constexpr double kPi = 3.14159265358979323846;

// Where the objects stand: a grid of 25 x 10 places over Europe, from 0 to
// 20 E and 42 to 56 N; each family is shifted a little inside its cell.
constexpr int kColumns = 25, kRows = 10;
constexpr double kWest = 0, kEast = 20, kSouth = 42, kNorth = 56;

// A fixed sequence of numbers in 0 .. 1, so each run writes the same project.
class Numbers {
 public:
  double Next() {
    m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(m_state >> 11) / 9007199254740992.0;
  }

 private:
  uint64_t m_state = 12345;
};

// The centre of place i of the grid, moved by (dx, dy) of a cell.
void Place(int i, double dx, double dy, double* lon, double* lat) {
  const double cellW = (kEast - kWest) / kColumns, cellH = (kNorth - kSouth) / kRows;
  *lon = kWest + (i % kColumns + 0.5 + dx) * cellW;
  *lat = kSouth + (i / kColumns + 0.5 + dy) * cellH;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", v);
  return text;
}

// A filled polygon on the ground (height type 2): 8 to 12 corners on a
// ring about half a degree across; its vertices are x, height, y.
std::string Polygon(int i, Numbers& n) {
  double lon = 0, lat = 0;
  Place(i, -0.2, -0.2, &lon, &lat);
  const int corners = 8 + static_cast<int>(n.Next() * 5) % 5;
  std::string record = "1 1 0 0 0 " + std::to_string(60 + i % 180) + " 120 200 2 " + std::to_string(corners);
  for (int k = 0; k < corners; ++k) {
    const double a = 2 * kPi * k / corners, r = 0.25 * (0.8 + 0.4 * n.Next());
    record += " " + Number(lon + r * std::cos(a) / std::cos(lat * kPi / 180)) + " 0 " + Number(lat + r * std::sin(a));
  }
  return record;
}

// A line of 20 points 5,000 m above the ground (height type 0), zigzagging
// east over a degree.
std::string Line(int i, Numbers& n) {
  double lon = 0, lat = 0;
  Place(i, 0.2, 0.2, &lon, &lat);
  std::string record = "0 0 250 40 250 0 0 0 0 20";
  for (int k = 0; k < 20; ++k)
    record += " " + Number(lon - 0.5 + k / 19.0) + " 5000 " + Number(lat + 0.1 * (n.Next() - 0.5));
  return record + " (LW) 2 0";
}

// A text label (text i of the "TEXT" section) 1,000 m above the ground in
// the frame picture "frame.png".
std::string Label(int i) {
  double lon = 0, lat = 0;
  Place(i, 0.3, -0.3, &lon, &lat);
  return "0 " + std::to_string(i) + " 1 " + Number(lon) + " " + Number(lat) + " 1000 0 (FrmSrc) <{>frame.png<}> 0";
}

// A plain building 15 km high on a square a tenth of a degree wide.
std::string Building(int i) {
  double lon = 0, lat = 0;
  Place(i, -0.3, 0.3, &lon, &lat);
  const double h = 0.05;
  return "7 1 60 60 60 200 200 200 0 4 " + Number(lon - h) + " " + Number(lat + h) + " " + Number(lon + h) + " " +
         Number(lat + h) + " " + Number(lon + h) + " " + Number(lat - h) + " " + Number(lon - h) + " " +
         Number(lat - h) + " 15000 0 (alt) 15000";
}

struct tCamera {
  const char* name;
  double lon, lat, height, deltaPitch;
};
void PrintTo(const tCamera& camera, std::ostream* out) { *out << camera.name; }

std::string ProjectText(const tCamera& camera) {
  char start[256];
  std::snprintf(start, sizeof start,
                "[START_POSITION]\nX=%g\nY=%g\nHeight=%g\nYaw=0\nPitch=0\nCameraDeltaPitch=%g\n", camera.lon,
                camera.lat, camera.height, camera.deltaPitch);
  std::string text = "[MPT]\nFileName=" + viewdbs::Folder() + "/" + viewdbs::kGlobeName + "\n" + start +
                     "[FLIGHT_MODEL]\nMax Altitude=100000000\n";
  Numbers n;
  std::string polygons = "[2D_PRIMITIVES]\n", buildings = "[3D_PRIMITIVES]\n", labels = "[LABELS]\n",
              texts = "[TEXT]\n";
  for (int i = 0; i < kEach; ++i) {
    polygons += std::to_string(2 * i) + " = " + Polygon(i, n) + "\n";
    polygons += std::to_string(2 * i + 1) + " = " + Line(i, n) + "\n";
    buildings += std::to_string(i) + " = " + Building(i) + "\n";
    texts += std::to_string(i) + " = 1 1 1 0.1 0.1 0.3 <{>Arial<}> -12 0 0 0 <{>Place " + std::to_string(i) +
             "<}> (BA) 1\n";
    labels += std::to_string(i) + " = " + Label(i) + "\n";
  }
  return text + polygons + buildings + texts + labels;
}

// The page: open the project, wait for the first quality of 100, then idle
// the still frames; log every quality heard after the first 100 with the
// frame it came in, and save the view.
std::string PageText(const std::string& project, const std::string& out) {
  return "var frames = 0, complete = -1, last = -1, after = [];\n"
         "plugin.setEventSite({\n"
         "  OnFrame: function () { ++frames; },\n"
         "  OnRenderQualityChanged: function (q) {\n"
         "    if (complete >= 0 && q != last) after.push(frames, q);\n"
         "    if (complete < 0 && q == 100) complete = frames;\n"
         "    last = q;\n"
         "  }\n"
         "});\n"
         "plugin.LoadEx('" + project + "', '', '', false);\n"
         "host.runUntil(function () { return complete >= 0; });\n"
         "host.runUntil(function () { return frames - complete >= " + std::to_string(kStillFrames) + "; });\n"
         "host.log('still ' + (frames - complete));\n"
         "host.log('changes ' + after.join(' '));\n"
         "host.save('" + out + "');\n";
}

class StillQuality : public hosttest::Host, public ::testing::WithParamInterface<tCamera> {};

TEST_P(StillQuality, StaysCompleteWhileNothingMoves) {
  const tCamera& camera = GetParam();
  std::string error;
  ASSERT_TRUE(mpt::SavePngRgb(dir.file("frame.png"), framewrite::FrameImage(3, 0x203040), &error)) << error;
  std::ofstream(dir.file("objects.ovh"), std::ios::binary) << ProjectText(camera);
  const std::string out = dir.file(std::string(camera.name) + ".png");
  const std::string page = Page("still.js", PageText(dir.file("objects.ovh"), out));
  const orvtest::tToolRun run =
      Run("--page " + page + " --size " + std::to_string(kW) + "x" + std::to_string(kH) + " --timeout 500");
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  auto logged = hosttest::Logged(run.out);
  ASSERT_EQ(logged["still"].size(), 1u) << run.out;
  EXPECT_GE(logged["still"][0], kStillFrames);
  // Pairs of (frame, quality) heard after the view first became complete.
  const std::vector<double>& changes = logged["changes"];
  std::string heard;
  for (size_t k = 0; k + 1 < changes.size(); k += 2)
    heard += " " + std::to_string(static_cast<int>(changes[k + 1])) + " at frame " +
             std::to_string(static_cast<int>(changes[k]));
  EXPECT_TRUE(changes.empty()) << "the still view's quality changed:" << heard;

  const hosttest::tPicture picture = hosttest::LoadPicture(out);
  ASSERT_EQ(picture.width, kW);
  // ORV_SAVE_PICTURES keeps the picture in the working folder, to be looked at.
  if (std::getenv("ORV_SAVE_PICTURES")) {
    EXPECT_EQ(std::system(("cp " + out + " .").c_str()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cameras, StillQuality,
                         ::testing::Values(tCamera{"low-oblique", 10, 45, 300000, -30},
                                           tCamera{"high-overhead", 10, 50, 3000000, -90}),
                         [](const ::testing::TestParamInfo<tCamera>& info) {
                           return std::string(info.param.name == std::string("low-oblique") ? "LowOblique"
                                                                                            : "HighOverhead");
                         });

}  // namespace
}  // namespace still_quality_test

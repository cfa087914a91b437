// The main road through the host: a page opens a project naming the globe
// cell database on our streaming server, waits for a complete view and
// saves it; a click reaches the page's handler, whose ScreenToWorld and
// FlyTo bring the clicked cell to the view centre; MovePosition does the
// same for another cell; a key changes nothing. A view counts as complete
// once a frame reports quality 100. Every probe sits where the analytic
// projection of the camera the page reads puts a cell's centre. The packed
// project and the local file draw the same pictures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/math/Constants.h"
#include "tests/host/program/HostFixture.h"
#include "tests/host/program/PageLog.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tests/support/mptserve/TestServers.h"
#include "tools/project/flypack/FlyPack.h"

namespace main_road_test {
namespace {

constexpr int kW = 640, kH = 480;
constexpr double kZ = std::max(kW, kH);  // the field of one spreads over the larger side
constexpr double kCellDegrees = 360.0 * viewdbs::kCell / viewdbs::kGlobeWidth;
constexpr int kMargin = 4;
// The navigation control the plug-in draws over the top-right corner.
constexpr int kControlWidth = 105, kControlHeight = 200;
constexpr int kTolerance = 2;
// The host's null events come every 100 ms, as a browser's timer sends
// them, not back to back: the page's waits (the load, the textures' fade
// over real time) take as long on the clock with a tenth of the frames.
constexpr const char* kPaced = " --idle-ms 100";

struct tCamera {
  double lon = 0, lat = 0, height = 0;
};


struct tVec {
  double x, y, z;
};
tVec Unit(double lon, double lat) {
  const double a = lon * kPi / 180, b = lat * kPi / 180;
  return {std::cos(b) * std::cos(a), std::cos(b) * std::sin(a), std::sin(b)};
}
double Dot(tVec a, tVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Where a camera looking straight down, north up, puts the point of the
// sphere at (lon, lat); false when the point faces away or is seen edgewise.
bool ProjectPoint(const tCamera& c, double lon, double lat, double* sx, double* sy) {
  const tVec up = Unit(c.lon, c.lat);
  const double a = c.lon * kPi / 180, b = c.lat * kPi / 180;
  const tVec east{-std::sin(a), std::cos(a), 0};
  const tVec north{-std::sin(b) * std::cos(a), -std::sin(b) * std::sin(a), std::cos(b)};
  const tVec q = Unit(lon, lat);
  const tVec d{kEarthRadius * q.x - (kEarthRadius + c.height) * up.x,
               kEarthRadius * q.y - (kEarthRadius + c.height) * up.y,
               kEarthRadius * q.z - (kEarthRadius + c.height) * up.z};
  // Near the rim the sphere's tessellation moves points by more than the
  // probe's margin: only points seen within 70 degrees of straight on.
  const double length = std::sqrt(Dot(d, d));
  if (-Dot(d, q) / length < std::cos(70 * kPi / 180)) return false;
  const double depth = -Dot(d, up);
  *sx = kW / 2.0 + kZ * Dot(d, east) / depth;
  *sy = kH / 2.0 - kZ * Dot(d, north) / depth;
  return true;
}

// Every cell centre the camera puts inside the picture reads its colour.
// The number of cells checked.
int ExpectCellsInView(const hosttest::tPicture& picture, const tCamera& camera, const char* what) {
  int checked = 0;
  const int columns = viewdbs::kGlobeWidth / viewdbs::kCell, rows = viewdbs::kGlobeHeight / viewdbs::kCell;
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const double lon = -180 + (i + 0.5) * kCellDegrees, lat = 90 - (j + 0.5) * kCellDegrees;
      double sx = 0, sy = 0;
      if (!ProjectPoint(camera, lon, lat, &sx, &sy)) continue;
      const int x = static_cast<int>(std::floor(sx)), y = static_cast<int>(std::floor(sy));
      if (x < kMargin || y < kMargin || x >= kW - kMargin || y >= kH - kMargin) continue;
      // The navigation control covers the view's top-right corner.
      if (x >= kW - kControlWidth - kMargin && y < kControlHeight + kMargin) continue;
      uint8_t want[3];
      orvtest::CellColour((i + 0.5) * viewdbs::kCell, (j + 0.5) * viewdbs::kCell, viewdbs::kCell, want);
      const uint8_t* got = picture.At(x, y);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], want[k], kTolerance) << what << ": cell " << i << "," << j << " at " << x << "," << y;
      ++checked;
    }
  }
  return checked;
}

// The page: open, wait, save; click a point east of the centre and fly to
// what it hits; move to another cell; press a key.
std::string RoadPage(const std::string& project, const std::string& out) {
  return "var qualities = [], hit = null;\n"
         "function complete() { return qualities.length > 0 && qualities[qualities.length - 1] == 100; }\n"
         "function wait() { qualities = []; host.runUntil(complete); host.idle(2);\n"
         "  var since = host.elapsedMs(); host.runUntil(function () { return host.elapsedMs() - since >= 1500; }); }\n"
         "function report(name) {\n"
         "  var p = plugin.GetPositionEx(0x2000);\n"
         "  host.log(name + ' ' + [p.X, p.Y, p.Height, p.Yaw, p.Pitch, p.CameraDeltaPitch].join(' '));\n"
         "}\n"
         "plugin.setEventSite({\n"
         "  OnRenderQualityChanged: function (q) { qualities.push(q); },\n"
         "  OnLButtonDown: function (flags, x, y) {\n"
         "    var h = plugin.ScreenToWorld(x, y, 0xFFFF);\n"
         "    hit = [x, y, h.TypeCode, h.WorldX, h.WorldY];\n"
         "    host.log('hit ' + hit.join(' '));\n"
         "    plugin.FlyTo(h.WorldX, h.WorldY, 0, 4000000, 0, -90, 'JumpToLocation');\n"
         "  }\n"
         "});\n"
         "plugin.LoadEx('" + project + "', '', '', false);\n"
         "wait();\nreport('start');\nhost.save('" + out + "-start.png');\n"
         "host.click(" + std::to_string(kW / 2 + 150) + ", " + std::to_string(kH / 2 + 10) + ", 0);\n"
         "if (!hit) throw new Error('the click did not reach the page');\n"
         "wait();\nreport('flown');\nhost.save('" + out + "-flown.png');\n"
         "plugin.MovePosition(" + std::to_string(-180 + 4.5 * kCellDegrees) + ", " +
         std::to_string(90 - 3.5 * kCellDegrees) + ", 5000000, 0, 0, 0, 0, -90, 0x2000);\n"
         "wait();\nreport('moved');\nhost.save('" + out + "-moved.png');\n"
         "host.log('key ' + host.key(65));\nhost.idle(3);\nreport('keyed');\n";
}

class MainRoad : public hosttest::Host {
 protected:
  static std::string ProjectText(const std::string& file) {
    return "[MPT]\nFileName=" + file + "\n[START_POSITION]\nX=16.875\nY=50.625\nHeight=6000000\nYaw=0\nPitch=0\n"
           "CameraDeltaPitch=-90\n"
           // Without it the camera keeps the flight model's 30 km ceiling.
           "[FLIGHT_MODEL]\nMax Altitude=100000000\n";
  }
  std::string Project(const std::string& file) {
    const std::string path = dir.file("globe.ovh");
    std::ofstream(path, std::ios::binary) << ProjectText(file);
    return path;
  }
  // The same project in its packed form.
  std::string PackedProject(const std::string& file) {
    std::string packed;
    EXPECT_TRUE(flypack::Pack(ProjectText(file), flypack::tOptions(), packed));
    const std::string path = dir.file("globe.fly");
    std::ofstream(path, std::ios::binary) << packed;
    return path;
  }
  // The page's pictures of one run against another's, byte for byte.
  void ExpectSamePictures(const std::string& want, const std::string& got) {
    for (const char* step : {"start", "flown", "moved"}) {
      const std::string a = dir.file(want + "-" + step + ".png"), b = dir.file(got + "-" + step + ".png");
      if (hosttest::ReadText(a) == hosttest::ReadText(b)) continue;
      ADD_FAILURE() << step << ": the " << got << " picture is not the " << want << " one";
      const hosttest::tPicture pa = hosttest::LoadPicture(a), pb = hosttest::LoadPicture(b);
      int differ = 0, most = 0;
      for (size_t k = 0; k < pa.rgb.size() && k < pb.rgb.size(); ++k) {
        const int d = std::abs(pa.rgb[k] - pb.rgb[k]);
        differ += d != 0;
        most = std::max(most, d);
      }
      std::printf("%s: %d channels differ, by up to %d\n", step, differ, most);
      std::system(("cp " + a + " " + b + " .").c_str());
    }
  }
  orvtest::tToolRun RunPage(const std::string& name, const std::string& project, const std::string& out) {
    const std::string page = Page(name, RoadPage(project, dir.file(out)));
    return Run("--page " + page + " --size " + std::to_string(kW) + "x" + std::to_string(kH) + " --timeout 120" +
               kPaced);
  }
};

TEST_F(MainRoad, APageDrivesTheGlobeFromTheServer) {
  orvtest::TestServers servers(viewdbs::Folder());
  const std::string url = "quorr://" + servers.Start().HostPort() + "/" + viewdbs::kGlobeName;
  const std::string page = Page("road.js", RoadPage(Project(url), dir.file("served")));
  const orvtest::tToolRun run = Run("--page " + page + " --size " + std::to_string(kW) + "x" + std::to_string(kH) +
                                    " --events " + dir.file("events.txt") + " --timeout 120" + kPaced);
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
  auto logged = hosttest::Logged(run.out);

  // The start: the camera the page reads, and the cells it shows.
  const std::vector<double>& start = logged["start"];
  ASSERT_EQ(start.size(), 6u) << run.out;
  EXPECT_NEAR(start[0], 16.875, 1e-6);
  EXPECT_NEAR(start[1], 50.625, 1e-6);
  const hosttest::tPicture first = hosttest::LoadPicture(dir.file("served-start.png"));
  ASSERT_EQ(first.width, kW);
  EXPECT_GT(ExpectCellsInView(first, tCamera{start[0], start[1], start[2]}, "start"), 20);

  // The events: a frame before the load's end before the first quality,
  // qualities in tens.
  std::ifstream events(dir.file("events.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(events, line);) lines.push_back(line);
  const auto at = [&lines](const std::string& prefix) {
    return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }) -
           lines.begin();
  };
  ASSERT_LT(at("OnRenderQualityChanged"), static_cast<long>(lines.size()));
  EXPECT_LT(at("OnFrame"), at("OnloadFinished"));
  EXPECT_LT(at("OnloadFinished"), at("OnRenderQualityChanged"));
  for (const std::string& line : lines) {
    if (line.rfind("OnRenderQualityChanged ", 0) == 0) {
      EXPECT_EQ(std::stoi(line.substr(23)) % 10, 0) << line;
    }
  }
  EXPECT_LT(at("OnLButtonDown 256 " + std::to_string(kW / 2 + 150) + " " + std::to_string(kH / 2 + 10)),
            static_cast<long>(lines.size()));

  // The click: the hit is the cell under the clicked point, and after the
  // flight that cell is at the centre.
  const std::vector<double>& hit = logged["hit"];
  ASSERT_EQ(hit.size(), 5u) << run.out;
  EXPECT_NE(hit[2], 32) << "the click hit the sky";
  double sx = 0, sy = 0;
  ASSERT_TRUE(ProjectPoint(tCamera{start[0], start[1], start[2]}, hit[3], hit[4], &sx, &sy));
  EXPECT_NEAR(sx, kW / 2 + 150, 2);
  EXPECT_NEAR(sy, kH / 2 + 10, 2);
  const std::vector<double>& flown = logged["flown"];
  ASSERT_EQ(flown.size(), 6u) << run.out;
  EXPECT_NEAR(flown[0], hit[3], 1e-6);
  EXPECT_NEAR(flown[1], hit[4], 1e-6);
  const hosttest::tPicture second = hosttest::LoadPicture(dir.file("served-flown.png"));
  EXPECT_GT(ExpectCellsInView(second, tCamera{flown[0], flown[1], flown[2]}, "flown"), 10);
  uint8_t cell[3];
  orvtest::CellColour((hit[3] + 180) / 360 * viewdbs::kGlobeWidth, (90 - hit[4]) / 180 * viewdbs::kGlobeHeight,
                      viewdbs::kCell, cell);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(second.At(kW / 2, kH / 2)[k], cell[k], kTolerance);

  // MovePosition with the absolute height puts the camera where it says.
  const std::vector<double>& moved = logged["moved"];
  ASSERT_EQ(moved.size(), 6u);
  EXPECT_NEAR(moved[0], -180 + 4.5 * kCellDegrees, 1e-6);
  EXPECT_NEAR(moved[1], 90 - 3.5 * kCellDegrees, 1e-6);
  EXPECT_NEAR(moved[2], 5e6, 1);
  EXPECT_GT(ExpectCellsInView(hosttest::LoadPicture(dir.file("served-moved.png")),
                              tCamera{moved[0], moved[1], moved[2]}, "moved"),
            10);

  // A key: the plug-in answers 0 and the camera stays.
  EXPECT_EQ(logged["key"], std::vector<double>{0});
  EXPECT_EQ(logged["keyed"], moved);

  // The packed form of the project draws the same pictures from the server,
  // and the same page on the local file saves them too, byte for byte.
  const orvtest::tToolRun packed = RunPage("packed.js", PackedProject(url), "packed");
  ASSERT_EQ(packed.code, 0) << packed.err;
  EXPECT_NE(packed.err.find(hosttest::kNothingLeft), std::string::npos) << packed.err;
  ExpectSamePictures("served", "packed");
  const orvtest::tToolRun again = RunPage("local.js", Project(viewdbs::Folder() + "/" + viewdbs::kGlobeName), "local");
  ASSERT_EQ(again.code, 0) << again.err;
  ExpectSamePictures("served", "local");
}

}  // namespace
}  // namespace main_road_test

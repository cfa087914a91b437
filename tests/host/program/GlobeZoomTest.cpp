// The page's zoom on a globe, through the host program as a page drives it:
// the camera 200 km above 10 E 45 N looks north and 45 degrees down, at a
// point about 200 km away on the curve of the earth. A zoom in to 20 km and
// back out to 100 km runs the camera along its line of sight to that point:
// it stays on the line, ends at the asked straight distance from the point,
// looks at the point's elevation angle seen from there, and the point stays
// at the view's centre.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/host/program/HostFixture.h"
#include "tests/host/program/PageLog.h"
#include "tests/support/BuildOnce.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

namespace globe_zoom_test {
namespace {

constexpr int kW = 320, kH = 240;
constexpr double kEarthRadius = 6378137;
constexpr double kDegree = M_PI / 180;

// A globe patch 9-11 E, 44-48 N, about 200 m a pixel, with no heights:
// fine enough that the terrain's facets lie within a metre of the sphere
// where the view's centre meets it.
std::string Database(const std::string& folder) {
  const std::string path = folder + "/zoom-globe.mpt";
  std::string error;
  const bool made = orvtest::BuildOnce(
      "zoom-globe-fine", {{"zoom-globe.mpt", path}},
      [](const std::string& dir, std::string* error) {
        mpt::tBuildOptions options;
        options.placement.globe = true;
        options.placement.west = 9, options.placement.south = 44;
        options.placement.east = 11, options.placement.north = 48;
        const mpt::CRgbImage image = orvtest::MakeCellImage(1024, 2048, 64);
        return mpt::BuildDatabase(image, nullptr, options, dir + "/zoom-globe.mpt", nullptr, error) == 0;
      },
      &error);
  EXPECT_TRUE(made) << error;
  return path;
}

// The page: open, wait for the complete view; the point at the view centre
// and the camera; each zoom runs until the camera stays put for 20 frames.
std::string PageText(const std::string& project) {
  const std::string centre = std::to_string(kW / 2) + ", " + std::to_string(kH / 2);
  return "var complete = false;\n"
         "plugin.setEventSite({ OnRenderQualityChanged: function (q) { complete = q == 100; } });\n"
         "function camera() { var p = plugin.GetPositionEx(0x2000);\n"
         "  return [p.X, p.Y, p.Height, p.Pitch + p.CameraDeltaPitch].join(' '); }\n"
         "function settle() { var last = '', same = 0;\n"
         "  host.runUntil(function () { var now = camera(); same = now == last ? same + 1 : 0; last = now;\n"
         "    return same >= 20; }, 60000); }\n"
         "function log(name) {\n"
         "  var hit = plugin.ScreenToWorld(" + centre + ", 0);\n"
         "  host.log(name + '-centre ' + [hit.WorldX, hit.WorldY, hit.WorldH].join(' '));\n"
         "  host.log(name + '-camera ' + camera());\n"
         "}\n"
         "plugin.LoadEx('" + project + "', '', '', false);\n"
         "host.runUntil(function () { return complete; }, 60000);\n"
         "log('start');\n"
         "plugin.Zoom(20000, 0);\nsettle();\nlog('in');\n"
         "plugin.Zoom(100000, 0);\nsettle();\nlog('out');\n";
}

// Earth-centred metres of (longitude, latitude, height).
std::vector<double> Metric(double lon, double lat, double h) {
  const double r = kEarthRadius + h;
  return {-r * std::cos(lat * kDegree) * std::sin(lon * kDegree), r * std::sin(lat * kDegree),
          r * std::cos(lat * kDegree) * std::cos(lon * kDegree)};
}

double Length(const std::vector<double>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

std::vector<double> Minus(const std::vector<double>& a, const std::vector<double>& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// How far q lies from the straight line through p and r (metres).
double OffLine(const std::vector<double>& p, const std::vector<double>& r, const std::vector<double>& q) {
  const std::vector<double> u = Minus(r, p), v = Minus(q, p);
  const double t = Dot(u, v) / Dot(u, u);
  return Length({v[0] - t * u[0], v[1] - t * u[1], v[2] - t * u[2]});
}

class GlobeZoom : public hosttest::Host {};

TEST_F(GlobeZoom, RunsTheCameraAlongItsLineOfSight) {
  const std::string project = dir.file("globe.ovh");
  std::ofstream(project, std::ios::binary)
      << "[MPT]\nFileName=" << Database(dir.path())
      << "\n[START_POSITION]\nX=10\nY=45\nHeight=200000\nYaw=0\nPitch=0\nCameraDeltaPitch=-45\n"
         "[FLIGHT_MODEL]\nMax Altitude=100000000\n";
  const std::string page = Page("zoom.js", PageText(project));
  const orvtest::tToolRun run = Run("--page " + page + " --size " + std::to_string(kW) + "x" + std::to_string(kH) +
                                    " --timeout 240");
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  auto logged = hosttest::Logged(run.out);
  for (const char* name : {"start", "in", "out"}) {
    ASSERT_EQ(logged[std::string(name) + "-centre"].size(), 3u) << name << "\n" << run.out;
    ASSERT_EQ(logged[std::string(name) + "-camera"].size(), 4u) << name << "\n" << run.out;
  }
  const auto point = [&](const char* name) {
    const std::vector<double>& c = logged[std::string(name) + "-centre"];
    return Metric(c[0], c[1], c[2]);
  };
  const auto camera = [&](const char* name) {
    const std::vector<double>& c = logged[std::string(name) + "-camera"];
    return Metric(c[0], c[1], c[2]);
  };
  const std::vector<double> z = point("start"), start = camera("start");
  ASSERT_NEAR(logged["start-centre"][1], 46.83, 0.01) << "the point about 200 km north\n" << run.out;

  // Seen from the point, the camera stands this many degrees above the
  // horizon (the earth's curve takes about 1.8 of the 45).
  const std::vector<double> up = Minus(start, z);
  const double elevation = 90 - std::acos(Dot(up, z) / (Length(up) * Length(z))) / kDegree;
  EXPECT_NEAR(elevation, 43.2, 0.1);

  const struct {
    const char* name;
    double distance;
  } rows[] = {{"in", 20000}, {"out", 100000}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<double> here = camera(row.name);
    EXPECT_LT(OffLine(z, start, here), 1) << "on the line of sight\n" << run.out;
    EXPECT_NEAR(Length(Minus(here, z)), row.distance, 1) << run.out;
    EXPECT_GT(Dot(Minus(here, z), up), 0) << "on the camera's side";
    // The view looks down at the point's elevation angle, plus the little
    // the earth turns over the ground the camera now stands above.
    const double arc = std::acos(Dot(here, z) / (Length(here) * Length(z))) / kDegree;
    const double viewPitch = std::remainder(logged[std::string(row.name) + "-camera"][3], 360.0);
    EXPECT_NEAR(viewPitch, -(elevation + arc), 0.01) << run.out;
    // The terrain's facets, coarser the farther the camera, lie a little
    // below the sphere: the pick runs on along the ray by up to 1e-4 of the
    // distance.
    EXPECT_LT(Length(Minus(point(row.name), z)), 1e-4 * row.distance) << "the point stays at the centre\n" << run.out;
  }
}

}  // namespace
}  // namespace globe_zoom_test

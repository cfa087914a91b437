// Measuring through orvandel-host as a page does: a globe patch with the
// test relief, the page's distance command (33327) with clicks at terrain
// pixels and a right click to finish, then the area command (33350) with
// a square of clicks. The message-bar texts the page hears are checked
// against an independent geodesic library on the engine's sphere for the
// points the page picks at the same pixels, and the saved frame shows the
// ruler's yellow line between the points' projections and its label at the
// raised midpoint. The finished square lies on the terrain: its fill blended
// at half opacity over the ground inside its white outline and the ground
// unchanged outside; a bow-tie drawn next shows its red outline. The labels
// draw text through the toolkit: a display.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/program/HostFixture.h"
#include "tests/support/BuildOnce.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

namespace measure_host_test {
namespace {

constexpr int kW = 640, kH = 480;
constexpr double kRadius = 6378137;
const char* const kDatabase = "measure-relief.mpt";
constexpr double kCameraLon = 15, kCameraLat = 45, kCameraHeight = 300000;
// The clicked pixels: the two ruler points, the right click, the square.
constexpr int kP1[2] = {kW / 2 - 120, kH / 2 + 30};
constexpr int kP2[2] = {kW / 2 + 140, kH / 2 - 50};
constexpr int kRight[2] = {kW / 2, kH / 2 + 120};
constexpr int kSquare[4][2] = {{200, 300}, {320, 300}, {320, 180}, {200, 180}};
// A bow-tie over the same corners: its first and third edges cross.
constexpr int kBowTie[4][2] = {{200, 300}, {320, 180}, {320, 300}, {200, 180}};

// The globe patch 10-20 E, 40-50 N with the test relief (0 to 3000 m).
std::string Database(const std::string& folder) {
  const std::string path = folder + "/" + kDatabase;
  std::string error;
  const bool made = orvtest::BuildOnce(
      "measure-relief-globe", {{kDatabase, path}},
      [](const std::string& dir, std::string* error) {
        mpt::tBuildOptions options;
        options.placement.globe = true;
        options.placement.west = 10, options.placement.south = 40;
        options.placement.east = 20, options.placement.north = 50;
        options.quality = 100;
        const mpt::CRgbImage image = orvtest::MakeCellImage(512, 512, 64);
        const mpt::CHeightGrid heights = orvtest::MakeTestHeights(512, 512);
        return mpt::BuildDatabase(image, &heights, options, dir + "/" + kDatabase, nullptr, error) == 0;
      },
      &error);
  EXPECT_TRUE(made) << error;
  return path;
}

std::string Pixel(const int* p) { return std::to_string(p[0]) + ", " + std::to_string(p[1]); }

// The page: open, wait for a complete view, pick the pixels, measure.
std::string MeasurePage(const std::string& project, const std::string& out) {
  std::string page =
      "var qualities = [], texts = [];\n"
      "function complete() { return qualities.length > 0 && qualities[qualities.length - 1] == 100; }\n"
      "function wait() { qualities = []; host.runUntil(complete); host.idle(3); }\n"
      "function pick(name, x, y) {\n"
      "  var h = plugin.ScreenToWorld(x, y, 0x8000015f);\n"
      "  host.log(name + ' ' + [h.TypeCode, h.WorldX, h.WorldH, h.WorldY].join(' '));\n"
      "}\n"
      "function text(name) { host.log(name + ' ' + JSON.stringify(texts[texts.length - 1])); }\n"
      "function clickAt(x, y, button) { host.move(x, y); host.idle(2); host.move(x, y); host.click(x, y, button);"
      " host.idle(2); }\n"
      "plugin.setEventSite({\n"
      "  OnRenderQualityChanged: function (q) { qualities.push(q); },\n"
      "  OnOrvandelMessage: function (t, source) { if (source == 'MessageBarText') texts.push(t); }\n"
      "});\n"
      "plugin.LoadEx('" + project + "', '', '', false);\n"
      "wait();\n"
      "pick('p1', " + Pixel(kP1) + ");\npick('p2', " + Pixel(kP2) + ");\n";
  for (int i = 0; i < 4; ++i) page += "pick('s" + std::to_string(i) + "', " + Pixel(kSquare[i]) + ");\n";
  page +=
      "plugin.Invoke(33327);\n"
      "clickAt(" + Pixel(kP1) + ", 0);\n"
      "clickAt(" + Pixel(kP2) + ", 0);\n"
      "clickAt(" + Pixel(kRight) + ", 1);\n"
      "text('distance');\nhost.idle(3);\nhost.save('" + out + "-ruler.png');\n"
      "plugin.Invoke(33327);\nhost.idle(2);\nhost.save('" + out + "-ground.png');\n"
      "plugin.Invoke(33350);\nhost.idle(2);\n";
  for (int i = 0; i < 4; ++i) page += "clickAt(" + Pixel(kSquare[i]) + ", 0);\n";
  page +=
      "clickAt(" + Pixel(kSquare[3]) + ", 1);\n"
      "text('area');\nhost.idle(5);\nhost.save('" + out + "-area.png');\n";
  // A left click on the finished area starts the next one: the bow-tie,
  // seen while it is open.
  for (int i = 0; i < 4; ++i) page += "clickAt(" + Pixel(kBowTie[i]) + ", 0);\n";
  page +=
      "text('bowtie');\nhost.idle(5);\nhost.save('" + out + "-bowtie.png');\n"
      "plugin.Invoke(33350);\nhost.idle(2);\n";
  return page;
}

// The named lines of the host's output: numbers, or a JSON text.
std::map<std::string, std::string> Lines(const std::string& out) {
  std::map<std::string, std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const std::size_t space = line.find(' ');
    if (space != std::string::npos) lines[line.substr(0, space)] = line.substr(space + 1);
  }
  return lines;
}

std::vector<double> Numbers(const std::string& text) {
  std::vector<double> values;
  std::istringstream in(text);
  for (double v; in >> v;) values.push_back(v);
  return values;
}

// A JSON string's text (the escapes the page's texts use).
std::string Unquote(const std::string& json) {
  std::string out;
  for (std::size_t i = 1; i + 1 < json.size(); ++i) {
    if (json[i] != '\\') {
      out += json[i];
      continue;
    }
    const char c = json[++i];
    out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
  }
  return out;
}

// The number after label in text.
double After(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return NAN;
  return std::strtod(text.c_str() + at + label.size(), nullptr);
}

// Where the camera straight above (15, 45) at 300 km, north up, puts the
// point (lon, lat, height): the view's field spreads over the larger side.
void Project(double lon, double lat, double height, double* sx, double* sy, double cameraHeight = kCameraHeight) {
  const auto unit = [](double lo, double la, double* u) {
    const double a = lo * M_PI / 180, b = la * M_PI / 180;
    u[0] = std::cos(b) * std::cos(a), u[1] = std::cos(b) * std::sin(a), u[2] = std::sin(b);
  };
  double up[3], q[3];
  unit(kCameraLon, kCameraLat, up);
  unit(lon, lat, q);
  const double a = kCameraLon * M_PI / 180, b = kCameraLat * M_PI / 180;
  const double east[3] = {-std::sin(a), std::cos(a), 0};
  const double north[3] = {-std::sin(b) * std::cos(a), -std::sin(b) * std::sin(a), std::cos(b)};
  double d[3];
  for (int k = 0; k < 3; ++k) d[k] = (kRadius + height) * q[k] - (kRadius + cameraHeight) * up[k];
  const auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
  const double depth = -dot(d, up), z = std::max(kW, kH);
  *sx = kW / 2.0 + z * dot(d, east) / depth;
  *sy = kH / 2.0 - z * dot(d, north) / depth;
}

bool Yellow(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] < 80; }
// Red: a thin red line half over the fill still stands out in red.
bool Red(const uint8_t* p) { return p[0] > 100 && p[0] - std::max(p[1], p[2]) > 35; }

// Of points along the segment from a to b (from a tenth to nine tenths of
// the way, every twentieth), how many have a pixel within 2 of them for
// which found holds; *probed counts the points.
template <typename Found>
int FoundAlong(const int* a, const int* b, int* probed, Found found) {
  int hits = 0;
  for (double t = 0.1; t < 0.91; t += 0.05) {
    const int x = static_cast<int>(std::lround(a[0] + t * (b[0] - a[0])));
    const int y = static_cast<int>(std::lround(a[1] + t * (b[1] - a[1])));
    bool hit = false;
    for (int dy = -2; dy <= 2 && !hit; ++dy)
      for (int dx = -2; dx <= 2 && !hit; ++dx) hit = found(x + dx, y + dy);
    ++*probed;
    hits += hit;
  }
  return hits;
}

// The distance of pixel (x, y) from the outline of the clicked square,
// positive inside.
double InsideSquare(int x, int y) {
  const double cx = x + 0.5, cy = y + 0.5;
  return std::min({cx - kSquare[0][0], kSquare[1][0] - cx, cy - kSquare[2][1], kSquare[0][1] - cy});
}

// Pixels of the area frame that are not the ground frame with the fill
// blended over it at half opacity inside the square (more than margin
// inside), or that differ from the ground (±3) outside it (more than margin
// outside, away from the navigation control at the top right). The fill is
// painted into the terrain's texels, which hold 5, 6 and 5 bits of red,
// green and blue: the blend and the ground are each rounded to those, so
// inside a channel may miss the exact blend of the two frames by up to one
// step of its texel (8, 4, 8).
constexpr double kStep[3] = {8, 4, 8};
struct tFillCheck {
  int inside = 0, outside = 0, wrongInside = 0, wrongOutside = 0;
};
tFillCheck CheckFill(const hosttest::tPicture& ground, const hosttest::tPicture& area, double margin) {
  const int fill[3] = {0x78, 0x7D, 0x00};  // 0x007D78 in 0x00BBGGRR
  tFillCheck c;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW - 120; ++x) {
      const double d = InsideSquare(x, y);
      const uint8_t *g = ground.At(x, y), *a = area.At(x, y);
      bool wrong = false;
      if (d > margin) {
        for (int k = 0; k < 3; ++k) wrong = wrong || std::abs(a[k] - (g[k] + fill[k]) / 2.0) > kStep[k];
        ++c.inside;
        c.wrongInside += wrong;
      } else if (d < -margin) {
        for (int k = 0; k < 3; ++k) wrong = wrong || std::abs(a[k] - g[k]) > 3;
        ++c.outside;
        c.wrongOutside += wrong;
      }
    }
  return c;
}

// The page that picks a grid of pixels once the view is complete.
std::string PickPage(const std::string& project) {
  std::string page =
      "var qualities = [];\n"
      "function complete() { return qualities.length > 0 && qualities[qualities.length - 1] == 100; }\n"
      "plugin.setEventSite({ OnRenderQualityChanged: function (q) { qualities.push(q); } });\n"
      "plugin.LoadEx('" + project + "', '', '', false);\n"
      "host.runUntil(complete);\nhost.idle(20);\n";
  for (int y = 60; y < kH; y += 120)
    for (int x = 40; x < kW - 120; x += 120)
      page += "var h = plugin.ScreenToWorld(" + std::to_string(x) + ", " + std::to_string(y) +
              ", 0x8000015f);\nhost.log('pick " + std::to_string(x) + " " + std::to_string(y) +
              " ' + [h.TypeCode, h.WorldX, h.WorldH, h.WorldY].join(' '));\n";
  return page;
}

class MeasureHost : public hosttest::Host {
 protected:
  std::string ProjectFile(double height) {
    const std::string project = dir.file("relief.ovh");
    std::ofstream(project, std::ios::binary)
        << "[MPT]\nFileName=" << Database(dir.path()) << "\n[START_POSITION]\nX=15\nY=45\nHeight=" << height
        << "\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n[FLIGHT_MODEL]\nMax Altitude=100000000\n";
    return project;
  }
  orvtest::tToolRun RunPage(const std::string& text) {
    const std::string page = dir.file("measure.js");
    std::ofstream(page, std::ios::binary) << text;
    return Run("--page " + page + " --size " + std::to_string(kW) + "x" + std::to_string(kH) + " --timeout 240");
  }
  orvtest::tToolRun RunPage() { return RunPage(MeasurePage(ProjectFile(kCameraHeight), dir.file("shot"))); }
};

// The page's ScreenToWorld at a pixel gives the point on the terrain that
// the view draws at that pixel, straight down from 300 km and from 30 km:
// the point projected back lands on the pixel (within 2 pixels: the height
// is the terrain's from its height grid, not the drawn mesh's, and the
// picks sit about a pixel above the pixel's row).
TEST_F(MeasureHost, APickedPointProjectsBackOntoItsPixel) {
  for (const double height : {300000.0, 30000.0}) {
    SCOPED_TRACE("camera at " + std::to_string(height) + " m");
    const orvtest::tToolRun run = RunPage(PickPage(ProjectFile(height)));
    ASSERT_EQ(run.code, 0) << run.err << run.out;
    std::istringstream in(run.out);
    int picks = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("pick ", 0) != 0) continue;
      const std::vector<double> v = Numbers(line.substr(5));
      ASSERT_EQ(v.size(), 6u) << line;
      ASSERT_NE(v[2], 32) << "sky at " << line;
      double sx = 0, sy = 0;
      Project(v[3], v[5], v[4], &sx, &sy, height);
      EXPECT_NEAR(sx, v[0], 2) << line;
      EXPECT_NEAR(sy, v[1], 2) << line;
      ++picks;
    }
    EXPECT_EQ(picks, 16);
  }
}

TEST_F(MeasureHost, DistanceAndAreaTextsAndFrames) {
  const orvtest::tToolRun run = RunPage();
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  std::map<std::string, std::string> lines = Lines(run.out);
  const std::vector<double> p1 = Numbers(lines["p1"]), p2 = Numbers(lines["p2"]);
  ASSERT_EQ(p1.size(), 4u) << run.out;
  ASSERT_EQ(p2.size(), 4u) << run.out;
  ASSERT_NE(p1[0], 32) << "the first pixel shows the sky";
  ASSERT_NE(p2[0], 32) << "the second pixel shows the sky";

  // The aerial distance: the arc at the mean radius with the height
  // difference, as text to its last digit; the elevation difference and
  // the slope likewise.
  const std::string distance = Unquote(lines["distance"]);
  const GeographicLib::Geodesic mean(kRadius + (p1[2] + p2[2]) / 2, 0);
  double arc = 0;
  mean.Inverse(p1[3], p1[1], p2[3], p2[1], arc);
  const double rise = p2[2] - p1[2];
  const double aerial = std::hypot(arc, rise);
  char expected[512];
  std::snprintf(expected, sizeof expected,
                " Aerial Distance:\t\t%.2f %s\r\n Elevation Difference:\t%.2f Meters\r\n Slope:\t\t\t%.2f\xC2\xB0",
                aerial > 10000 ? aerial / 1000 : aerial, aerial > 10000 ? "km" : "Meters", rise,
                std::atan2(rise, arc) * 180 / M_PI);
  EXPECT_EQ(distance, expected);

  // The ruler: yellow along the segment between the clicked pixels (within
  // a pixel), away from the end spheres and the label at the middle.
  const hosttest::tPicture ruler = hosttest::LoadPicture(dir.file("shot-ruler.png"));
  ASSERT_EQ(ruler.width, kW);
  double a[2], b[2];
  Project(p1[1], p1[3], p1[2], &a[0], &a[1]);
  Project(p2[1], p2[3], p2[2], &b[0], &b[1]);
  std::printf("p1 clicked at %d,%d, projects to %.1f,%.1f; p2 clicked at %d,%d, projects to %.1f,%.1f\n", kP1[0],
              kP1[1], a[0], a[1], kP2[0], kP2[1], b[0], b[1]);
  int probes = 0;
  // The label starts at the middle and runs right of it: the first part.
  for (double t = 0.1; t <= 0.45; t += 0.01) {
    const int x = static_cast<int>(std::lround(a[0] + t * (b[0] - a[0])));
    const int y = static_cast<int>(std::lround(a[1] + t * (b[1] - a[1])));
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy)
      for (int dx = -1; dx <= 1 && !found; ++dx) found = Yellow(ruler.At(x + dx, y + dy));
    ++probes;
    EXPECT_TRUE(found) << "no yellow line near " << x << "," << y;
  }
  EXPECT_GT(probes, 20);
  // The label at the earth-centred midpoint raised by a hundredth of the
  // length: yellow text on its dark ground, right of and above the point.
  double e1[3], e2[3];
  const auto ecef = [](const std::vector<double>& p, double* e) {
    const double a = p[1] * M_PI / 180, b = p[3] * M_PI / 180, r = kRadius + p[2];
    e[0] = r * std::cos(b) * std::cos(a), e[1] = r * std::cos(b) * std::sin(a), e[2] = r * std::sin(b);
  };
  ecef(p1, e1);
  ecef(p2, e2);
  const double m[3] = {(e1[0] + e2[0]) / 2, (e1[1] + e2[1]) / 2, (e1[2] + e2[2]) / 2};
  const double mr = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
  const double mLon = std::atan2(m[1], m[0]) * 180 / M_PI, mLat = std::asin(m[2] / mr) * 180 / M_PI;
  double mx = 0, my = 0;
  Project(mLon, mLat, mr - kRadius + std::max(1.0, aerial / 100), &mx, &my);
  int text = 0, ground = 0;
  for (int y = static_cast<int>(my) - 24; y <= static_cast<int>(my) + 2; ++y)
    for (int x = static_cast<int>(mx) - 2; x <= static_cast<int>(mx) + 110; ++x) {
      const uint8_t* p = ruler.At(x, y);
      text += Yellow(p);
      ground += p[0] < 0x30 && p[1] < 0x30 && p[2] < 0x30;
    }
  EXPECT_GT(text, 40) << "the label's yellow text right of " << mx << "," << my;
  EXPECT_GT(ground, 20) << "the label's dark ground right of " << mx << "," << my;

  // The area of the square against the sphere.
  GeographicLib::PolygonArea square(GeographicLib::Geodesic(kRadius, 0));
  for (int i = 0; i < 4; ++i) {
    const std::vector<double> s = Numbers(lines["s" + std::to_string(i)]);
    ASSERT_EQ(s.size(), 4u) << run.out;
    square.AddPoint(s[3], s[1]);
  }
  double perimeter = 0, area = 0;
  square.Compute(false, true, perimeter, area);
  const std::string areaText = Unquote(lines["area"]);
  ASSERT_EQ(areaText.rfind("Area: ", 0), 0u) << areaText;
  const double km2 = After(areaText, "Area: ");
  EXPECT_NE(areaText.find(" sq KM\r\nPerimeter: "), std::string::npos) << areaText;
  EXPECT_NEAR(km2 * 1e6 / std::fabs(area), 1, 1e-4) << areaText;
  // The outline runs some way above the ground, which lengthens it a little.
  EXPECT_NEAR(After(areaText, "Perimeter: ") / perimeter, 1, 1e-3) << areaText;

  // The finished square on the terrain: its fill blended at half opacity
  // over the ground inside the outline, the ground unchanged outside it.
  const hosttest::tPicture groundShot = hosttest::LoadPicture(dir.file("shot-ground.png"));
  const hosttest::tPicture areaShot = hosttest::LoadPicture(dir.file("shot-area.png"));
  ASSERT_EQ(groundShot.width, kW);
  ASSERT_EQ(areaShot.width, kW);
  const tFillCheck fill = CheckFill(groundShot, areaShot, 6);
  EXPECT_GT(fill.inside, 8000);
  EXPECT_EQ(fill.wrongInside, 0) << "of " << fill.inside << " pixels inside";
  EXPECT_GT(fill.outside, 100000);
  EXPECT_EQ(fill.wrongOutside, 0) << "of " << fill.outside << " pixels outside";
  // Its outline: white along every side. The line is one texel of the
  // terrain wide: where it falls between pixels it shows half white, far
  // brighter than the ground.
  int probed = 0;
  int white = 0;
  for (int i = 0; i < 4; ++i)
    white += FoundAlong(kSquare[i], kSquare[(i + 1) % 4], &probed, [&](int x, int y) {
      const uint8_t *p = areaShot.At(x, y), *g = groundShot.At(x, y);
      return p[0] + p[1] + p[2] >= g[0] + g[1] + g[2] + 150;
    });
  EXPECT_GE(white, probed - 2) << "white outline points of " << probed;

  // The open bow-tie: the text says so and its outline is red along its
  // crossing edges.
  EXPECT_EQ(Unquote(lines["bowtie"]).rfind("Area: Can not calculate area\r\nPerimeter: ", 0), 0u)
      << lines["bowtie"];
  const hosttest::tPicture bowtie = hosttest::LoadPicture(dir.file("shot-bowtie.png"));
  ASSERT_EQ(bowtie.width, kW);
  int red = 0;
  probed = 0;
  for (int i : {0, 2})
    red += FoundAlong(kBowTie[i], kBowTie[i + 1], &probed, [&](int x, int y) { return Red(bowtie.At(x, y)); });
  EXPECT_GE(red, probed - 2) << "red outline points of " << probed;

  // A failing run leaves its frames beside the test's output.
  if (HasFailure())
    for (const char* shot : {"ruler", "ground", "area", "bowtie"})
      std::system(("cp " + dir.file(std::string("shot-") + shot + ".png") + " measure-" + shot + ".png").c_str());
}

}  // namespace
}  // namespace measure_host_test

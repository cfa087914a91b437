// Measuring an area through orvandel-host as a page does, on a whole globe
// of flat ground: the camera straight down from 300 km over 170 E and over
// 180 E, the area command (33350) with the same 200-pixel square of clicks
// and a right click to close it. The area text the page hears agrees with
// an independent geodesic library on the engine's sphere for the points the
// page picks at the same pixels, and the two squares, at the same latitude,
// read the same area: the one over the date line is not measured the long
// way round the globe.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>

#include <cmath>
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

namespace measure_date_line_host_test {
namespace {

constexpr int kW = 480, kH = 360;
constexpr double kRadius = 6378137;
const char* const kDatabase = "flat-globe.mpt";
// The clicked square: 200 pixels a side round the middle of the view.
constexpr int kSquare[4][2] = {{140, 280}, {340, 280}, {340, 80}, {140, 80}};

// The whole globe, flat at 0 m.
std::string Database(const std::string& folder) {
  const std::string path = folder + "/" + kDatabase;
  std::string error;
  const bool made = orvtest::BuildOnce(
      "measure-flat-globe", {{kDatabase, path}},
      [](const std::string& dir, std::string* error) {
        mpt::tBuildOptions options;
        options.placement.globe = true;
        options.quality = 100;
        const mpt::CRgbImage image = orvtest::MakeCellImage(1024, 512, 16);
        return mpt::BuildDatabase(image, nullptr, options, dir + "/" + kDatabase, nullptr, error) == 0;
      },
      &error);
  EXPECT_TRUE(made) << error;
  return path;
}

std::string Pixel(const int* p) { return std::to_string(p[0]) + ", " + std::to_string(p[1]); }

// The page: open, wait for a complete view, pick the corners, measure.
std::string AreaPage(const std::string& project) {
  std::string page =
      "var qualities = [], texts = [];\n"
      "function complete() { return qualities.length > 0 && qualities[qualities.length - 1] == 100; }\n"
      "function pick(name, x, y) {\n"
      "  var h = plugin.ScreenToWorld(x, y, 0x8000015f);\n"
      "  host.log(name + ' ' + [h.TypeCode, h.WorldX, h.WorldH, h.WorldY].join(' '));\n"
      "}\n"
      "function clickAt(x, y, button) { host.move(x, y); host.idle(2); host.move(x, y); host.click(x, y, button);"
      " host.idle(2); }\n"
      "plugin.setEventSite({\n"
      "  OnRenderQualityChanged: function (q) { qualities.push(q); },\n"
      "  OnOrvandelMessage: function (t, source) { if (source == 'MessageBarText') texts.push(t); }\n"
      "});\n"
      "plugin.LoadEx('" + project + "', '', '', false);\n"
      "host.runUntil(complete);\nhost.idle(3);\n";
  for (int i = 0; i < 4; ++i) page += "pick('s" + std::to_string(i) + "', " + Pixel(kSquare[i]) + ");\n";
  page += "plugin.Invoke(33350);\nhost.idle(2);\n";
  for (int i = 0; i < 4; ++i) page += "clickAt(" + Pixel(kSquare[i]) + ", 0);\n";
  page +=
      "clickAt(" + Pixel(kSquare[3]) + ", 1);\n"
      "host.log('area ' + texts[texts.length - 1].replace(/\\r\\n/g, ' | '));\n"
      "plugin.Invoke(33350);\nhost.idle(2);\n";
  return page;
}

std::vector<double> Numbers(const std::string& text) {
  std::vector<double> values;
  std::istringstream in(text);
  for (double v; in >> v;) values.push_back(v);
  return values;
}

class MeasureDateLineHost : public hosttest::Host {
 protected:
  struct tSquare {
    double pageM2 = 0;     // the area the page's text gives
    double sphereM2 = 0;   // the picked corners' area on the sphere
    double pageMetres = 0;    // the perimeter the page's text gives
    double sphereMetres = 0;  // the picked corners' perimeter on the sphere
    std::string text;
  };
  // The square measured with the camera 300 km over (lon, 45).
  tSquare Measure(double lon) {
    tSquare out;
    const std::string project = dir.file("flat.ovh");
    std::ofstream(project, std::ios::binary)
        << "[MPT]\nFileName=" << Database(dir.path()) << "\n[START_POSITION]\nX=" << lon
        << "\nY=45\nHeight=300000\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n[FLIGHT_MODEL]\nMax Altitude=100000000\n";
    const std::string page = Page("area.js", AreaPage(project));
    const orvtest::tToolRun run =
        Run("--page " + page + " --size " + std::to_string(kW) + "x" + std::to_string(kH) + " --timeout 240");
    EXPECT_EQ(run.code, 0) << run.err << run.out;
    std::map<std::string, std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
      const std::size_t space = line.find(' ');
      if (space != std::string::npos) lines[line.substr(0, space)] = line.substr(space + 1);
    }
    GeographicLib::PolygonArea square(GeographicLib::Geodesic(kRadius, 0));
    for (int i = 0; i < 4; ++i) {
      const std::vector<double> s = Numbers(lines["s" + std::to_string(i)]);
      EXPECT_EQ(s.size(), 4u) << run.out;
      if (s.size() != 4u) return out;
      EXPECT_NE(s[0], 32) << "corner " << i << " shows the sky";
      square.AddPoint(s[3], s[1]);
    }
    square.Compute(false, true, out.sphereMetres, out.sphereM2);
    out.sphereM2 = std::fabs(out.sphereM2);
    out.text = lines["area"];
    EXPECT_EQ(out.text.rfind("Area: ", 0), 0u) << run.out;
    const std::size_t unit = out.text.find(" sq KM");
    EXPECT_NE(unit, std::string::npos) << out.text;
    out.pageM2 = std::strtod(out.text.c_str() + 6, nullptr) * 1e6;
    const std::size_t perimeter = out.text.find(" | Perimeter: ");
    EXPECT_NE(perimeter, std::string::npos) << out.text;
    if (perimeter != std::string::npos) out.pageMetres = std::strtod(out.text.c_str() + perimeter + 14, nullptr);
    return out;
  }
};

TEST_F(MeasureDateLineHost, TheSameSquareReadsTheSameAreaAt170EAndOver180E) {
  const tSquare west = Measure(170);
  const tSquare over = Measure(180);
  std::printf("170 E: %s (sphere %.0f m2)\n180 E: %s (sphere %.0f m2)\n", west.text.c_str(), west.sphereM2,
              over.text.c_str(), over.sphereM2);
  ASSERT_GT(west.sphereM2, 0);
  ASSERT_GT(over.sphereM2, 0);
  EXPECT_NEAR(west.pageM2 / west.sphereM2, 1, 1e-3) << west.text;
  EXPECT_NEAR(over.pageM2 / over.sphereM2, 1, 1e-3) << over.text;
  // The outline runs some way above the ground, which lengthens it a
  // little.
  EXPECT_NEAR(west.pageMetres / west.sphereMetres, 1, 1e-3) << west.text;
  EXPECT_NEAR(over.pageMetres / over.sphereMetres, 1, 1e-3) << over.text;
  // The same view of the same flat ground at the same latitude: the same
  // area but for the picks' rounding.
  EXPECT_NEAR(over.pageM2 / west.pageM2, 1, 1e-2) << west.text << " against " << over.text;
}

}  // namespace
}  // namespace measure_date_line_host_test

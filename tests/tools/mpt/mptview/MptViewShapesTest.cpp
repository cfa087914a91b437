// Shapes placed on the whole globe through the interface calls (mptscene's
// placement inside mptview's run) over the cell globe, each view compared
// with the same view drawn without the shapes:
//
// - draped polygons across the date line, written from 175 to -175 and from
//   175 to 185, fill the 10 degrees between and nothing around the other
//   side of the globe;
// - draped rings around the north and the south pole fill the cap they
//   enclose and nothing beyond it;
// - 3D polygons 30 km up cover, pixel for pixel within a few per cent, the
//   pixels whose rays meet the sphere 30 km up inside their outline: a
//   2 degree one from 300 km and a 25 degree one from 4,000 km (whose flat
//   triangles would pass 150 km under the ground), and one across the date
//   line;
// - a label stands in front of a dashed line 500 m farther away.
//
// Points are placed on screen with LomixWorld2Screen. A failing view is
// written as PNG beside the test's output.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/api/terrain/LomixFrame.h"
#include "engine/core/math/Constants.h"
#include "tests/support/TempDir.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tests/support/mpt/ViewPicture.h"
#include "tools/mpt/mptscene/MptScene.h"
#include "tools/mpt/mptview/MptView.h"
#include "wximpl/util/LayerInit.h"

namespace mpt_view_shapes_test {
namespace {

constexpr int kW = 320, kH = 240;

using orvtest::tRgb;

tRgb At(const std::vector<uint8_t>& rgb, int x, int y) {
  const size_t i = 3 * (size_t(y) * kW + size_t(x));
  return tRgb{rgb[i], rgb[i + 1], rgb[i + 2]};
}

bool Near(const tRgb& a, const tRgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A point on the screen from longitude, height and latitude; false when it
// is not in front of the camera or off the view.
bool Screen(double lon, double height, double lat, int* x, int* y) {
  _Vec4D in{lon, height, lat, 0}, out{};
  if (LomixWorld2Screen(&in, &out) != 0 || !(out.z > 0)) return false;
  *x = int(std::floor(out.x)), *y = int(std::floor(out.y));
  return *x >= 0 && *y >= 0 && *x < kW && *y < kH;
}

// The view of the cell globe from a camera, with a scene placed (text empty:
// none); then runs while the frame is current, with the frame's pixels.
using tCheck = std::function<void(const std::vector<uint8_t>& rgb)>;
void DrawScene(const _MPTVIEWPOINT& camera, const std::string& scene, const tCheck& then, const std::string& tag,
               int imagineDepth = 0) {
  mptview::tOptions o = orvtest::ViewOptions(viewdbs::Folder() + "/" + viewdbs::kGlobeName, kW, kH);
  o.imagineDepth = imagineDepth;
  o.hasCamera = true;
  o.camera = camera;
  std::string error;
  mptview::tView view;
  orvtest::TempDir dir;
  std::vector<mptscene::tSceneObject> objects;
  std::vector<mptscene::tPlacedObject> placed;
  std::string path;
  if (!scene.empty()) {
    path = dir.file("shapes.scene");
    ASSERT_TRUE(orvtest::WriteFile(path, scene));
    mptscene::tSceneError sceneError;
    ASSERT_TRUE(mptscene::ReadSceneFile(path, &objects, &sceneError)) << sceneError.message;
  }
  auto check = [&](CGraphicsManager*, CLomixObjectsManager*, const mptview::tView& drawn) {
    then(drawn.rgb);
    if (testing::Test::HasFailure()) orvtest::SaveViewPictureIfTestFailed(drawn, tag);
  };
  const int rc = scene.empty() ? mptview::DrawView(o, &view, &error, check)
                               : mptview::DrawView(o, &view, &error, check,
                                                   mptscene::SceneObjects(objects, path, &placed));
  ASSERT_EQ(rc, 0) << error;
}

// The pixels of a view drawn without shapes.
std::vector<uint8_t> Bare(const _MPTVIEWPOINT& camera, int imagineDepth = 0) {
  std::vector<uint8_t> bare;
  DrawScene(camera, "", [&](const std::vector<uint8_t>& rgb) { bare = rgb; }, "bare", imagineDepth);
  return bare;
}

// A pixel shows the shape's colour where the bare view does not.
bool Shows(const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& bare, int x, int y, const tRgb& colour) {
  return Near(At(rgb, x, y), colour, 24) && !Near(At(bare, x, y), colour, 24);
}

std::string Colour(const tRgb& c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// "LON,HEIGHT,LAT" for each corner.
std::string Points(const std::vector<std::array<double, 3>>& corners) {
  std::string s;
  for (const auto& c : corners) {
    char text[96];
    std::snprintf(text, sizeof text, " %.6f,%.1f,%.6f", c[0], c[1], c[2]);
    s += text;
  }
  return s;
}

const tRgb kFill{0xff, 0x00, 0xff};

// Draped polygons across the date line, each as its points say: the fill
// shows at places inside (at and beside the date line) and not at places
// 5 degrees outside, east, west, north and south, nor anywhere around the
// other side of the globe.
TEST(MptViewShapes, DrapedPolygonsAcrossTheDateLineFillTheShortWay) {
  struct tCase {
    const char* what;
    double west, east;  // as written
    double south, north;
  };
  const tCase cases[] = {{"written 175 to -175", 175, -175, -5, 5}, {"written 175 to 185", 175, 185, 10, 16}};
  std::string scene;
  for (const tCase& c : cases)
    scene += "polygon fill=" + Colour(kFill) + " line=" + Colour(kFill) + " drape=1" +
             Points({{c.west, 0, c.south}, {c.east, 0, c.south}, {c.east, 0, c.north}, {c.west, 0, c.north}}) + "\n";
  for (const double lon : {180.0, 0.0}) {
    SCOPED_TRACE("camera over " + std::to_string(int(lon)));
    const _MPTVIEWPOINT camera{lon, 5e6, 5, -90, 0, 0};
    const std::vector<uint8_t> bare = Bare(camera);
    DrawScene(camera, scene, [&](const std::vector<uint8_t>& rgb) {
      int shown = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) shown += Shows(rgb, bare, x, y, kFill);
      if (lon == 0) {
        EXPECT_EQ(shown, 0) << "fill on the other side of the globe";
        return;
      }
      for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        const double middle = (c.south + c.north) / 2;
        for (const double inside : {176.0, 179.5, 180.5, 184.0}) {
          int x = 0, y = 0;
          ASSERT_TRUE(Screen(inside > 180 ? inside - 360 : inside, 0, middle, &x, &y));
          EXPECT_TRUE(Shows(rgb, bare, x, y, kFill)) << "inside at " << inside;
        }
        const double outside[][2] = {{170, middle}, {-170, middle}, {180, c.north + 3}, {180, c.south - 3}};
        for (const auto& o : outside) {
          int x = 0, y = 0;
          ASSERT_TRUE(Screen(o[0], 0, o[1], &x, &y));
          EXPECT_FALSE(Shows(rgb, bare, x, y, kFill)) << "outside at " << o[0] << ", " << o[1];
        }
      }
      // About the two 10 degree polygons' area and no more (fill on the
      // other side would run out of the view).
      EXPECT_LT(shown, kW * kH / 4);
    }, "dateline");
  }
}

// Draped rings around a pole: the pole itself and places between the ring
// and the pole are filled, places beyond the ring are not.
TEST(MptViewShapes, DrapedRingsAroundAPoleFillTheirCap) {
  struct tCase {
    const char* what;
    double ring;                  // latitude of the ring
    std::vector<double> inside;   // latitudes filled
    std::vector<double> outside;  // latitudes not filled
  };
  const tCase cases[] = {{"north", 75, {90, 85, 78}, {72, 65}}, {"south", -70, {-90, -80, -73}, {-67, -60}}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string scene = "polygon fill=" + Colour(kFill) + " line=" + Colour(kFill) + " drape=1";
    for (const double lon : {0, 60, 120, 180, -120, -60}) scene += Points({{lon, 0, c.ring}});
    const _MPTVIEWPOINT camera{0, 8e6, c.ring > 0 ? 90.0 : -90.0, -90, 0, 0};
    const std::vector<uint8_t> bare = Bare(camera);
    DrawScene(camera, scene + "\n", [&](const std::vector<uint8_t>& rgb) {
      for (const double lon : {-150.0, -90.0, -30.0, 30.0, 90.0, 150.0}) {
        for (const double lat : c.inside) {
          int x = 0, y = 0;
          ASSERT_TRUE(Screen(lon, 0, lat, &x, &y));
          EXPECT_TRUE(Shows(rgb, bare, x, y, kFill)) << "inside at " << lon << ", " << lat;
        }
        for (const double lat : c.outside) {
          int x = 0, y = 0;
          ASSERT_TRUE(Screen(lon, 0, lat, &x, &y));
          EXPECT_FALSE(Shows(rgb, bare, x, y, kFill)) << "outside at " << lon << ", " << lat;
        }
      }
    }, std::string("pole-") + c.what);
  }
}

// The pixels whose rays from the camera meet the sphere at the given height
// inside a convex outline whose edges are great circles between its corners
// (longitude, latitude), as the polygon drawn along the globe covers them.
int CoveredPixels(const _MPTVIEWPOINT& c, double height, const std::vector<std::array<double, 2>>& corners) {
  auto unit = [](double lon, double lat, double v[3]) {
    const double a = lon * kPi / 180, b = lat * kPi / 180;
    v[0] = std::cos(b) * std::cos(a), v[1] = std::cos(b) * std::sin(a), v[2] = std::sin(b);
  };
  const size_t n = corners.size();
  std::vector<std::array<double, 3>> normals(n);
  for (size_t i = 0; i < n; ++i) {
    double a[3], b[3];
    unit(corners[i][0], corners[i][1], a);
    unit(corners[(i + 1) % n][0], corners[(i + 1) % n][1], b);
    normals[i] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  }
  const double r = kEarthRadius + height;
  int covered = 0;
  for (int py = 0; py < kH; ++py)
    for (int px = 0; px < kW; ++px) {
      double p[3];
      if (!orvtest::OverheadRayHit(c, kW, kH, px, py, r, p)) continue;
      int sign = 0;
      bool in = true;
      for (const auto& m : normals) {
        const double s = m[0] * p[0] + m[1] * p[1] + m[2] * p[2];
        const int side = s > 0 ? 1 : -1;
        if (sign == 0) sign = side;
        in = in && side == sign;
      }
      covered += in;
    }
  return covered;
}

// 3D polygons 30 km up, seen straight down: the pixels showing the fill
// match the pixels whose rays meet the sphere 30 km up inside the outline.
// Flat triangles between the far corners of the large ones pass under the
// ground, which then shows through their middle.
TEST(MptViewShapes, LargePolygonsInThreeDimensionsFollowTheGlobe) {
  constexpr double kHeight = 30000;
  struct tCase {
    const char* what;
    _MPTVIEWPOINT camera;
    double west, east, south, north;  // as written
  };
  const tCase cases[] = {{"2 degrees from 300 km", {10, 300000 + kHeight, 45, -90, 0, 0}, 9, 11, 44.5, 45.5},
                         {"25 degrees from 4,000 km", {10, 4e6 + kHeight, 45, -90, 0, 0}, -2.5, 22.5, 39, 51},
                         {"16 degrees across the date line from 4,000 km", {180, 4e6 + kHeight, 15, -90, 0, 0},
                          172, -172, 10, 20}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string scene = "polygon fill=" + Colour(kFill) + " line=" + Colour(kFill) + " drape=0" +
                              Points({{c.west, kHeight, c.south},
                                      {c.east, kHeight, c.south},
                                      {c.east, kHeight, c.north},
                                      {c.west, kHeight, c.north}}) +
                              "\n";
    const int expected =
        CoveredPixels(c.camera, kHeight, {{c.west, c.south}, {c.east, c.south}, {c.east, c.north}, {c.west, c.north}});
    ASSERT_GT(expected, 2000) << "the polygon is too small to measure";
    const std::vector<uint8_t> bare = Bare(c.camera);
    DrawScene(c.camera, scene, [&](const std::vector<uint8_t>& rgb) {
      int shown = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) shown += Shows(rgb, bare, x, y, kFill);
      // The outline's pixels and the edges' rounding: a few per cent.
      EXPECT_NEAR(shown, expected, 0.04 * expected);
    }, "polygon3d");
  }
}

// A label 9.5 km up straight below the camera and a dashed red line 9 km up
// passing under it, 500 m farther away: no pixel of the label takes the
// line's colour (where the label's picture is not wholly opaque, the line
// shows faintly through it: it lies behind), and the line shows on both
// sides of the label.
TEST(MptViewShapes, ALabelStandsInFrontOfAFartherLine) {
  const _MPTVIEWPOINT camera{10, 250000, 45, -90, 0, 0};
  const tRgb kLine{0xff, 0x20, 0x20};
  const std::string label =
      "label at=10,9500,45 text=\"Nearer\\nLabel\" colour=#ffffff background=#203050ff align=1,2 scale=300\n";
  const std::string line = "polyline line=#ff2020 pattern=0xff00ff00 9,9000,45.03 11,9000,45.03\n";
  ASSERT_EQ(WxImplInitialize(), 1) << "the toolkit draws the label's text";
  std::vector<uint8_t> alone, bare;
  DrawScene(camera, label, [&](const std::vector<uint8_t>& rgb) { alone = rgb; }, "label");
  DrawScene(camera, "", [&](const std::vector<uint8_t>& rgb) { bare = rgb; }, "bare");
  DrawScene(camera, label + line, [&](const std::vector<uint8_t>& rgb) {
    int labelPixels = 0, changed = 0, top = kH, bottom = -1, left = kW, right = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (Near(At(alone, x, y), At(bare, x, y), 6)) continue;  // not the label's
        ++labelPixels;
        top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
        changed += Near(At(rgb, x, y), kLine, 60);
      }
    ASSERT_GT(labelPixels, 100) << "the label is not drawn";
    EXPECT_EQ(changed, 0) << "label pixels the line drew over";
    // The line crosses the label's rows on both sides of it.
    int row = -1;
    for (int y = top; y <= bottom && row < 0; ++y)
      for (int x = 0; x < left - 2; ++x)
        if (Near(At(rgb, x, y), kLine, 60)) row = y;
    ASSERT_GE(row, 0) << "the line does not pass the label";
    int beyond = 0;
    for (int x = right + 2; x < kW; ++x) beyond += Near(At(rgb, x, row), kLine, 60);
    EXPECT_GT(beyond, 0) << "the line does not go on beyond the label";
  }, "label-line");
  WxImplUninitialize();
}

// A draped polygon's edge seen from closer than the source's detail (a
// source pixel is some 20 km there, 40 screen pixels from 250 km): with
// levels made below the finest one the polygon is painted into each at its
// own resolution, and its edge is a few pixels wide, where the polygon's
// outline says, overhead from 250 km and looking north from 60 km. Pixels
// that show neither the fill nor the bare ground are the edge.
TEST(MptViewShapes, DrapedEdgesStaySharpBelowTheSourcesDetail) {
  constexpr int kDepth = 6;
  constexpr double kWest = 9.9, kLat = 49.85;
  const std::string scene = "polygon fill=" + Colour(kFill) + " line=" + Colour(kFill) + " drape=1" +
                            Points({{kWest, 0, 49.5}, {11.5, 0, 49.5}, {11.5, 0, 50.3}, {kWest, 0, 50.3}}) + "\n";
  struct tCase {
    const char* what;
    _MPTVIEWPOINT camera;
  };
  const tCase cases[] = {{"overhead from 250 km", {10.2, 250000, kLat, -90, 0, 0}},
                         {"north from 60 km", {10.2, 60000, 49.3, -30, 0, 0}}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bare = Bare(c.camera, kDepth);
    DrawScene(c.camera, scene, [&](const std::vector<uint8_t>& rgb) {
      // The edge's screen line through two of its points.
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      ASSERT_TRUE(Screen(kWest, 0, kLat - 0.1, &x0, &y0));
      ASSERT_TRUE(Screen(kWest, 0, kLat + 0.1, &x1, &y1));
      ASSERT_NE(y0, y1);
      const int edgeY = (y0 + y1) / 2;
      for (int y = edgeY - 3; y <= edgeY + 3; ++y) {
        const int edgeX = int(std::lround(x0 + double(x1 - x0) * (y - y0) / (y1 - y0)));
        ASSERT_TRUE(edgeX > 30 && edgeX < kW - 30) << edgeX;
        int blended = 0, firstFill = -1;
        for (int x = edgeX - 30; x <= edgeX + 30; ++x) {
          const bool fill = Near(At(rgb, x, y), kFill, 24);
          if (fill && firstFill < 0) firstFill = x;
          blended += !fill && !Near(At(rgb, x, y), At(bare, x, y), 24);
        }
        EXPECT_LE(blended, 3) << "row " << y;
        EXPECT_NEAR(firstFill, edgeX, 2) << "row " << y;
      }
    }, "edge", kDepth);
  }
}

}  // namespace
}  // namespace mpt_view_shapes_test

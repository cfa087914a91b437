// A scene placed on the cell globe through the interface calls (mptscene's
// placement inside mptview's run): a painted lake, a tower, the xwrite test
// cube, a label and a terrain hole, drawn straight down from 1,000 km and checked
// where each must show. Where to look comes from LomixWorld2Screen, and every
// position it gives is first compared with our own projection of the same
// point from the camera (a sphere, east-north-up axes at the camera, a focal
// length of the view's larger side), within a pixel. The same view without
// the scene gives the terrain's own colours. The frame is written to
// MptViewScene.png in the test's folder.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/api/labels/LomixLabels.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/core/math/Constants.h"
#include "tests/support/TempDir.h"
#include "tools/mpt/mptscene/MptScene.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tools/mpt/cli/ImageIO.h"
#include "tools/mpt/mptview/MptView.h"
#include "wximpl/util/LayerInit.h"

namespace mpt_view_scene_test {
namespace {

constexpr int kWidth = 320, kHeight = 240;
// Straight down on the middle of a cell of the cell globe, 1,000 km up.
constexpr double kLon = 5.625, kLat = 39.375, kCameraHeight = 1000000;

struct tRgb {
  int r = 0, g = 0, b = 0;
};

// A point of the scene: kilometres east and north of the camera's nadir.
struct tKm {
  double east, north, height;
};

// Longitude, height, latitude of a point given in kilometres from the nadir
// (the scene is small: degrees per kilometre at the camera's latitude).
void Geo(const tKm& p, double out[3]) {
  const double kmPerDegree = kEarthRadius * kPi / 180 / 1000;
  out[0] = kLon + p.east / (kmPerDegree * std::cos(kLat * kPi / 180));
  out[1] = p.height;
  out[2] = kLat + p.north / kmPerDegree;
}

// Our own projection of (longitude, height, latitude) from the camera
// straight above (kLon, kLat): both points on the sphere, the difference in
// the camera's east, north and up axes, east to the right and north up the
// picture, a focal length of the larger side in pixels.
void OwnProjection(const double geo[3], double* x, double* y, double* depthOut) {
  auto centred = [](double lon, double lat, double h, double v[3]) {
    const double r = kEarthRadius + h, a = lon * kPi / 180, b = lat * kPi / 180;
    v[0] = r * std::cos(b) * std::cos(a), v[1] = r * std::cos(b) * std::sin(a), v[2] = r * std::sin(b);
  };
  double p[3], c[3];
  centred(geo[0], geo[2], geo[1], p);
  centred(kLon, kLat, kCameraHeight, c);
  const double a = kLon * kPi / 180, b = kLat * kPi / 180;
  const double east[3] = {-std::sin(a), std::cos(a), 0};
  const double north[3] = {-std::sin(b) * std::cos(a), -std::sin(b) * std::sin(a), std::cos(b)};
  const double up[3] = {std::cos(b) * std::cos(a), std::cos(b) * std::sin(a), std::sin(b)};
  double e = 0, n = 0, depth = 0;
  for (int k = 0; k < 3; ++k) {
    const double d = p[k] - c[k];
    e += d * east[k], n += d * north[k], depth -= d * up[k];
  }
  const double focal = std::max(kWidth, kHeight);
  *x = kWidth / 2.0 + focal * e / depth;
  *y = kHeight / 2.0 - focal * n / depth;
  *depthOut = depth;
}

// The engine's projection of the point, checked against ours.
struct tPixel {
  double x = 0, y = 0;
  double pixelsPerMetre = 0;  // of a picture facing the camera there (our own projection's)
};
tPixel Project(const tKm& point) {
  double geo[3];
  Geo(point, geo);
  _Vec4D in{geo[0], geo[1], geo[2], 0}, out{};
  EXPECT_EQ(LomixWorld2Screen(&in, &out), 0);
  double x = 0, y = 0, depth = 0;
  OwnProjection(geo, &x, &y, &depth);
  EXPECT_NEAR(out.x, x, 1.0) << "x of " << point.east << "," << point.north << " km";
  EXPECT_NEAR(out.y, y, 1.0) << "y of " << point.east << "," << point.north << " km";
  EXPECT_GT(out.z, 0);
  return tPixel{out.x, out.y, std::max(kWidth, kHeight) / depth};
}

// The projected box around points.
struct tBox {
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  void Add(const tPixel& p) {
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
};

class CFrame {
 public:
  CFrame() = default;
  CFrame(int w, std::vector<uint8_t> rgb) : m_width(w), m_rgb(std::move(rgb)) {}
  tRgb At(int x, int y) const {
    const size_t i = 3 * (size_t(y) * size_t(m_width) + size_t(x));
    return tRgb{m_rgb[i], m_rgb[i + 1], m_rgb[i + 2]};
  }
  tRgb At(const tPixel& p) const { return At(int(p.x), int(p.y)); }

 private:
  int m_width = 0;
  std::vector<uint8_t> m_rgb;
};

bool Near(const tRgb& a, const tRgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Text(const tRgb& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The scene, in kilometres from the nadir; "LON,HEIGHT,LAT" tokens made by
// Geo.
std::string Token(const tKm& p) {
  double g[3];
  Geo(p, g);
  char text[96];
  std::snprintf(text, sizeof text, "%.6f,%.1f,%.6f", g[0], g[1], g[2]);
  return text;
}

// A point at a column and row of the globe database's pixels (column 0 at
// 180 degrees west, row 0 at 90 north), in kilometres from the nadir.
tKm AtDatabasePixel(double column, double row) {
  const double degrees = 360.0 / viewdbs::kGlobeWidth;
  const double kmPerDegree = kEarthRadius * kPi / 180 / 1000;
  return tKm{(column * degrees - 180 - kLon) * kmPerDegree * std::cos(kLat * kPi / 180),
             (90 - row * degrees - kLat) * kmPerDegree, 0};
}

// The lake: about 165 x 135 km, west of the nadir. Its edges lie a twentieth
// of a database pixel inside the pixels' boundaries, so its fill and shore
// cover whole pixels of the finest level (about 5 x 6 screen pixels each
// here). The picture blends those pixels with their neighbours up to the
// neighbours' centres, half a database pixel beyond the outline.
constexpr double kLakeWest = 1036.05, kLakeEast = 1046.95, kLakeNorth = 279.05, kLakeSouth = 285.95;
constexpr double kLakeMiddleColumn = (kLakeWest + kLakeEast) / 2, kLakeMiddleRow = (kLakeNorth + kLakeSouth) / 2;
const tKm kLake[4] = {AtDatabasePixel(kLakeWest, kLakeSouth), AtDatabasePixel(kLakeEast, kLakeSouth),
                      AtDatabasePixel(kLakeEast, kLakeNorth), AtDatabasePixel(kLakeWest, kLakeNorth)};
const tKm kLakeCentre = AtDatabasePixel(kLakeMiddleColumn, kLakeMiddleRow);
// Beside the middle of each side (west, east, north, south): the centre of
// the database pixel next to the lake's own, where the terrain's colour is
// unblended.
const tKm kBesideLake[4] = {AtDatabasePixel(1035.5, kLakeMiddleRow), AtDatabasePixel(1047.5, kLakeMiddleRow),
                            AtDatabasePixel(kLakeMiddleColumn, 278.5), AtDatabasePixel(kLakeMiddleColumn, 286.5)};
// The tower's base, 80 km square, 30 km high.
const tKm kTower[4] = {{120, 80, 0}, {200, 80, 0}, {200, 160, 0}, {120, 160, 0}};
constexpr double kTowerHeight = 30000;
// The cube: 50 km on a side, its corner at the placement.
const tKm kCube{150, -200, 0};
constexpr double kCubeSide = 50000;
// The label, 20 km up, south of the nadir: a scale of 3,000 shows it at
// about its picture's own size from 1,000 km.
const tKm kLabel{0, -80, 20000};
constexpr double kLabelScale = 3000;
// The hole: 100 x 60 km south-west of the nadir.
const tKm kHole[4] = {{-250, -240, 0}, {-150, -240, 0}, {-150, -180, 0}, {-250, -180, 0}};

std::string SceneText() {
  std::string s = "polygon fill=#3070ffff line=#ffffff drape=1";
  for (const tKm& p : kLake) s += " " + Token(p);
  s += "\nbuilding height=30000 fill=#d0b090";
  for (const tKm& p : kTower) s += " " + Token(p);
  s += "\nmodel file=cube.x at=" + Token(kCube) + " scale=50000";
  s += "\nhole";
  for (const tKm& p : kHole) s += " " + Token(p);
  s += "\nlabel at=" + Token(kLabel) + " text=\"Scene\" colour=#ffffff background=#203050ff align=1,2 scale=" +
       std::to_string(int(kLabelScale)) + "\n";
  return s;
}

// The scene file written into the folder and read back.
void ReadScene(const orvtest::TempDir& dir, const std::string& text, std::string* path,
               std::vector<mptscene::tSceneObject>* objects) {
  *path = dir.file("objects.scene");
  ASSERT_TRUE(orvtest::WriteFile(*path, text));
  mptscene::tSceneError sceneError;
  ASSERT_TRUE(mptscene::ReadSceneFile(*path, objects, &sceneError)) << sceneError.message;
}

// The view of the cell globe straight down from the camera.
mptview::tOptions OverheadView() {
  mptview::tOptions o;
  o.name = viewdbs::Folder() + "/" + viewdbs::kGlobeName;
  o.hasCamera = true;
  o.camera = _MPTVIEWPOINT{kLon, kCameraHeight, kLat, -90, 0, 0};
  o.width = kWidth, o.height = kHeight;
  return o;
}

// The frame written as a PNG in the test's folder, to be looked at.
void SaveFrame(const char* name, const mptview::tView& drawn) {
  mpt::CRgbImage picture;
  picture.width = kWidth, picture.height = kHeight, picture.rgb = drawn.rgb;
  std::string writeError;
  EXPECT_TRUE(mpt::SavePngRgb(name, picture, &writeError)) << writeError;
}

TEST(MptViewScene, EveryObjectShowsWhereItsProjectionFalls) {
  orvtest::TempDir dir;
  ASSERT_EQ(std::system(("echo cube | " XWRITE " " + dir.file("cube.x") + " - >/dev/null").c_str()), 0);
  std::string scenePath;
  std::vector<mptscene::tSceneObject> objects;
  ReadScene(dir, SceneText(), &scenePath, &objects);
  if (HasFatalFailure()) return;

  const mptview::tOptions o = OverheadView();
  std::string error;
  mptview::tView bare;
  ASSERT_EQ(mptview::DrawView(o, &bare, &error), 0) << error;
  const CFrame terrain(kWidth, bare.rgb);

  std::vector<mptscene::tPlacedObject> placed;
  mptview::tView view;
  tRgb clear;
  auto check = [&](CGraphicsManager*, CLomixObjectsManager*, const mptview::tView& drawn) {
    const CFrame frame(kWidth, drawn.rgb);
    SaveFrame("MptViewScene.png", drawn);
    float c[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, c);
    clear = tRgb{int(std::lround(c[0] * 255)), int(std::lround(c[1] * 255)), int(std::lround(c[2] * 255))};

    // The lake's fill at its centre; the terrain's own colour beside the
    // middle of each side, 3 pixels beyond the centre of the database pixel
    // next to the lake's.
    {
      SCOPED_TRACE("the lake");
      const tPixel centre = Project(kLakeCentre);
      EXPECT_TRUE(Near(frame.At(centre), tRgb{0x30, 0x70, 0xff}, 4)) << Text(frame.At(centre));
      const tPixel west = Project(kBesideLake[0]), east = Project(kBesideLake[1]);
      const tPixel north = Project(kBesideLake[2]), south = Project(kBesideLake[3]);
      for (const tPixel& p : {tPixel{west.x - 3, west.y}, tPixel{east.x + 3, east.y}, tPixel{north.x, north.y - 3},
                              tPixel{south.x, south.y + 3}})
        EXPECT_TRUE(Near(frame.At(p), terrain.At(p), 4))
            << "at " << p.x << "," << p.y << ": " << Text(frame.At(p)) << " for " << Text(terrain.At(p));
    }
    // The tower's roof colour at the roof's centre.
    {
      SCOPED_TRACE("the tower's roof");
      const tPixel roof = Project({160, 120, kTowerHeight});
      EXPECT_TRUE(Near(frame.At(roof), tRgb{0xd0, 0xb0, 0x90}, 8)) << Text(frame.At(roof));
    }
    // The cube: pixels of it inside the box of its eight projected corners,
    // and none in a band of 6 pixels around that box.
    {
      SCOPED_TRACE("the cube");
      tBox box;
      for (int k = 0; k < 8; ++k)
        box.Add(Project({kCube.east + (k & 1 ? kCubeSide / 1000 : 0), kCube.north + (k & 2 ? kCubeSide / 1000 : 0),
                         k & 4 ? kCubeSide : 0}));
      int inside = 0, outside = 0;
      for (int y = int(box.top) - 8; y <= int(box.bottom) + 8; ++y)
        for (int x = int(box.left) - 8; x <= int(box.right) + 8; ++x) {
          if (Near(frame.At(x, y), terrain.At(x, y), 6)) continue;
          const bool in = x + 1 >= box.left && x <= box.right + 1 && y + 1 >= box.top && y <= box.bottom + 1;
          ++(in ? inside : outside);
        }
      EXPECT_GT(inside, 20);
      EXPECT_EQ(outside, 0);
    }
    // The hole shows the clear colour.
    {
      SCOPED_TRACE("the hole");
      const tPixel centre = Project({-200, -210, 0});
      EXPECT_TRUE(Near(frame.At(centre), clear, 4)) << Text(frame.At(centre)) << " for " << Text(clear);
    }
    // The label: its text inside the box of its picture's size at the
    // anchor's distance, hung above the anchor and centred on it (align=1,2),
    // and nothing of it outside that box.
    {
      SCOPED_TRACE("the label");
      void* label = nullptr;
      for (const mptscene::tPlacedObject& p : placed)
        if (p.kind == mptscene::eSceneKind::kLabel) label = p.handle;
      ASSERT_NE(label, nullptr);
      double w = 0, h = 0;
      ASSERT_EQ(LomixLabelGetSize(label, &w, &h), 0);
      const tPixel at = Project(kLabel);
      tBox box;
      box.Add(tPixel{at.x - w * at.pixelsPerMetre / 2, at.y - h * at.pixelsPerMetre});
      box.Add(tPixel{at.x + w * at.pixelsPerMetre / 2, at.y});
      ASSERT_GT(box.right - box.left, 10) << "the label is too small to check";
      int text = 0, outside = 0;
      for (int y = std::max(0, int(box.top) - 10); y <= std::min(kHeight - 1, int(box.bottom) + 10); ++y)
        for (int x = std::max(0, int(box.left) - 10); x <= std::min(kWidth - 1, int(box.right) + 10); ++x) {
          const bool in = x + 1 >= box.left && x <= box.right + 1 && y + 1 >= box.top && y <= box.bottom + 1;
          // White text on a dark blue ground: a text pixel is bright in all
          // three channels, whatever the glyph's anti-aliasing.
          const tRgb c = frame.At(x, y);
          if (in && std::min({c.r, c.g, c.b}) >= 160) ++text;
          if (!in && !Near(frame.At(x, y), terrain.At(x, y), 6)) ++outside;
        }
      EXPECT_GT(text, 10);
      EXPECT_EQ(outside, 0);
    }
  };
  ASSERT_EQ(WxImplInitialize(), 1) << "the toolkit draws the label's text";
  const int rc = mptview::DrawView(o, &view, &error, check, mptscene::SceneObjects(objects, scenePath, &placed));
  WxImplUninitialize();
  ASSERT_EQ(rc, 0) << error;
}

// Lines given a width on the globe: the scene's width is metres, as the
// interface call takes it. A red polyline 20 km up and a draped lake with a
// white shore, both 20 km wide, seen from 1,000 km: the polyline is a band
// across its projected midpoint as wide as 20 km there (within 2 pixels), and
// the shore a band no wider than that plus the blur of the painted terrain's
// texels, with the lake's own fill inside it.
TEST(MptViewScene, WideLinesKeepTheirWidthOnTheGlobe) {
  constexpr double kLineWidth = 20000;
  const tKm road[2] = {{-200, -100, 20000}, {200, -60, 20000}};
  std::string text = "polyline line=#ff2020 width=20000";
  for (const tKm& p : road) text += " " + Token(p);
  text += "\npolygon fill=#3070ffff line=#ffffff drape=1 width=20000";
  for (const tKm& p : kLake) text += " " + Token(p);
  orvtest::TempDir dir;
  std::string scenePath;
  std::vector<mptscene::tSceneObject> objects;
  ReadScene(dir, text + "\n", &scenePath, &objects);
  if (HasFatalFailure()) return;

  const mptview::tOptions o = OverheadView();
  std::string error;
  std::vector<mptscene::tPlacedObject> placed;
  mptview::tView view;
  auto check = [&](CGraphicsManager*, CLomixObjectsManager*, const mptview::tView& drawn) {
    const CFrame frame(kWidth, drawn.rgb);
    SaveFrame("MptViewWideLines.png", drawn);
    // The longest run of pixels of a colour along a column (dy = 1) or a
    // row (dx = 1) through the point, 20 pixels either side.
    auto run = [&](const tPixel& at, int dx, int dy, const tRgb& colour, int tolerance) {
      int longest = 0, current = 0;
      for (int k = -20; k <= 20; ++k) {
        const int x = int(at.x) + k * dx, y = int(at.y) + k * dy;
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
        current = Near(frame.At(x, y), colour, tolerance) ? current + 1 : 0;
        longest = std::max(longest, current);
      }
      return longest;
    };
    {
      SCOPED_TRACE("the polyline");
      const tPixel mid = Project({0, -80, 20000});
      // The road climbs 40 km over 400: across a column it is 1 / cos wider.
      const double expected = kLineWidth * mid.pixelsPerMetre * std::hypot(400.0, 40.0) / 400;
      ASSERT_GT(expected, 4) << "the band is too narrow to measure";
      EXPECT_NEAR(run(mid, 0, 1, tRgb{0xff, 0x20, 0x20}, 40), expected, 2.0);
    }
    {
      SCOPED_TRACE("the lake's shore");
      const tPixel west = Project(AtDatabasePixel(kLakeWest, kLakeMiddleRow)), centre = Project(kLakeCentre);
      const double expected = kLineWidth * west.pixelsPerMetre;
      const int shore = run(west, 1, 0, tRgb{0xff, 0xff, 0xff}, 40);
      EXPECT_GE(shore, 1);
      EXPECT_LE(shore, expected + 3);
      EXPECT_TRUE(Near(frame.At(centre), tRgb{0x30, 0x70, 0xff}, 4)) << Text(frame.At(centre));
    }
  };
  const int rc = mptview::DrawView(o, &view, &error, check, mptscene::SceneObjects(objects, scenePath, &placed));
  ASSERT_EQ(rc, 0) << error;
}

}  // namespace
}  // namespace mpt_view_scene_test

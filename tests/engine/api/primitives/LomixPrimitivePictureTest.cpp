// The primitive family drawn through the real OpenGL path, with interface
// calls only, over a flat database of one uniform 565-exact grey seen
// straight down: a red polygon drawn in 3D, then painted into the terrain,
// then hidden; and a painted polygon moved ten times inside one batch, whose
// picture must equal that of the same moves made one by one, with no red
// left where it started. Expected places come from the nadir camera's
// projection (a pixel is width / height metres across). A terrain hole added
// over terrain already drawn shows, inside its outline projected with the
// frame's own matrices, what the view shows beyond the map's edge: the sky's
// ground disc in the fog colour given through the interface (white while it
// is not set), or the clear grey of space when the sky is forbidden; a height
// gradient, filled and painted into a database of the same grey on a ramp,
// shows its table's bands where its ground points project.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/primitives/LomixPrimitiveCreate.h"
#include "engine/api/primitives/LomixPrimitiveSetters.h"
#include "engine/api/primitives/LomixPrimitiveSpecial.h"
#include "engine/api/terrain/LomixParams.h"
#include "engine/objects/terrainmod/Pesadu.h"
#include "engine/objects/terrainmod/TerrainGrad.h"
#include "tests/support/BuildOnce.h"
#include "tests/support/TempDir.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/lomix/ScreenProjection.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

namespace lomix_primitive_picture_test {
namespace {

constexpr int kSide = 512;                     // metres (and image pixels) of the map's side
constexpr uint8_t kGrey[3] = {132, 130, 132};  // exact in 5-6-5
constexpr int kW = 200, kH = 150;
constexpr double kAbove = 200;                 // the camera's height over the flat ground
constexpr double kScale = kW / kAbove;         // screen pixels per metre on the ground

constexpr int kRampHigh = 100;  // metres at the east edge of the ramp database (0 at the west)

// A grey map, flat or rising eastward from 0 m to the given height.
bool BuildGrey(const std::string& path, int rampHigh, std::string* error) {
  mpt::CRgbImage image;
  image.width = image.height = kSide;
  image.rgb.resize(size_t(kSide) * kSide * 3);
  for (size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = kGrey[i % 3];
  const mpt::CHeightGrid heights = orvtest::MakeRampHeights(kSide, kSide, 0, rampHigh);
  mpt::tBuildOptions options;
  options.placement.widthM = options.placement.heightM = kSide;
  options.placement.levels = 3;
  options.quality = 100;
  mpt::tBuildReport report;
  return mpt::BuildDatabase(image, &heights, options, path, &report, error) == 0;
}

// The databases' folder.
const std::string& Dbs() {
  static const orvtest::TempDir folder;
  static const std::string made = [] {
    const auto make = [](const std::string& dir, std::string* error) {
      return BuildGrey(dir + "/grey.mpt", 0, error) && BuildGrey(dir + "/ramp.mpt", kRampHigh, error);
    };
    std::string error;
    if (!orvtest::BuildOnce("api-primitives-grey-and-ramp",
                            {{"grey.mpt", folder.file("grey.mpt")}, {"ramp.mpt", folder.file("ramp.mpt")}}, make, &error))
      ADD_FAILURE() << error;
    return folder.path();
  }();
  return made;
}

// Straight down over map pixel (u, w) of the database.
_MPTVIEWPOINT Nadir(double u, double w, double above = kAbove) { return _MPTVIEWPOINT{u, above, -w, -90, 0, 0}; }

// A square of map pixels [u0, u0 + side) by [w0, w0 + side).
struct tSquare {
  double u0, w0, side;
};

// Its corners in world coordinates (through the open database's mapping) at
// a height.
std::vector<double> Corners(const tSquare& q, double height) {
  double xo = 0, xs = 1, zo = 0, zs = 1, hs = 1, ho = 0;
  int shift = 0;
  MPTGetExtraDataParams(&xo, &xs, &zo, &zs, &hs, &ho, &shift);
  const double c[4][2] = {{q.u0, q.w0}, {q.u0 + q.side, q.w0}, {q.u0 + q.side, q.w0 + q.side}, {q.u0, q.w0 + q.side}};
  std::vector<double> v;
  for (const auto& p : c) v.insert(v.end(), {(p[0] - xo) / xs, height, (p[1] - zo) / zs});
  return v;
}

class PrimitivePicture : public testing::Test {
 protected:
  void SetUp() override { Open("grey.mpt", kSide / 2.0, kSide / 2.0); }
  // The session on a database with the camera in place and the first
  // frames drawn.
  void Open(const char* db, double u, double w, double above = kAbove) {
    orvtest::tLomixOptions o;
    o.width = kW;
    o.height = kH;
    o.initFlags = initFlags;
    session = std::make_unique<orvtest::LomixSession>(o);
    ASSERT_EQ(session->Start(), 0) << session->Error();
    ASSERT_EQ(session->Load(Dbs() + "/" + db), 0) << session->Error();
    ResetLomixPrimitiveBatch();
    camera = Nadir(u, w, above);
    ASSERT_EQ(session->DrawComplete(camera), 0) << session->Error();
  }
  // Frames until the blocks marked for redrawing are decoded again.
  void Draw() {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(session->DrawComplete(camera), 0) << session->Error();
  }
  // The screen pixel over map pixel (u, w).
  int X(double u) const { return int(kW / 2.0 + (u - camera.x) * kScale); }
  int Y(double w) const { return int(kH / 2.0 + (w + camera.y) * kScale); }
  // The pixel over the square's centre, and ones a quarter of its side
  // outside each edge.
  void ExpectSquare(const tSquare& q, Rgba inside, int tolerance) {
    const SwappedFrame f = session->Frame();
    const double cu = q.u0 + q.side / 2, cw = q.w0 + q.side / 2, d = q.side * 0.75;
    auto alpha = [&](int x, int y) { return f.At(x, y).a; };
    EXPECT_TRUE(f.PixelNear(X(cu), Y(cw), Rgba{inside.r, inside.g, inside.b, alpha(X(cu), Y(cw))}, tolerance));
    for (const auto& o : {std::pair{-d, 0.0}, {d, 0.0}, {0.0, -d}, {0.0, d}}) {
      const int x = X(cu + o.first), y = Y(cw + o.second);
      EXPECT_TRUE(f.PixelNear(x, y, Rgba{kGrey[0], kGrey[1], kGrey[2], alpha(x, y)}, tolerance)) << x << "," << y;
    }
    if (testing::Test::HasFailure()) f.SaveIfTestFailed();
  }
  std::vector<Rgba> Pixels() {
    const SwappedFrame f = session->Frame();
    std::vector<Rgba> p;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) p.push_back(f.At(x, y));
    return p;
  }
  void SavePicture(const char* tag) {
    if (!std::getenv("ORV_SAVE_PICTURES") && !testing::Test::HasFailure()) return;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + "." + tag + ".png";
    std::replace(name.begin(), name.end(), '/', '.');  // parameterised names stay one file
    session->Frame().WritePng(name);
  }

  // A red polygon over the square at a height, drawn in 3D; null on failure.
  static void* RedPolygon(const tSquare& q, double height) {
    std::vector<double> v = Corners(q, height);
    void* h = nullptr;
    EXPECT_EQ(LomixPrimitiveAddVector(&h, 4, v.data(), 1), 0);
    EXPECT_EQ(LomixPrimitiveSetFillColor(h, 1, 0, 0, 1), 0);
    return h;
  }

  std::unique_ptr<orvtest::LomixSession> session;
  _MPTVIEWPOINT camera{};
  unsigned int initFlags = 0;  // the next Open's init record flags
};

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreyRgba{kGrey[0], kGrey[1], kGrey[2], 255};

TEST_F(PrimitivePicture, ARedPolygonShowsInThreeDThenPaintedIntoTheTerrainAndGoesWhenHidden) {
  const tSquare q{216, 216, 60};
  void* h = RedPolygon(q, 1.0);
  ASSERT_NE(h, nullptr);
  Draw();
  SavePicture("3d");
  ExpectSquare(q, kRed, 2);

  ASSERT_EQ(LomixPrimitiveSetDrawingMode(h, 1), 0);
  Draw();
  SavePicture("painted");
  ExpectSquare(q, kRed, 4);

  ASSERT_EQ(LomixPrimitiveSetVisible(h, 0), 0);
  Draw();
  SavePicture("hidden");
  ExpectSquare(q, kGreyRgba, 4);
}

// The unlock redraws the polygon only where it ends up; the area it left is
// redrawn at its first move in the batch, so no red stays behind.
TEST_F(PrimitivePicture, TenMovesInOneBatchGiveThePictureOfTheSameMovesOneByOne) {
  const tSquare start{200, 230, 40};
  void* h = RedPolygon(start, 0);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(LomixPrimitiveSetDrawingMode(h, 1), 0);
  const std::vector<double> home = Corners(start, 0);
  // The polygon's position is its corners' mean; each move goes 8 m east.
  double x = 0, y = 0;
  for (int k = 0; k < 4; ++k) x += home[size_t(3 * k)] / 4, y += home[size_t(3 * k + 2)] / 4;
  const double step = Corners({start.u0 + 8, start.w0, start.side}, 0)[0] - home[0];
  auto moveTen = [&] {
    for (int i = 1; i <= 10; ++i) ASSERT_EQ(LomixPrimitiveSetPosition(h, x + i * step, 0, y), 0);
  };
  Draw();
  ExpectSquare(start, kRed, 4);

  moveTen();
  Draw();
  const std::vector<Rgba> oneByOne = Pixels();
  SavePicture("one-by-one");

  ASSERT_EQ(LomixPrimitiveSetPosition(h, x, 0, y), 0);
  Draw();
  ExpectSquare(start, kRed, 4);
  ASSERT_EQ(LomixPrimitiveSetLockMode(nullptr, 2, 0), 0);
  moveTen();
  ASSERT_EQ(LomixPrimitiveUnSetLockMode(nullptr, 0, 2), 0);
  Draw();
  SavePicture("batched");
  const std::vector<Rgba> batched = Pixels();
  int differ = 0;
  for (size_t i = 0; i < batched.size(); ++i)
    differ += batched[i].r != oneByOne[i].r || batched[i].g != oneByOne[i].g || batched[i].b != oneByOne[i].b;
  EXPECT_EQ(differ, 0);
  ExpectSquare({start.u0 + 80, start.w0, start.side}, kRed, 4);
  // Where it started, grey again.
  const SwappedFrame f = session->Frame();
  const int cx = X(start.u0 + start.side / 2), cy = Y(start.w0 + start.side / 2);
  EXPECT_TRUE(f.PixelNear(cx, cy, Rgba{kGrey[0], kGrey[1], kGrey[2], f.At(cx, cy).a}, 4));
}

// Screen pixels of a projected outline: how far a pixel centre lies inside
// the convex polygon (negative outside), in pixels.
struct tOutline {
  std::vector<orvtest::tScreenPixel> corners;
  double Inside(double x, double y) const {
    // The least distance to an edge's line, signed for each winding: the
    // outline's own winding gives the positive one inside.
    double d[2] = {1e30, 1e30};
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i) {
      const auto& a = corners[i];
      const auto& b = corners[(i + 1) % n];
      const double ex = b.x - a.x, ey = b.y - a.y, side = ((x - a.x) * ey - (y - a.y) * ex) / std::hypot(ex, ey);
      d[0] = std::min(d[0], side);
      d[1] = std::min(d[1], -side);
    }
    return std::max(d[0], d[1]);
  }
};

tOutline Project(const std::vector<double>& v) {
  tOutline o;
  for (size_t i = 0; i + 2 < v.size(); i += 3) o.corners.push_back(orvtest::ProjectToPixel(v[i], v[i + 1], v[i + 2]));
  return o;
}

bool Near(const Rgba& a, const Rgba& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// What the frame shows where no terrain is drawn, seen straight down past a
// flat map's edge: with the sky on, the sky's ground disc, drawn below the
// horizon in the fog colour (parameter 26, 0x00BBGGRR), white while that is
// not set; with the sky forbidden, the clear colour of space. Either way the
// clear colour is the one the sky gives the frame: the sky colour
// (parameter 1), or that grey.
struct tBeyondCase {
  const char* name;
  unsigned int initFlags;
  double sky, fog;  // set through LomixSetParam after the load; < 0 leaves it unset
  Rgba beyond, clear;
};

const tBeyondCase kBeyondCases[] = {
    {"UnsetColoursShowTheSkysWhiteGroundUnderItsBlackClear", 0, -1, -1, {255, 255, 255, 255}, {0, 0, 0, 255}},
    {"ColoursSetThroughTheInterfaceShowTheFogColourBeyond", 0, 0x804020, 0x10C0A0, {0xA0, 0xC0, 0x10, 255},
     {0x20, 0x40, 0x80, 255}},
    {"ForbiddenSkyShowsTheClearGreyOfSpaceBeyond", 0x20, 0x804020, 0x10C0A0, {0x1F, 0x1F, 0x1F, 255},
     {0x1F, 0x1F, 0x1F, 255}},
};

class HolePicture : public PrimitivePicture, public testing::WithParamInterface<tBeyondCase> {
 protected:
  void SetUp() override {}  // each case opens its own session
};

// A hole added after the terrain under it was drawn: the blocks under it are
// drawn again, and inside its projected outline no terrain is drawn, so what
// the frame shows beyond the map's east edge shows there, while the ground
// around it stays grey. Removed, the ground is whole again.
TEST_P(HolePicture, ShowsWhatTheFrameShowsBeyondTheMapsEdge) {
  const tBeyondCase& c = GetParam();
  initFlags = c.initFlags;
  Open("grey.mpt", kSide - 40, kSide / 2.0);
  if (c.sky >= 0) {
    ASSERT_EQ(LomixSetParam(kMptParamSkyColor, c.sky), 0);
  }
  if (c.fog >= 0) {
    ASSERT_EQ(LomixSetParam(kMptParamFogColor, c.fog), 0);
  }
  Draw();
  // Off the map, 28 m beyond its edge.
  const Rgba beyond = session->Frame().At(X(kSide + 28), kH / 2);
  EXPECT_TRUE(Near(beyond, c.beyond, 2)) << int(beyond.r) << "," << int(beyond.g) << "," << int(beyond.b);
  float clear[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  const Rgba clearRgba{uint8_t(std::lround(clear[0] * 255)), uint8_t(std::lround(clear[1] * 255)),
                       uint8_t(std::lround(clear[2] * 255)), 255};
  EXPECT_TRUE(Near(clearRgba, c.clear, 1)) << int(clearRgba.r) << "," << int(clearRgba.g) << "," << int(clearRgba.b);

  const tSquare q{420, 231, 50};
  std::vector<double> v = Corners(q, 0);
  void* hole = nullptr;
  ASSERT_EQ(LomixPrimitiveAddTerrainHole(&hole, 4, v.data(), 0), 0);
  Draw();
  SavePicture("hole");
  const tOutline outline = Project(v);
  const SwappedFrame f = session->Frame();
  const double margin = 3;  // screen pixels (a metre each) off the outline and the map's edge
  int inside = 0, outside = 0, wrong = 0;
  for (int y = 1; y < kH - 1; ++y)
    for (int x = 1; x < X(kSide) - margin; ++x) {
      const double d = outline.Inside(x + 0.5, y + 0.5);
      if (std::abs(d) < margin) continue;
      const Rgba p = f.At(x, y);
      const bool ok = d > 0 ? Near(p, c.beyond, 4) : Near(p, kGreyRgba, 4);
      (d > 0 ? inside : outside)++;
      if (!ok && wrong++ < 5)
        ADD_FAILURE() << "at " << x << "," << y << (d > 0 ? " inside: " : " outside: ") << int(p.r) << "," << int(p.g)
                      << "," << int(p.b);
    }
  EXPECT_GT(inside, 1500);
  EXPECT_GT(outside, 10000);
  EXPECT_EQ(wrong, 0);
  if (testing::Test::HasFailure()) f.SaveIfTestFailed();

  ASSERT_EQ(LomixPrimitiveRemove(hole), 0);
  Draw();
  SavePicture("removed");
  ExpectSquare(q, kGreyRgba, 4);
}

INSTANTIATE_TEST_SUITE_P(Beyond, HolePicture, testing::ValuesIn(kBeyondCases),
                         [](const testing::TestParamInfo<tBeyondCase>& info) { return info.param.name; });

// The gradient's table: red up to 30 m, green from 35 m to 65 m, blue from
// 70 m, blended in between.
constexpr const char* kBandsTable =
    "<PseudoColors><Caption>Bands</Caption><Range><Max>100</Max><Min>0</Min></Range><Data><Num>6</Num>"
    "<Node><Val>100</Val><Color>0000FF</Color></Node><Node><Val>70</Val><Color>0000FF</Color></Node>"
    "<Node><Val>65</Val><Color>00FF00</Color></Node><Node><Val>35</Val><Color>00FF00</Color></Node>"
    "<Node><Val>30</Val><Color>FF0000</Color></Node><Node><Val>0</Val><Color>FF0000</Color></Node>"
    "</Data></PseudoColors>";

// The band of a height (0 red, 1 green, 2 blue), or -1 within 3 m of a
// blend, where a metre of error in the drawn height shows.
int Band(double height) {
  if (height < 27) return 0;
  if (height > 38 && height < 62) return 1;
  if (height > 73) return 2;
  return -1;
}

// A gradient polygon over the whole ramp with its table attached and the
// contours off, painted into the terrain and seen from high enough to hold
// the whole map: ground points along the view's middle row, projected with
// the frame's matrices, read the band of their height, red, green and blue
// in turn eastward.
TEST_F(PrimitivePicture, AGradientOverARampShowsItsBandsInHeightOrder) {
  Open("ramp.mpt", kSide / 2.0, kSide / 2.0, 650);
  std::vector<double> v = Corners({-10, -10, kSide + 20.0}, 0);
  void* grad = nullptr;
  ASSERT_EQ(LomixPrimitiveAddTerrainVectorGradient(&grad, 4, v.data(), 1), 0);
  void* table = nullptr;
  ASSERT_EQ(LomixGradientCreate(&table, kBandsTable), 0);
  ASSERT_EQ(LomixPrimitiveSetGradient(grad, table, 255), 0);
  ASSERT_EQ(LomixPrimitiveSetContureInfo(grad, 50, 0, 0), 0);
  ASSERT_EQ(LomixPrimitiveSetFillColor(grad, 1, 1, 1, 1), 0);
  ASSERT_EQ(LomixPrimitiveSetFillMode(grad, 1), 0);
  ASSERT_EQ(LomixPrimitiveSetDrawingMode(grad, 1), 0);
  Draw();
  SavePicture("gradient");

  double xo = 0, xs = 1, zo = 0, zs = 1, hs = 1, ho = 0;
  int shift = 0;
  MPTGetExtraDataParams(&xo, &xs, &zo, &zs, &hs, &ho, &shift);
  const Rgba colours[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
  const SwappedFrame f = session->Frame();
  const double w = kSide / 2.0;
  int seen[3] = {}, wrong = 0;
  for (double u = 4; u < kSide - 4; u += 1) {
    const double height = double(kRampHigh) * u / (kSide - 1);
    const int band = Band(height);
    if (band < 0) continue;
    const orvtest::tScreenPixel p = orvtest::ProjectToPixel((u - xo) / xs, height, (w - zo) / zs);
    const int x = int(std::floor(p.x)), y = int(std::floor(p.y));
    if (x < 1 || y < 1 || x >= kW - 1 || y >= kH - 1) continue;
    ++seen[band];
    const Rgba c = f.At(x, y);
    if (!Near(c, colours[band], 4) && wrong++ < 5)
      ADD_FAILURE() << "at " << x << "," << y << " (" << height << " m): " << int(c.r) << "," << int(c.g) << ","
                    << int(c.b);
  }
  for (int b = 0; b < 3; ++b) EXPECT_GT(seen[b], 40) << "band " << b;
  EXPECT_EQ(wrong, 0);
  if (testing::Test::HasFailure()) f.SaveIfTestFailed();
  ASSERT_EQ(LomixPrimitiveRemove(grad), 0);
  CTerrainGrad::ReleasePesadu(static_cast<CPesadu*>(table));
}

}  // namespace
}  // namespace lomix_primitive_picture_test

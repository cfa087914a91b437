// A building placed through the engine interface and seen obliquely across
// one of its corners, on the flat and on the globe cell database (on the
// globe at the equator, where the light stands halfway up the sky; over
// Europe it stands nearly overhead and lights every wall alike): of the two
// walls in view, the one that faces the light more is drawn brighter. Wall
// places come from LomixWorld2Screen; which wall faces the light more comes
// from the walls' outward directions in the engine's frame and the graphics
// manager's light direction.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/api/primitives/LomixPrimitiveCreate.h"
#include "engine/api/primitives/LomixPrimitiveSetters.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/mpt/ViewDbs.h"

namespace lomix_building_picture_test {
namespace {

constexpr int kW = 200, kH = 150;
constexpr double kGround = -8000000;  // heights from here up are above the ground
constexpr double kGrey = 0.75;

struct tCase {
  const char* name;
  const char* db;
  double x0, y0, side;  // the building's square (database x and y)
  double height;        // metres
  _MPTVIEWPOINT camera; // across the corner (x0 + side, y0)
};

// The mean colour of the 5 x 5 pixels around (x, y), summed over channels.
double Brightness(const SwappedFrame& f, int x, int y) {
  double sum = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const Rgba p = f.At(x + dx, y + dy);
      sum += p.r + p.g + p.b;
    }
  return sum / 25;
}

class BuildingShading : public testing::TestWithParam<tCase> {};

TEST_P(BuildingShading, TheWallFacingTheLightIsBrighter) {
  const tCase& c = GetParam();
  orvtest::tLomixOptions o;
  o.width = kW, o.height = kH;
  orvtest::LomixSession session(o);
  ASSERT_EQ(session.Start(), 0) << session.Error();
  ASSERT_EQ(session.Load(viewdbs::Folder() + "/" + c.db), 0) << session.Error();
  ASSERT_EQ(session.DrawComplete(c.camera), 0) << session.Error();

  // Corners counter-clockwise seen from above; roof corners, then the base.
  const double xy[4][2] = {{c.x0, c.y0}, {c.x0 + c.side, c.y0}, {c.x0 + c.side, c.y0 + c.side}, {c.x0, c.y0 + c.side}};
  std::vector<double> points;
  for (double h : {kGround + c.height, kGround})
    for (const auto& p : xy) points.insert(points.end(), {p[0], h, p[1]});
  void* building = nullptr;
  ASSERT_EQ(LomixPrimitiveAddBuilding(&building, 8, points.data()), 0);
  ASSERT_EQ(LomixPrimitiveSetFillColor(building, kGrey, kGrey, kGrey, 1), 0);
  ASSERT_EQ(session.DrawComplete(c.camera), 0) << session.Error();
  const SwappedFrame frame = session.Frame();
  if (std::getenv("ORV_SAVE_PICTURES")) frame.WritePng(std::string("BuildingShading.") + c.name + ".png");
  // The ground under the building, for the walls' places on screen.
  _MPTVIEWPOINT middle{c.x0 + c.side / 2, 0, c.y0 + c.side / 2, 0, 0, 0};
  double ground = 0;
  ASSERT_EQ(LomixMPTGetHeight(&middle, &ground, 0, 0, nullptr, 0, nullptr, nullptr), 0);

  // The two walls at the corner the camera looks across: wall 0 from
  // corner 0 to 1, wall 1 from corner 1 to 2. Their middles at half height
  // on screen, and their outward directions in the engine's frame.
  const CGraphicsManager* gm = g_pGraphicsManager;
  ASSERT_NE(gm, nullptr);
  double brightness[2], facing[2];
  for (int w = 0; w < 2; ++w) {
    const double mx = (xy[w][0] + xy[w + 1][0]) / 2, my = (xy[w][1] + xy[w + 1][1]) / 2;
    _Vec4D in{mx, ground + c.height / 2, my, 0}, out{};
    ASSERT_EQ(LomixWorld2Screen(&in, &out), 0);
    ASSERT_GT(out.z, 0) << "wall " << w << " in front of the camera";
    const int x = int(std::lround(out.x)), y = int(std::lround(out.y));
    ASSERT_TRUE(x > 4 && y > 4 && x < kW - 4 && y < kH - 4) << "wall " << w << " at " << x << "," << y;
    brightness[w] = Brightness(frame, x, y);
    // Outward: from the building's middle to the wall's middle, at ground level.
    double a[3] = {c.x0 + c.side / 2, 0, c.y0 + c.side / 2}, b[3] = {mx, 0, my};
    gm->LatLongToMeters(a);
    gm->LatLongToMeters(b);
    facing[w] = (b[0] - a[0]) * gm->m_LightDir[0] + (b[1] - a[1]) * gm->m_LightDir[1] +
                (b[2] - a[2]) * gm->m_LightDir[2];
  }
  const int sunward = facing[0] > facing[1] ? 0 : 1;
  EXPECT_GT(brightness[sunward], brightness[1 - sunward] + 3 * 8)
      << "walls " << brightness[0] << " and " << brightness[1] << ", facing the light " << facing[0] << " and "
      << facing[1];
  if (testing::Test::HasFailure()) frame.SaveIfTestFailed();
  EXPECT_EQ(LomixPrimitiveRemove(building), 0);
}

// A building keeps the outline it was made with: a reshape is refused with
// the argument error (new points would leave its walls, roof and screen box
// sized for the old outline, and the next frame would write past them), and
// the frames LomixRender draws after it show the building as before.
TEST(BuildingReshape, ARefusedReshapeLeavesTheBuildingDrawnAsBefore) {
  orvtest::tLomixOptions o;
  o.width = kW, o.height = kH;
  orvtest::LomixSession session(o);
  ASSERT_EQ(session.Start(), 0) << session.Error();
  ASSERT_EQ(session.Load(viewdbs::Folder() + "/" + viewdbs::kFlatName), 0) << session.Error();
  const _MPTVIEWPOINT camera{800, 650, -800, -45, 45, 0};
  ASSERT_EQ(session.DrawComplete(camera), 0) << session.Error();
  // Two frames through the interface; the pixels of the last one.
  const auto draw = [&] {
    for (int i = 0; i < 2; ++i) {
      _MPTVIEWPOINT vp = camera;
      EXPECT_EQ(LomixRender(&vp, nullptr, 2), 0);
      EXPECT_EQ(LomixViewRender(), 0);
    }
    std::vector<Rgba> pixels;
    const SwappedFrame frame = session.Frame();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) pixels.push_back(frame.At(x, y));
    return pixels;
  };
  // How many pixels differ by more than the tolerance in a channel.
  const auto differ = [](const std::vector<Rgba>& a, const std::vector<Rgba>& b, int tolerance) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
      n += std::abs(a[i].r - b[i].r) > tolerance || std::abs(a[i].g - b[i].g) > tolerance ||
           std::abs(a[i].b - b[i].b) > tolerance;
    return n;
  };
  const std::vector<Rgba> bare = draw();

  std::vector<double> points;
  for (double h : {kGround + 60, kGround})
    for (const auto& p : {std::array<double, 2>{400, -600}, {600, -600}, {600, -400}, {400, -400}})
      points.insert(points.end(), {p[0], h, p[1]});
  void* building = nullptr;
  ASSERT_EQ(LomixPrimitiveAddBuilding(&building, 8, points.data()), 0);
  ASSERT_EQ(LomixPrimitiveSetFillColor(building, kGrey, kGrey, kGrey, 1), 0);
  const std::vector<Rgba> drawn = draw();
  ASSERT_GT(differ(drawn, bare, 8), 500) << "pixels the building covers";

  double triangle[] = {450, kGround + 60, -550, 550, kGround + 60, -550, 500, kGround + 60, -450};
  EXPECT_EQ(LomixPrimitiveSetVector(building, 3, triangle, 1), 20013);
  EXPECT_EQ(LomixPrimitiveSetSplineVector(building, 3, triangle, 1), 20013);
  const std::vector<Rgba> after = draw();
  EXPECT_EQ(differ(after, drawn, 1), 0) << "pixels that changed after the refused reshape";
  if (testing::Test::HasFailure()) session.Frame().SaveIfTestFailed();
  EXPECT_EQ(LomixPrimitiveRemove(building), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Databases, BuildingShading,
    testing::Values(tCase{"flat", viewdbs::kFlatName, 400, -600, 200, 60, {800, 650, -800, -45, 45, 0}},
                    tCase{"globe", viewdbs::kGlobeName, 0.0, 0.0, 0.002, 100, {0.006, 900, -0.003, -45, 45, 0}}),
    [](const testing::TestParamInfo<tCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace lomix_building_picture_test

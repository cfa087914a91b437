// A building and a 3D polygon drawn through the real OpenGL path over the
// flat cell database (whose ground rises from west to east), seen from an
// oblique camera to the south-east. The pixels a shape changes against the
// bare ground are its pixels: the roof's projected corners bound the lit
// roof, and apart from the roof only the walls that face the camera show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/objects/identity/SerialNum.h"
#include "app/objects/tree/TreeData.h"
#include "app/primitives/building/Building.h"
#include "app/primitives/poly3d/Poly3D.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/lomix/ScreenProjection.h"
#include "tests/support/mpt/ViewDbs.h"

namespace building_picture_test {
namespace {

using orvtest::InsideBy;
using orvtest::tPixel;
using Corners = std::vector<std::pair<double, double>>;

constexpr int kW = 200, kH = 150;
// South-east of the shapes, 45 degrees down.
constexpr _MPTVIEWPOINT kCamera{800, 650, -800, -45, 45, 0};

// The ground of the flat cell map at database x: a ramp from west to east.
double Ground(double x) {
  return viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * (x - 0.5) / (viewdbs::kFlatSide - 1);
}

bool Differs(Rgba a, Rgba b) { return !orvtest::Near(a, b, 8); }

class BuildingPicture : public testing::Test {
 protected:
  void SetUp() override {
    CSerialNum::ResetForTests();
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text);
      return 0;
    });
    ResetLomixPrimitiveBatch();
    orvtest::tLomixOptions o;
    o.width = kW, o.height = kH;
    session = std::make_unique<orvtest::LomixSession>(o);
    ASSERT_EQ(session->Start(), 0) << session->Error();
    ASSERT_EQ(session->Load(viewdbs::Folder() + "/" + viewdbs::kFlatName), 0) << session->Error();
    bare = Draw();
  }
  void TearDown() override {
    SetMessageBoxPresenter(nullptr);
    CSerialNum::ResetForTests();
    CTreeData::ResetStaticXMLTreeForTests();
  }
  // Complete frames from the camera; the last one's pixels.
  std::vector<Rgba> Draw() {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(session->DrawComplete(kCamera), 0) << session->Error();
    std::vector<Rgba> pixels;
    const SwappedFrame f = session->Frame();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) pixels.push_back(f.At(x, y));
    return pixels;
  }
  void Save(const char* tag) {
    if (!std::getenv("ORV_SAVE_PICTURES") && !HasFailure()) return;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    session->Frame().WritePng(std::string(info->test_suite_name()) + "." + info->name() + "." + tag + ".png");
  }
  static tPixel Pixel(double x, double height, double y) {
    const orvtest::tScreenPixel p = orvtest::ProjectToPixel(x, height, y);
    return {p.x, p.y};
  }
  // Checks the shape's pixels against its projected roof and walls (base
  // and top heights per corner; a wall shows from the ground up where its
  // base lies below the ground): every pixel well inside the roof shows
  // one lit shade, every changed pixel lies in the roof or in a wall that
  // faces the camera, and the pixels well inside those changed.
  void ExpectRoofAndCameraWalls(const std::vector<Rgba>& drawn, const Corners& corners,
                                const std::vector<double>& base, const std::vector<double>& top) {
    const size_t n = corners.size();
    std::vector<tPixel> roof;
    for (size_t i = 0; i < n; ++i) roof.push_back(Pixel(corners[i].first, top[i], corners[i].second));
    std::vector<std::vector<tPixel>> faces = {roof};
    double cx = 0, cy = 0;
    for (const auto& [x, y] : corners) cx += x / n, cy += y / n;
    int cameraWalls = 0;
    for (size_t i = 0; i < n; ++i) {
      const size_t j = (i + 1) % n;
      const double mx = (corners[i].first + corners[j].first) / 2, my = (corners[i].second + corners[j].second) / 2;
      // The wall faces the camera when its outward side points at it.
      if ((mx - cx) * (kCamera.x - mx) + (my - cy) * (kCamera.y - my) <= 0) continue;
      ++cameraWalls;
      const double bi = std::max(base[i], Ground(corners[i].first)), bj = std::max(base[j], Ground(corners[j].first));
      faces.push_back({Pixel(corners[i].first, bi, corners[i].second), Pixel(corners[j].first, bj, corners[j].second),
                       Pixel(corners[j].first, top[j], corners[j].second),
                       Pixel(corners[i].first, top[i], corners[i].second)});
    }
    EXPECT_EQ(cameraWalls, 2);
    double rx = 0, ry = 0;
    for (const tPixel& p : roof) rx += p.x / n, ry += p.y / n;
    const Rgba shade = drawn[size_t(ry) * kW + size_t(rx)];
    int roofPixels = 0, unlit = 0, stray = 0, unchanged = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const tPixel p{x + 0.5, y + 0.5};
        const Rgba got = drawn[size_t(y) * kW + x];
        const bool changed = Differs(got, bare[size_t(y) * kW + x]);
        double inside = -1e9;
        for (const auto& face : faces) inside = std::max(inside, InsideBy(face, p));
        if (InsideBy(roof, p) > 2) ++roofPixels, unlit += !orvtest::Near(got, shade, 4);
        if (changed && inside < -2) ++stray;
        if (!changed && inside > 2) ++unchanged;
      }
    EXPECT_GT(roofPixels, 100);
    EXPECT_GT(shade.r, 100) << "a lit roof";
    EXPECT_EQ(unlit, 0) << "roof pixels of another shade than the roof's middle";
    EXPECT_EQ(stray, 0) << "changed pixels outside the roof and the walls facing the camera";
    EXPECT_EQ(unchanged, 0) << "pixels of the roof and the walls facing the camera left as the ground";
  }

  std::unique_ptr<orvtest::LomixSession> session;
  std::vector<Rgba> bare;
  orvtest::FakeAppServices app;
  orvtest::FakeViewServices view;
  orvtest::FakeObjectTree tree;
  std::vector<std::string> shown;
};

TEST_F(BuildingPicture, APlainBuildingStandsOnTheGround) {
  const Corners corners = {{440, -560}, {440, -480}, {520, -480}, {520, -560}};
  CPrimitive2Building building;
  building.SetRedraw(0);
  building.m_FillColor = 0xC0C0C0;
  for (const auto& [x, y] : corners) building.AddVertex(x, 0, y, CPrimitive2Poly::kVertexNoDraw);
  building.Create();
  building.m_nBuildingStyle = CPrimitive2Building::kStylePlain;
  building.m_dBuildingHeight = 30;
  building.m_dHeight = 30;
  ASSERT_EQ(building.SetRedraw(1), 1);
  ASSERT_TRUE(building.IsValid());
  const std::vector<Rgba> drawn = Draw();
  Save("building");
  std::vector<double> base, top;
  for (const auto& [x, y] : corners) base.push_back(Ground(x)), top.push_back(Ground(x) + 30);
  ExpectRoofAndCameraWalls(drawn, corners, base, top);
  EXPECT_TRUE(shown.empty());
}

TEST_F(BuildingPicture, A3DPolygonIsAPrismOnTheGround) {
  const Corners corners = {{440, -560}, {440, -480}, {520, -480}, {520, -560}};
  CPrimitive2Poly3D prism;
  prism.SetRedraw(0);
  prism.m_FillColor = 0xC0C0C0;
  prism.SetFillOpacity(1.0);
  prism.m_dExtrusionHeight = 30;
  for (const auto& [x, y] : corners) prism.AddVertex(x, 0, y, CPrimitive2Poly::kVertexNoDraw);
  prism.m_dHeight = 0;
  ASSERT_EQ(prism.SetRedraw(1), 1);
  ASSERT_TRUE(prism.IsValid());
  const std::vector<Rgba> drawn = Draw();
  Save("prism");
  // The prism stands on the ground at its pivot and is level.
  const double ground = Ground(480);
  std::vector<double> base(4, ground), top(4, ground + 30);
  ExpectRoofAndCameraWalls(drawn, corners, base, top);
  EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace building_picture_test

// Solids drawn through the real OpenGL path over the flat cell database
// (its ground a ramp rising eastwards), seen obliquely: a box 100 x 50 x
// 40 m, a cone and a dome side by side on the ground, and a closed bowl
// hanging with its bottom 60 m above the ground after a move. The solids'
// silhouette (the pixels that differ from the bare ground's frame; each
// solid's flat base rests on the ramp at its uphill edge) holds the
// projection of each solid's top point and base corners and lies within
// the projection of the solid's own points. The engine draws a solid's
// faces in one flat colour; dark edges show them apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/objects/identity/SerialNum.h"
#include "app/objects/tree/TreeData.h"
#include "app/primitives/solids/Ellipsoid.h"
#include "app/primitives/solids/Rect3D.h"
#include "app/primitives/solids/RegSolids.h"
#include "app/primitives/solids/Sphere.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/lomix/ScreenProjection.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

using orvtest::InsideBy;
using orvtest::tPixel;

constexpr int kW = 320, kH = 240;

struct tPoint {
  double x, h, y;
};

// The convex hull of points, counter-clockwise in pixel coordinates.
std::vector<tPixel> Hull(std::vector<tPixel> p) {
  std::sort(p.begin(), p.end(), [](const tPixel& a, const tPixel& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (p.size() < 3) return p;
  auto cross = [](const tPixel& o, const tPixel& a, const tPixel& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<tPixel> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k - 1);
  return h;
}

class SolidPicture : public testing::Test {
 protected:
  void SetUp() override {
    CSerialNum::ResetForTests();
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text ? text : "");
      return 0;
    });
    ResetLomixPrimitiveBatch();
    orvtest::tLomixOptions o;
    o.width = kW, o.height = kH;
    session = std::make_unique<orvtest::LomixSession>(o);
    ASSERT_EQ(session->Start(), 0) << session->Error();
    ASSERT_EQ(session->Load(viewdbs::Folder() + "/" + viewdbs::kFlatName), 0) << session->Error();
  }
  void TearDown() override {
    SetMessageBoxPresenter(nullptr);
    CSerialNum::ResetForTests();
    CTreeData::ResetStaticXMLTreeForTests();
  }

  void Draw() {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(session->DrawComplete(camera), 0) << session->Error();
  }
  void Save(const char* tag) {
    if (!std::getenv("ORV_SAVE_PICTURES") && !HasFailure()) return;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    session->Frame().WritePng(std::string(info->test_suite_name()) + "." + info->name() + "." + tag + ".png");
  }
  static double Ground(double x, double y) {
    _MPTVIEWPOINT at{x, 0, y, 0, 0, 0};
    double h = 0;
    LomixMPTGetHeight(&at, &h, 0, 0, nullptr, 0, nullptr, nullptr);
    return h;
  }
  static tPixel Project(const tPoint& p) {
    const orvtest::tScreenPixel s = orvtest::ProjectToPixel(p.x, p.h, p.y);
    return {s.x, s.y};
  }
  // Whether a silhouette pixel lies within 2 pixels of p.
  bool InSilhouette(const std::vector<bool>& mask, const tPixel& p) const {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int x = int(p.x) + dx, y = int(p.y) + dy;
        if (x >= 0 && y >= 0 && x < kW && y < kH && mask[size_t(y * kW + x)]) return true;
      }
    return false;
  }
  // The last frame's pixels, kept (a frame only refers to the window's).
  std::vector<Rgba> Keep() const {
    const SwappedFrame f = session->Frame();
    std::vector<Rgba> pixels;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) pixels.push_back(f.At(x, y));
    return pixels;
  }
  // The pixels that differ from the bare frame by more than a codec's
  // noise.
  std::vector<bool> Silhouette(const std::vector<Rgba>& bare, const SwappedFrame& with) const {
    std::vector<bool> mask(size_t(kW * kH), false);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        mask[size_t(y * kW + x)] = !orvtest::Near(bare[size_t(y * kW + x)], with.At(x, y), 6);
    return mask;
  }
  // Silhouette pixels more than 2 pixels outside every hull.
  int Outside(const std::vector<bool>& mask, const std::vector<std::vector<tPixel>>& hulls) const {
    int outside = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (!mask[size_t(y * kW + x)]) continue;
        bool in = false;
        for (const auto& hull : hulls) in = in || InsideBy(hull, tPixel{x + 0.5, y + 0.5}) > -2;
        outside += !in;
      }
    return outside;
  }
  std::unique_ptr<orvtest::LomixSession> session;
  orvtest::FakeAppServices app;
  orvtest::FakeViewServices view;
  orvtest::FakeObjectTree tree;
  std::vector<std::string> shown;
  // From the south-west, 350 m above the ground, looking north-east and
  // down.
  _MPTVIEWPOINT camera{180, 420, -900, -30, -35, 0};
};

// Filled in a colour, with dark edges, at absolute heights; not drawn until
// redrawing is switched on again.
template <typename Solid>
void Style(Solid& solid, COLORREF fill) {
  solid.SetRedraw(0);
  solid.SetHeightType(CMoveable2::kHeightAbsolute, 0, 0);
  solid.SetFillOpacity(1, 0);
  solid.SetFillColor(fill);
  solid.SetOutlineColor(0x202020);  // dark edges show the faces apart
}

TEST_F(SolidPicture, ABoxAConeAndADomeStandOnTheGround) {
  const double by = -560, bx = 330, cx = 470, dx = 560;
  Draw();
  const std::vector<Rgba> bare = Keep();
  // The ground rises eastwards: each solid's flat base is put on the
  // ground at its east edge, so that none of it is buried.
  const double gb = Ground(bx + 50, by), gc = Ground(cx + 30, by), gd = Ground(dx + 35, by);

  CPrimitive2Box box;
  Style(box, 0x3070D0);  // brown
  box.m_dWidth = 100;
  box.m_dLength = 50;
  box.m_dHeight = 40;
  box.SetPosition(bx, by, gb, 0, 0, 0);
  box.SetRedraw(1);
  CPrimitive2Cone cone;
  Style(cone, 0x20A020);  // green
  cone.m_nNumOfSegments = 48;
  cone.m_dRadiusX = 30;
  cone.m_dHeight = 70;
  cone.SetPosition(cx, by, gc, 0, 0, 0);
  cone.SetRedraw(1);
  CPrimitive2Sphere dome;
  Style(dome, 0xD0A040);  // light blue
  dome.SetStyle(kSphereClosedDome);
  dome.SetSegmentDensity(12);
  dome.SetRadiusX(35);  // a dome 35 m high
  // A dome's rim is at its centre, half the sphere's height above the
  // stored height: stored 35 m below the ground, it stands on it.
  dome.SetPosition(dx, by, gd - 35, 0, 0, 0);
  dome.SetRedraw(1);
  ASSERT_TRUE(box.IsValid() && cone.IsValid() && dome.IsValid());
  Draw();
  Save("solids");
  const SwappedFrame f = session->Frame();
  const std::vector<bool> mask = Silhouette(bare, f);

  // Each solid's base corners (the box's four, the others' points east,
  // north, west and south) and its top point.
  const std::vector<std::vector<tPoint>> solids = {
      {{bx - 50, gb, by - 25}, {bx + 50, gb, by - 25}, {bx + 50, gb, by + 25}, {bx - 50, gb, by + 25},
       {bx - 50, gb + 40, by - 25}, {bx + 50, gb + 40, by - 25}, {bx + 50, gb + 40, by + 25},
       {bx - 50, gb + 40, by + 25}},
      {{cx + 30, gc, by}, {cx, gc, by + 30}, {cx - 30, gc, by}, {cx, gc, by - 30}, {cx, gc + 70, by}},
      {{dx + 35, gd, by}, {dx, gd, by + 35}, {dx - 35, gd, by}, {dx, gd, by - 35}, {dx, gd + 35, by}},
  };
  std::vector<std::vector<tPixel>> hulls;
  for (size_t s = 0; s < solids.size(); ++s) {
    std::vector<tPixel> pixels;
    for (const tPoint& p : solids[s]) {
      const tPixel px = Project(p);
      pixels.push_back(px);
      EXPECT_TRUE(InSilhouette(mask, px)) << "solid " << s << " at " << p.x << ", " << p.h << ", " << p.y << ": pixel "
                                          << px.x << ", " << px.y;
    }
    // The cone's base and the dome's surface, every 10 degrees round and
    // (the dome) up.
    if (s == 1)
      for (int a = 0; a < 360; a += 10)
        pixels.push_back(Project({cx + 30 * std::cos(a * M_PI / 180), gc, by + 30 * std::sin(a * M_PI / 180)}));
    if (s == 2)
      for (int a = 0; a < 360; a += 10)
        for (int e = 0; e < 90; e += 10) {
          const double t = a * M_PI / 180, u = e * M_PI / 180;
          pixels.push_back(Project({dx + 35 * std::cos(u) * std::cos(t), gd + 35 * std::sin(u),
                                    by + 35 * std::cos(u) * std::sin(t)}));
        }
    hulls.push_back(Hull(pixels));
  }
  EXPECT_EQ(Outside(mask, hulls), 0) << "silhouette pixels outside the solids";
  EXPECT_TRUE(shown.empty());
}

TEST_F(SolidPicture, AClosedBowlHangsWithItsRimAtItsCentresHeight) {
  const double x = 450, y = -560;
  Draw();
  const std::vector<Rgba> bare = Keep();
  const double g = Ground(x, y);
  CPrimitive2Sphere bowl;
  Style(bowl, 0x2020E0);  // red
  bowl.SetStyle(kSphereClosedBowl);
  bowl.SetSegmentDensity(12);
  bowl.SetRadiusX(40);
  // Drawn elsewhere first, then moved as the measurement tools move their
  // markers.
  bowl.SetPosition(x - 150, y + 100, g - 40, 0, 0, 0);
  bowl.SetRedraw(1);
  ASSERT_TRUE(bowl.IsValid());
  bowl.SetPosition(x, y, g + 60, 0, 0, 0);
  Draw();
  Save("bowl");
  const SwappedFrame f = session->Frame();
  const std::vector<bool> mask = Silhouette(bare, f);
  // The bowl's bottom is 60 m up, its rim 40 m higher, at the centre.
  const double bottom = g + 60, rim = g + 100;
  std::vector<tPixel> pixels;
  EXPECT_TRUE(InSilhouette(mask, Project({x, bottom, y}))) << "the bottom";
  for (int a = 0; a < 360; a += 90) {
    const double t = a * M_PI / 180;
    const tPixel p = Project({x + 40 * std::cos(t), rim, y + 40 * std::sin(t)});
    EXPECT_TRUE(InSilhouette(mask, p)) << "the rim at " << a;
  }
  for (int a = 0; a < 360; a += 10) {
    const double t = a * M_PI / 180;
    for (double down : {0.0, 20.0, 34.64, 40.0}) {
      const double r = std::sqrt(std::max(0.0, 40 * 40 - down * down));
      pixels.push_back(Project({x + r * std::cos(t), rim - down, y + r * std::sin(t)}));
    }
  }
  EXPECT_EQ(Outside(mask, {Hull(pixels)}), 0) << "silhouette pixels outside the bowl";
  // Nothing of it reaches down to the ground below its bottom.
  EXPECT_FALSE(InSilhouette(mask, Project({x, bottom - 20, y})));
  EXPECT_TRUE(shown.empty());
}

}  // namespace

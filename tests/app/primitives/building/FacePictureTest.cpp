// Style-1 buildings through the real OpenGL path over the flat grey
// database: a 40 m square building 20 m high with red, green, blue and
// yellow walls and a pitched grey roof seen from each side in turn: each
// wall's centre shows its colour (shaded by the light) from the side that
// faces the camera, the roof's ridge stands above the walls, and seen from
// above the slopes and the top meet without a gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/primitives/building/Building.h"
#include "tests/app/primitives/base/ShapePictureFixture.h"

namespace {

using orvtest::Near;

constexpr double kSide = 40, kHeight = 20;

class FacePicture : public orvtest::ShapePictureFixture {
 protected:
  void SetUp() override {
    ShapePictureFixture::SetUp();
    orvtest::GreyMapToWorld(orvtest::kGreySide / 2.0, orvtest::kGreySide / 2.0, &cx, &cy);
  }
  // The square building around the map's centre, clockwise from its
  // south-west corner, standing on the ground (absolute, base at 0).
  std::unique_ptr<CPrimitive2Building> Make() {
    auto b = std::make_unique<CPrimitive2Building>(0);
    b->SetRedraw(0);
    const double h = kSide / 2;
    double* v = new double[12]{cx - h, 0, cy - h, cx - h, 0, cy + h, cx + h, 0, cy + h, cx + h, 0, cy - h};
    b->SetVertices(4, v);
    b->SetHeightType(CMoveable2::kHeightAbsolute, 0, 0);
    b->m_dAbsHeight = kHeight;
    b->m_dBuildingHeight = kHeight;
    b->m_dRooftopHeight = 8;
    b->SetRedraw(1);
    return b;
  }
  // The camera 150 m out from the centre towards (dx, dy), 60 m up, looking
  // back at the building.
  static _MPTVIEWPOINT From(double cx, double cy, double dx, double dy) {
    const double yaw = std::atan2(dx, -dy) * 180 / M_PI;
    return _MPTVIEWPOINT{cx + 150 * dx, 60, cy + 150 * dy, -15, yaw, 0};
  }
  Rgba At(double x, double height, double y) {
    const orvtest::tScreenPixel p = orvtest::ProjectToPixel(x, height, y);
    EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x < kW && p.y < kH) << p.x << " " << p.y;
    return session->Frame().At(int(p.x), int(p.y));
  }

  double cx = 0, cy = 0;
};

std::string Show(Rgba c) { return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b); }

// Whether the pixel is the colour shaded by the light: every channel the
// colour's times one factor from 0.4 to 1 (the engine shades a face by 0.7
// plus 0.3 times the cosine between its normal and the light), within 4.
bool Shaded(Rgba got, Rgba colour) {
  const int top = std::max({colour.r, colour.g, colour.b});
  const int lit = top == colour.r ? got.r : top == colour.g ? got.g : got.b;
  const double k = double(lit) / top;
  if (k < 0.4 - 0.02 || k > 1.0 + 0.02) return false;
  auto near = [k](int g, int c) { return std::abs(g - int(c * k)) <= 4; };
  return near(got.r, colour.r) && near(got.g, colour.g) && near(got.b, colour.b);
}

// A wall's centre and its outward direction, from the building's own
// corners (as the building keeps them, clockwise).
struct tWall {
  double x, y, dx, dy;
};
tWall WallOf(const CPrimitive2Building& b, int f, double cx, double cy) {
  const int n = b.m_nNumOfVertices;
  const double* p = &b.m_Vertices[3 * size_t(f - 1)];
  const double* q = &b.m_Vertices[3 * size_t(f % n)];
  tWall w{(p[0] + q[0]) / 2, (p[2] + q[2]) / 2, 0, 0};
  const double len = std::hypot(w.x - cx, w.y - cy);
  w.dx = (w.x - cx) / len;
  w.dy = (w.y - cy) / len;
  return w;
}

const Rgba kRoof{96, 96, 96, 255};

TEST_F(FacePicture, EachWallShowsItsColourAndTheRidgeStandsAboveTheWalls) {
  auto b = Make();
  const COLORREF colours[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
  const Rgba rgba[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
  for (int w = 0; w < 4; ++w) b->SetSideColor(w + 1, colours[w], 1);
  b->SetSideColor(0, 0x606060, 1);
  b->SetRoofStyle(CPrimitive2Building::kRoofPitched);
  ASSERT_EQ(b->m_nRoofStyle, CPrimitive2Building::kRoofPitched);
  ASSERT_EQ(b->Draw(), 1);
  for (int f = 1; f <= 4; ++f) {
    SCOPED_TRACE(f);
    const tWall w = WallOf(*b, f, cx, cy);
    Draw(From(cx, cy, w.dx, w.dy));
    Save(("wall" + std::to_string(f)).c_str());
    const Rgba centre = At(w.x, kHeight / 2, w.y);
    EXPECT_TRUE(Shaded(centre, rgba[f - 1])) << Show(centre);
    // Above the wall the roof rises to its ridge, and above the ridge there
    // is no roof.
    const double row = orvtest::ProjectToPixel(w.x, kHeight, w.y).y;
    const double ridge = orvtest::ProjectToPixel(cx, kHeight + 8, cy).y;
    EXPECT_LT(ridge, row - 3);
    const Rgba top = At(cx, kHeight + 7.5, cy);
    EXPECT_TRUE(Shaded(top, kRoof)) << Show(top);
    const Rgba above = At(cx, kHeight + 12, cy);
    EXPECT_FALSE(Shaded(above, kRoof)) << Show(above);
  }
  // From straight above the slopes and the top meet without a gap: every
  // point of the roof between the wall tops and the top shows the roof.
  Draw(_MPTVIEWPOINT{cx, 200, cy, -90, 0, 0});
  Save("above");
  int wrong = 0, probes = 0;
  for (int f = 1; f <= 4; ++f) {
    const tWall w = WallOf(*b, f, cx, cy);
    for (double along : {-0.4, 0.0, 0.4})
      for (double t : {0.1, 0.5, 0.9, 1.2}) {
        // From the wall top (t = 0) towards the centre, along the wall.
        const double x = w.x + (cx - w.x) * t * 0.5 - w.dy * along * kSide;
        const double y = w.y + (cy - w.y) * t * 0.5 + w.dx * along * kSide;
        ++probes;
        wrong += !Shaded(At(x, kHeight + 4 * t, y), kRoof);
      }
  }
  EXPECT_EQ(wrong, 0) << "of " << probes;
  EXPECT_TRUE(shown.empty());
}

}  // namespace

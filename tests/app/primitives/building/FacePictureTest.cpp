// Style-1 buildings through the real OpenGL path over the flat grey
// database: a 40 m square building 20 m high with red, green, blue and
// yellow walls and a pitched grey roof seen from each side in turn: each
// wall's centre shows its colour (shaded by the light) from the side that
// faces the camera, the roof's ridge stands above the walls, and seen from
// above the slopes and the top meet without a gap. Walls wearing a picture
// of four coloured quarters show every quarter where the wall's texture
// coordinates lay it: upright, not mirrored, repeated as the tiling says;
// a flat roof wearing it shows it whole, turned with the roof.
// The session runs without the GUI toolkit, as the plug-in does without a
// display: the picture's pixels reach the texture all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/primitives/building/Building.h"
#include "tests/app/primitives/base/ShapePictureFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/image/PngImage.h"

namespace face_picture_test {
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
  // The camera out from the centre towards (dx, dy), 150 m out and 60 m up
  // unless told, looking back at the building.
  static _MPTVIEWPOINT From(double cx, double cy, double dx, double dy, double out = 150, double up = 60,
                            double pitch = -15) {
    const double yaw = std::atan2(dx, -dy) * 180 / M_PI;
    return _MPTVIEWPOINT{cx + out * dx, up, cy + out * dy, pitch, yaw, 0};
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

// The picture's quarters, top row first: left, right.
const Rgba kQuarters[2][2] = {{{255, 255, 0, 255}, {255, 0, 255, 255}}, {{0, 255, 255, 255}, {0, 0, 255, 255}}};

std::string QuarterPng(int side) {
  const std::vector<uint8_t> png = orvtest::EncodeQuartersPng(side, kQuarters);
  return std::string(png.begin(), png.end());
}

TEST_F(FacePicture, TexturedWallsShowThePictureUprightAndTiledAsSet) {
  const std::string file = dir.file("quarters.png");
  ASSERT_TRUE(orvtest::WriteFile(file, QuarterPng(64)));
  // Copies of the picture across a 40 m wall and up its 20 m.
  const struct {
    const char* name;
    int tiling;
    double scaleX, scaleY;
    int across, up;
  } cases[] = {
      {"whole picture", 0, 1, 1, 1, 1},
      {"tiling 0 repeats it by the scales", 0, 2, 1, 2, 1},
      {"tiling 1 repeats it every scale metres", 1, 20, 10, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = Make();
    b->SetSideColor(0, 0x606060, 1);
    for (int f = 1; f <= 4; ++f) ASSERT_EQ(b->SetSideTexture(f, CString(file.c_str()), c.tiling, c.scaleX, c.scaleY, 1), 1);
    ASSERT_EQ(b->GetSideFillType(), 1);
    ASSERT_EQ(b->Draw(), 1);
    for (int f : {1, 3}) {
      SCOPED_TRACE(f);
      const tWall w = WallOf(*b, f, cx, cy);
      Draw(From(cx, cy, w.dx, w.dy, 70, 10, 0));
      Save(("textured" + std::to_string(f)).c_str());
      // Seen from outside the wall runs from its second corner (left) to
      // its first (right); the picture's top row is at the wall's top.
      const int n = b->m_nNumOfVertices;
      const double* right = &b->m_Vertices[3 * size_t(f - 1)];
      const double* left = &b->m_Vertices[3 * size_t(f % n)];
      int wrong = 0, probes = 0;
      for (int i = 0; i < 2 * c.across; ++i)
        for (int j = 0; j < 2 * c.up; ++j) {
          // The middle of each quarter of each copy.
          const double a = (i + 0.5) / (2 * c.across), t = (j + 0.5) / (2 * c.up);
          const Rgba got = At(left[0] + a * (right[0] - left[0]), kHeight * (1 - t), left[2] + a * (right[2] - left[2]));
          const Rgba want = kQuarters[j % 2][i % 2];
          ++probes;
          if (!Shaded(got, want)) {
            ++wrong;
            ADD_FAILURE() << "copy " << i / 2 << "," << j / 2 << " quarter " << i % 2 << "," << j % 2 << ": "
                          << Show(got) << " instead of " << Show(want);
          }
        }
      EXPECT_EQ(wrong, 0) << "of " << probes;
    }
  }
  EXPECT_TRUE(shown.empty());
}

TEST_F(FacePicture, ATexturedFlatRoofShowsTheWholePictureOnce) {
  const std::string file = dir.file("quarters.png");
  ASSERT_TRUE(orvtest::WriteFile(file, QuarterPng(64)));
  auto b = Make();
  ASSERT_EQ(b->SetSideTexture(0, CString(file.c_str()), 0, 1, 1, 1), 1);
  ASSERT_EQ(b->GetRoofFillType(), CFace::kFillTexture);
  ASSERT_EQ(b->Draw(), 1);
  Draw(_MPTVIEWPOINT{cx, 120, cy, -90, 0, 0});
  Save("roof");
  // The roof's quarters, taken clockwise on the screen around its centre:
  // each shows one quarter of the picture, and they follow the picture's
  // own clockwise order (top left, top right, bottom right, bottom left)
  // from wherever it starts: laid whole and turned with the roof, neither
  // cut, scrambled nor mirrored.
  const double q = kSide / 4;
  const double at[4][2] = {{-q, -q}, {q, -q}, {q, q}, {-q, q}};
  const orvtest::tScreenPixel centre = orvtest::ProjectToPixel(cx, kHeight, cy);
  std::vector<std::pair<double, int>> around;  // screen angle, picture quarter (row * 2 + column)
  for (const auto& p : at) {
    const orvtest::tScreenPixel s = orvtest::ProjectToPixel(cx + p[0], kHeight, cy + p[1]);
    const Rgba got = At(cx + p[0], kHeight, cy + p[1]);
    int quarter = -1;
    for (int j = 0; j < 4; ++j)
      if (Shaded(got, kQuarters[j / 2][j % 2])) quarter = j;
    EXPECT_NE(quarter, -1) << Show(got);
    around.emplace_back(std::atan2(s.y - centre.y, s.x - centre.x), quarter);
  }
  std::sort(around.begin(), around.end());
  const int clockwise[4] = {0, 1, 3, 2};
  const int start = int(std::find(clockwise, clockwise + 4, around[0].second) - clockwise);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(around[size_t(k)].second, clockwise[(start + k) % 4]) << k;
  EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace face_picture_test

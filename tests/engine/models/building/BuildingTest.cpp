// One extruded building: its point order and wall flags, triangles and
// outline, shading by the light, fog and visibility distances, and picking.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/models/building/BuildingFixture.h"

namespace orvtest {
namespace building_test {
namespace {

using Building = BuildingFixture;

std::vector<double> Corner(const CBuilding* b, int i) {
  return {b->m_pVertices[3 * i], b->m_pVertices[3 * i + 1], b->m_pVertices[3 * i + 2]};
}

TEST_F(Building, ClockwiseRoofIsReversedAndItsWallFlagsFollowTheirWalls) {
  // Counter-clockwise: kept as given.
  const std::vector<double> ccw = Box(0, 0, 10, 10, 0, 20);
  CBuilding* kept = Make(ccw);
  EXPECT_FALSE(kept->Reversed());
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(Corner(kept, i), (std::vector<double>{ccw[3 * i], ccw[3 * i + 1], ccw[3 * i + 2]})) << i;

  // Clockwise with the wall from (0, 0) to (0, 10) missing (the caller's
  // wall 0): reversed, and the missing wall still joins those corners.
  const std::vector<double> cw = Box(0, 0, 10, 10, 0, 20, true);
  const int flags[4] = {0, 1, 1, 1};
  CBuilding* b = Make(cw, flags);
  ASSERT_TRUE(b->Reversed());
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE("corner " + std::to_string(k));
    EXPECT_EQ(Corner(b, k), (std::vector<double>{cw[3 * (3 - k)], 20, cw[3 * (3 - k) + 2]}));
    EXPECT_EQ(Corner(b, k + 4), (std::vector<double>{cw[3 * (3 - k)], 0, cw[3 * (3 - k) + 2]}));
  }
  EXPECT_EQ(std::vector<int>(b->m_pWallFlags, b->m_pWallFlags + 4), (std::vector<int>{1, 1, 0, 1}));
  const std::vector<double> a = Corner(b, 2), c = Corner(b, 3);
  EXPECT_EQ((std::vector<double>{a[0], a[2], c[0], c[2]}), (std::vector<double>{0, 10, 0, 0}));
  EXPECT_EQ(b->WallCount(), 3);
}

// The box of the points as built: a height bound on a ground-relative height
// of 0 (-8,000,000) is taken from the point after it; the last point has
// none after it and counts as it stands.
TEST_F(Building, HeightBoundOnGroundZeroIsTakenFromTheNextPoint) {
  struct tCase {
    const char* what;
    double base[4];
    double low, high;
  };
  const tCase cases[] = {
      {"ground-level corners between others", {-8e6, 2, -8e6, 3}, 2, 20},
      {"the last corner at ground level", {4, 2, 3, -8e6}, -8e6, 20},
      {"no ground-level corner", {4, 2, 3, 1}, 1, 20},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> p = Box(0, 0, 10, 10, 0, 20);
    for (int k = 0; k < 4; ++k) p[3 * (4 + k) + 1] = c.base[k];
    const CBuilding* b = Make(p);
    EXPECT_EQ(b->m_dBoxMin[1], c.low);
    EXPECT_EQ(b->m_dBoxMax[1], c.high);
    EXPECT_EQ(b->m_dBoxMin[0], 0);
    EXPECT_EQ(b->m_dBoxMax[2], 10);
  }
}

// The 5B device vertices are named by 16-bit indices: 13,107 corners fit,
// one more is refused with an empty building.
TEST_F(Building, CornerCountIsBoundedByTheSixteenBitIndices) {
  for (int corners : {13107, 13108}) {
    SCOPED_TRACE(corners);
    std::vector<double> p;
    for (double y : {10.0, 0.0})
      for (int k = 0; k < corners; ++k) {
        const double a = 2 * 3.141592653589793 * k / corners;
        p.insert(p.end(), {100 * std::cos(a), y, 100 * std::sin(a)});
      }
    const CBuilding* b = Make(p);
    EXPECT_EQ(b->m_nVertices, corners == 13107 ? 2 * corners : 0);
  }
}

TEST_F(Building, MissingWallHasNoTrianglesNoColourAndNoOutline) {
  const int flags[4] = {1, 0, 1, 1};
  CBuilding* b = Make(Box(0, 0, 10, 10, 0, 20), flags);
  ASSERT_FALSE(b->Reversed());
  EXPECT_EQ(b->WallCount(), 3);
  // Walls 0, 2 and 3: vertices from B + 4k with B = 4.
  const std::vector<uint16_t> triangles(b->m_pWallTriangles, b->m_pWallTriangles + 18);
  EXPECT_EQ(triangles, (std::vector<uint16_t>{4, 7, 5, 5, 7, 6, 12, 15, 13, 13, 15, 14, 16, 19, 17, 17, 19, 18}));
  EXPECT_EQ(b->m_nMinWallIndex, 4);
  EXPECT_EQ(b->m_nMaxWallIndex, 19);
  EXPECT_EQ(b->m_pRenderColors[1], 0u) << "the missing wall takes no colour";
  EXPECT_NE(b->m_pRenderColors[0], 0u);
  EXPECT_EQ(b->m_pEdges, nullptr) << "no outline before an outline colour";
  b->SetOutlineColor(0, 0, 0, 1);
  // Roof edges of walls 0, 2, 3; corner segments at corners 3 and 0 only.
  EXPECT_EQ(std::vector<uint16_t>(b->m_pEdges, b->m_pEdges + b->m_nEdgeIndices),
            (std::vector<uint16_t>{4, 5, 13, 14, 12, 13, 17, 18, 16, 17}));
  EXPECT_EQ(b->m_dwOutlineColor, 0xFF000000u);
}

// The layer draws cap and walls as one list: the cap's triangles first (a fan
// over the roof corners when convex, its triangulation when not), then the
// walls that exist.
TEST_F(Building, SurfaceListsTheCapBeforeTheWalls) {
  const int flags[4] = {1, 0, 1, 1};
  CBuilding* square = Make(Box(0, 0, 10, 10, 0, 20), flags);
  std::vector<uint16_t> expected{0, 1, 2, 0, 2, 3};
  expected.insert(expected.end(), square->m_pWallTriangles, square->m_pWallTriangles + 18);
  EXPECT_EQ(square->SurfaceTriangles(), expected);
  EXPECT_EQ(square->MaxSurfaceIndex(), 19);

  // An L-shaped roof, counter-clockwise: triangulated, not a fan.
  const std::vector<double> l{0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20};  // (x, z) corners
  std::vector<double> points;
  for (int half = 0; half < 2; ++half)
    for (int i = 0; i < 6; ++i) points.insert(points.end(), {l[2 * i], half ? 0.0 : 20.0, l[2 * i + 1]});
  CBuilding* ell = Make(points);
  ASSERT_FALSE(ell->Reversed());
  ASSERT_EQ(ell->m_nTriangles, 4);
  std::vector<uint16_t> cap(ell->m_pTriangles, ell->m_pTriangles + 12);
  cap.insert(cap.end(), ell->m_pWallTriangles, ell->m_pWallTriangles + 36);
  EXPECT_EQ(ell->SurfaceTriangles(), cap);
  EXPECT_EQ(ell->MaxSurfaceIndex(), 6 + 4 * 5 + 3);
}

TEST_F(Building, WallsAreShadedByTheirAngleToTheLight) {
  gm.SetLightPosition(0, 0, -1);  // along wall 0's outward normal
  struct tCase {
    const char* name;
    int wall;
    double factor;
  };
  CBuilding* b = Make(Box(0, 0, 10, 10, 0, 20));
  for (const tCase& c : {tCase{"facing the light", 0, 1.0}, tCase{"facing away", 2, 0.2},
                         tCase{"at right angles", 1, 0.6}, tCase{"at right angles too", 3, 0.6},
                         tCase{"the roof, upward", 4, 0.6}}) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(b->ShadeFactor(c.wall), c.factor, 1e-12);
    double r = 1, g = 0.5, bl = 0.25;
    b->ShadeWall(c.wall, r, g, bl);
    EXPECT_NEAR(r, c.factor, 1e-12);
    EXPECT_NEAR(bl, 0.25 * c.factor, 1e-12);
  }
  // The grey of a new building: 0.7 facing the light, 0.42 at right angles.
  EXPECT_NEAR((b->m_pRenderColors[0] >> 16 & 0xFF) / 255.0, 0.7, 1.0 / 255);
  EXPECT_NEAR((b->m_pRenderColors[1] >> 16 & 0xFF) / 255.0, 0.42, 1.0 / 255);
  EXPECT_EQ(b->m_pRenderColors[0] >> 24, 0xFFu);
  gm.SetLightPosition(0, 1, 0);  // straight above: the roof at full light
  EXPECT_NEAR(b->ShadeFactor(4), 1.0, 1e-12);
}

TEST_F(Building, ShadedWallsToggleBetweenBaseAndShadedColours) {
  gm.SetLightPosition(1, 0, 0);
  CBuilding* b = Make(Box(0, 0, 10, 10, 0, 20));
  b->SetFillColor(0.9, 0.5, 0.3, 1);
  const std::vector<uint32_t> shaded(b->m_pRenderColors, b->m_pRenderColors + 5);
  EXPECT_EQ(b->SetShadedWalls(0), 4);
  EXPECT_EQ(std::vector<uint32_t>(b->m_pRenderColors, b->m_pRenderColors + 4),
            std::vector<uint32_t>(b->m_pBaseColors, b->m_pBaseColors + 4));
  EXPECT_NE(std::vector<uint32_t>(b->m_pRenderColors, b->m_pRenderColors + 4),
            std::vector<uint32_t>(shaded.begin(), shaded.begin() + 4));
  b->SetShadedWalls(1);
  EXPECT_EQ(std::vector<uint32_t>(b->m_pRenderColors, b->m_pRenderColors + 5), shaded);
}

TEST_F(Building, WallColourOutsideTheWallsAndRoofChangesNothing) {
  CBuilding* b = Make(Box(0, 0, 10, 10, 0, 20));
  const std::vector<uint32_t> base(b->m_pBaseColors, b->m_pBaseColors + 5);
  const std::vector<uint32_t> render(b->m_pRenderColors, b->m_pRenderColors + 5);
  for (int i : {-1, 5, 6}) {
    b->SetWallColor(i, 1, 0, 0, 1);
    EXPECT_EQ(std::vector<uint32_t>(b->m_pBaseColors, b->m_pBaseColors + 5), base) << i;
    EXPECT_EQ(std::vector<uint32_t>(b->m_pRenderColors, b->m_pRenderColors + 5), render) << i;
  }
  b->SetWallColor(4, 0, 0, 1, 1);  // the roof
  EXPECT_EQ(b->m_pBaseColors[4], 0xFF0000FFu);
  EXPECT_EQ(b->m_dwFillColor, 0xFFFFFFFFu) << "the fill colour is left as it was";
}

TEST_F(Building, FogBlendsColoursAndEndsTheBuildingBeyondItsEnd) {
  gm.m_FogStart = 100, gm.m_FogEnd = 200;
  gm.m_FogColor = 0x000000FF;  // red, in the low byte
  CBuilding* b = Make(Box(0, 0, 10, 10, 0, 20));
  b->SetShadedWalls(0);
  b->SetFillColor(0, 0, 1, 1);  // blue
  auto* o = static_cast<CRecording3DObject*>(b->m_p3DObject);
  ASSERT_NE(o, nullptr);
  struct tCase {
    const char* name;
    double distance;
    float minVisible;
    int drawn;
    uint32_t colour;  // of every vertex when drawn
  };
  const int w = int(255 * 0.5);
  const uint32_t blended = 0xFF000000u | uint32_t((255 * (255 - w)) >> 8) << 16 | uint32_t((255 * w) >> 8);
  for (const tCase& c : {tCase{"before the fog", 50, -1, 1, 0xFF0000FFu}, tCase{"half way into it", 150, -1, 1, blended},
                         tCase{"beyond its end", 250, -1, 0, 0}, tCase{"nearer than the minimum", 50, 80, 0, 0},
                         tCase{"beyond the minimum", 90, 80, 1, 0xFF0000FFu}}) {
    SCOPED_TRACE(c.name);
    b->m_dDistFromCamera = c.distance;
    b->m_fMinVisibleDist = c.minVisible;
    ASSERT_EQ(b->SetRenderColors(&gm), c.drawn);
    if (!c.drawn) continue;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(o->TL()[size_t(i)].colour, c.colour) << i;
  }
}

TEST_F(Building, OutlineIsDrawnOnlyWithSegmentsAndAVisibleColour) {
  CBuilding* b = Make(Box(0, 0, 10, 10, 0, 20));
  b->m_dDistFromCamera = 10;
  EXPECT_EQ(b->m_pEdges, nullptr);
  b->SetOutlineColor(1, 1, 1, 0);
  EXPECT_EQ(b->SetRenderOutlineColor(&gm), 0) << "alpha 0";
  b->SetOutlineColor(1, 1, 0, 1);
  EXPECT_EQ(b->SetRenderOutlineColor(&gm), 1);
  EXPECT_EQ(static_cast<CRecording3DObject*>(b->m_p3DObject)->TL()[19].colour, 0xFFFFFF00u);
}

TEST_F(Building, PickHitsTheNearestFaceUnderThePoint) {
  // A box 20 m wide straddling the view axis, its near wall 90 m ahead.
  CBuilding* b = Make(Box(-10, -110, 10, -90, -10, 10));
  double depth = 0;
  ASSERT_EQ(b->PointOnBuilding(100, 100, &depth), 1);
  EXPECT_NEAR(depth, 90, 0.5);
  EXPECT_EQ(b->PointOnBuilding(5, 5, &depth), 0);
}

}  // namespace
}  // namespace building_test
}  // namespace orvtest

// Primitive placement, each case run on a flat world (metres) and on a globe
// (geographic vertices, earth-centred metres): ground-relative heights
// resolved against a terrain double, keeping the coded heights without
// terrain, SetPosition of a height alone, the position across the date line,
// absolute scaling, orientation undone exactly, and the empty primitive's
// box.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/objects/primitive/Primitive.h"
#include "tests/engine/objects/primitive/TerrainDouble.h"
#include "tests/support/ParamName.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

struct tWorld {
  const char* what;
  bool globe;
  // The ground point (x, z) the shapes sit around, and the half size of a
  // shape in the world's ground units.
  double x, z, half;
};

const tWorld kWorlds[] = {
    {"flat world", false, 1000, 2000, 100},
    {"globe", true, 10, 20, 0.001},
};

class Placement : public testing::TestWithParam<tWorld> {
 protected:
  Placement() {
    g_pGraphicsManager = &gm;
    if (GetParam().globe) {
      gm.m_LatLongEngine = 1;
      gm.m_PolygonalEngine = 1;
      gm.m_LeftHanded = 1;
    }
  }
  ~Placement() override { ResetGraphicsManagerGlobals(); }

  // A closed square about the world's ground point, corner heights h[0..3].
  std::unique_ptr<CPrimitive> Square(const double* h) const {
    const tWorld& w = GetParam();
    const double c[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    std::vector<double> v;
    for (int i = 0; i < 4; ++i) v.insert(v.end(), {w.x + c[i][0] * w.half, h[i], w.z + c[i][1] * w.half});
    return std::make_unique<CPrimitive>(4, v.data(), 1);
  }
  // Vertex i in the world's own terms: (x, height, z), or on the globe
  // (longitude, height, latitude).
  static const double* Own(const CPrimitive& p, int i) {
    return (p.m_pGeoVertices != nullptr ? p.m_pGeoVertices : p.m_pVertices) + 3 * i;
  }
  static const double* OwnPosition(const CPrimitive& p) {
    return p.m_pGeoPosition != nullptr ? p.m_pGeoPosition : p.m_dPosition;
  }

  orvtest::CNullGraphicsManager gm;
};

TEST_P(Placement, GroundRelativeHeightsStandOnTheTerrain) {
  primtest::CTerrainDouble terrain(120);
  const double h[4] = {-8000000, -7999990, -1000000, -8000000};
  auto p = Square(h);
  EXPECT_EQ(p->SetHeights(0), 1);
  EXPECT_EQ(p->m_bHeightsSet, 1);
  EXPECT_EQ(Own(*p, 0)[1], 120);
  EXPECT_EQ(Own(*p, 1)[1], 130);
  EXPECT_EQ(Own(*p, 2)[1], -1000000);  // absolute
  EXPECT_EQ(Own(*p, 3)[1], 120);
  EXPECT_EQ(p->m_pGroundOffsets[1], 10);
  EXPECT_EQ(p->m_pGroundOffsets[2], kAbsoluteHeight);
  if (GetParam().globe) {
    // The earth-centred vertex follows: 120 m above the sphere, within the
    // single-precision ratio the engine scales by.
    const double* m = p->m_pVertices;
    EXPECT_NEAR(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]) - kEarthRadius, 120, 1.0);
  }
  // Asked at the vertices' ground points, in the world's ground units.
  ASSERT_FALSE(terrain.asked.empty());
  EXPECT_NEAR(terrain.asked[0].first, GetParam().x - GetParam().half, 1e-6);
}

// A ground-relative point moved over ground of one height (a vehicle's
// label driving over flat terrain): SetPosition writes its vertex back in
// the ground-relative form while its position keeps the height it had, and
// the next SetHeights stands the vertex on the terrain again.
TEST_P(Placement, AMovedGroundPointStandsOnTheTerrainAgain) {
  if (GetParam().globe) GTEST_SKIP() << "a globe keeps a point's geographic height in its own form";
  primtest::CTerrainDouble terrain(120);
  const tWorld& w = GetParam();
  const double v[3] = {w.x, -7999990, w.z};
  CPrimitive p(1, v, 0);
  p.m_nKind = kPrimPoint;
  p.SetPosition(w.x, -7999990, w.z);
  ASSERT_EQ(p.SetHeights(0), 1);
  ASSERT_EQ(p.m_pVertices[1], 130);
  for (int step = 1; step <= 2; ++step) {
    p.SetPosition(w.x + step * w.half, -7999990, w.z);
    EXPECT_EQ(p.SetHeights(0), 1) << step;
    EXPECT_EQ(p.m_pVertices[0], w.x + step * w.half) << step;
    EXPECT_EQ(p.m_pVertices[1], 130) << "step " << step << ": the vertex kept its ground-relative form";
  }
}

TEST_P(Placement, WithoutTerrainTheCodedHeightsStay) {
  primtest::CTerrainDouble terrain(120);
  terrain.available = false;
  const double h[4] = {-8000000, -7999990, -1000000, -8000000};
  auto p = Square(h);
  std::vector<double> before(p->m_pVertices, p->m_pVertices + 3 * p->m_nVertices);
  EXPECT_EQ(p->SetHeights(0), 0);
  EXPECT_EQ(p->m_bHeightsSet, 0);
  EXPECT_EQ(std::vector<double>(p->m_pVertices, p->m_pVertices + 3 * p->m_nVertices), before);
  EXPECT_EQ(p->m_pGroundOffsets[0], 0);
  EXPECT_EQ(p->m_pGroundOffsets[1], 10);
  // A globe keeps the height above the ground as the geographic height.
  EXPECT_EQ(Own(*p, 1)[1], GetParam().globe ? 10 : -7999990);
}

TEST_P(Placement, SetPositionOfAHeightAloneMovesOnlyTheHeight) {
  const double h[4] = {10, 20, 10, 0};
  auto p = Square(h);
  std::vector<double> before(Own(*p, 0), Own(*p, 0) + 3 * p->m_nVertices);
  const double oldHeight = OwnPosition(*p)[1];
  EXPECT_EQ(oldHeight, 10);
  p->SetPosition(kKeepCoordinate, 50, kKeepCoordinate);
  EXPECT_EQ(OwnPosition(*p)[1], 50);
  for (int i = 0; i < p->m_nVertices; ++i) {
    EXPECT_EQ(Own(*p, i)[0], before[3 * i]) << i;
    EXPECT_EQ(Own(*p, i)[2], before[3 * i + 2]) << i;
    EXPECT_EQ(Own(*p, i)[1], before[3 * i + 1] + 50 - oldHeight) << i;
  }
  EXPECT_EQ(p->m_bChanged, 1);
}

TEST_P(Placement, PolygonAcrossTheDateLineIsPlacedOnIt) {
  const double v[12] = {179, 0, 10, -179, 0, 10, -179, 0, 11, 179, 0, 11};
  CPrimitive p(4, v, 1);
  // On a globe the meridian between 179 and -179 is -180; on a flat world
  // these are plain metres with their mean.
  EXPECT_EQ(OwnPosition(p)[0], GetParam().globe ? -180 : 0);
  EXPECT_EQ(OwnPosition(p)[2], 10.5);
}

TEST_P(Placement, ScaleIsAbsoluteNotCumulative) {
  const double h[4] = {10, 30, 10, 30};
  auto p = Square(h);
  const double* c = OwnPosition(*p);
  const double centre[3] = {c[0], c[1], c[2]};
  std::vector<double> start(Own(*p, 0), Own(*p, 0) + 3 * p->m_nVertices);
  auto expectScaled = [&](const double* f) {
    for (int i = 0; i < p->m_nVertices; ++i)
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(Own(*p, i)[k], centre[k] + (start[3 * i + k] - centre[k]) * f[k], 1e-9) << i << " " << k;
  };
  p->Scale(2, 2, 2);
  p->Scale(2, 2, 2);
  const double twice[3] = {2, 2, 2};
  expectScaled(twice);
  p->Scale(1, 1, 1);
  p->Scale(0, -1, 2);  // factors of 0 or less count as 1
  const double onlyZ[3] = {1, 1, 2};
  expectScaled(onlyZ);
  EXPECT_EQ(p->m_dScale[0], 1);
  EXPECT_EQ(p->m_dScale[2], 2);
}

TEST_P(Placement, OrientationUndoneRestoresEveryVertex) {
  const double h[4] = {10, 40, 25, 0};
  auto p = Square(h);
  std::vector<double> start(p->m_pVertices, p->m_pVertices + 3 * p->m_nVertices);
  p->SetOrientation(0.3, 1.1, -0.7);
  double moved = 0;
  for (int i = 0; i < 3 * p->m_nVertices; ++i) moved = std::max(moved, std::fabs(p->m_pVertices[i] - start[i]));
  EXPECT_GT(moved, 1.0);
  p->SetOrientation(0, 0, 0);
  for (int i = 0; i < 3 * p->m_nVertices; ++i) EXPECT_NEAR(p->m_pVertices[i], start[i], 1e-9) << i;
  // The stored angles do nothing, and no increment does nothing.
  const std::vector<double> rest(p->m_pVertices, p->m_pVertices + 3 * p->m_nVertices);
  p->SetOrientation(0, 0, 0);
  p->Rotate(0, 0, 0);
  EXPECT_EQ(std::vector<double>(p->m_pVertices, p->m_pVertices + 3 * p->m_nVertices), rest);
}

TEST_P(Placement, EmptyPrimitiveHasAnEmptyBox) {
  CPrimitive empty;
  CPrimitive none(0, nullptr, 1);
  for (CPrimitive* p : {&empty, &none}) {
    p->m_dBoxMin[0] = p->m_dBoxMax[0] = 7;  // stale values go
    EXPECT_EQ(p->GetBoundingBox(), 1);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(p->m_dBoxMin[k], 0);
      EXPECT_EQ(p->m_dBoxMax[k], 0);
    }
    EXPECT_EQ(p->m_dBoxDiagonal, 0);
    p->CalcMinMax();
    EXPECT_EQ(p->m_dExtent[2], 0);
    double min[3], max[3];
    p->GetWorldBox(min, max, 1);
    EXPECT_EQ(p->SetHeights(0), 1);  // nothing to lift
    p->SetOrientation(0.5, 0.5, 0.5);
    p->Scale(2, 2, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Worlds, Placement, testing::ValuesIn(kWorlds), orvtest::NameFromWhat());

// The camera's distance to a segment: to its nearest point when that lies
// between the ends, whatever the rounding of a coordinate the segment keeps
// level (here y at 0.1, which the interpolation gives back as 0.0999...).
TEST(PrimitiveDistance, ASegmentsNearestPointLiesBetweenItsEnds) {
  CPrimitive p;
  struct tCase {
    double a[3], b[3], expected;
  } cases[] = {
      {{-17, 0.1, 5}, {33, 0.1, 5}, std::sqrt(0.01 + 25)},
      {{-10, 0, -100}, {10, 0, -100}, 100},
      {{5, 0, 0}, {9, 0, 0}, 5},  // beyond an end: that end
  };
  for (const tCase& c : cases)
    EXPECT_NEAR(p.GetDist(c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2]), c.expected, 1e-9) << c.a[0] << " to " << c.b[0];
}

}  // namespace

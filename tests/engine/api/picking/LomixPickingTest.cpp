// Picking through the engine interface over drawn frames of the cell
// databases (flat and globe): a terrain pixel answers the place whose source
// colour it shows and that, at the drawn surface's height, projects back
// onto it (on the globe the answer carries the terrain's own height, above
// the drawn mesh); a sky pixel answers a far point along the view; pixels
// outside the view and a pending resize change nothing or answer nothing;
// the thin variants answer as the full call.
#include "engine/api/picking/LomixPicking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "tests/engine/api/picking/PickingProbes.h"
#include "tests/engine/api/terrain/LomixDbProbes.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

using orvtest::LomixSession;

using picktest::kAllKinds;
using picktest::Options;
using picktest::Project;

bool IsGlobe(const char* db) { return std::string(db) == viewdbs::kGlobeName; }

// The source image's pixel under a database point.
void ImagePixel(const char* db, const _LomixVec& p, double* ix, double* iy) {
  if (IsGlobe(db)) {
    *ix = (p.x + 180) * viewdbs::kGlobeWidth / 360;
    *iy = (90 - p.z) * viewdbs::kGlobeHeight / 180;
  } else {
    *ix = p.x;
    *iy = -p.z;
  }
}

// The terrain height at a database point: the terrain's own, or that of the
// surface as drawn (the terrain engine's marker for its drawn mesh).
double HeightAt(const _LomixVec& p, bool asDrawn) {
  double* const kHeightAsDrawn = reinterpret_cast<double*>(uintptr_t{1});
  _MPTVIEWPOINT at{p.x, p.y, p.z, 0, 0, 0};
  double height = -99999;
  EXPECT_EQ(LomixMPTGetHeight(&at, &height, 0, 0, asDrawn ? kHeightAsDrawn : nullptr, 0, nullptr, nullptr), 0)
      << "at " << p.x << "," << p.z;
  return height;
}

struct tTerrainRow {
  const char* name;
  const char* db;
  _MPTVIEWPOINT camera;
  double margin;  // image pixels kept from a cell's border (the filtering there mixes cells)
};

TEST(LomixPickingTest, TerrainPixelsAnswerThePlaceTheyShow) {
  const tTerrainRow rows[] = {
      {"flat, straight down", viewdbs::kFlatName, lomixdb::FlatNadir({5, 5}), 2},
      {"flat, oblique", viewdbs::kFlatName, _MPTVIEWPOINT{500, 300, -600, -60, 30, 0}, 2},
      {"globe, straight down", viewdbs::kGlobeName, lomixdb::GlobeNadir({9, 4}), 3},
      {"globe, oblique", viewdbs::kGlobeName, _MPTVIEWPOINT{-2, 1000000, 38, -60, 30, 0}, 3},
  };
  for (const tTerrainRow& row : rows) {
    SCOPED_TRACE(row.name);
    LomixSession session(Options());
    ASSERT_EQ(session.Start(), 0) << session.Error();
    ASSERT_EQ(session.Load(lomixdb::Db(row.db)), 0) << session.Error();
    ASSERT_EQ(picktest::DrawView(session, row.camera), 0) << session.Error();
    const SwappedFrame frame = session.Frame();
    int compared = 0, probes = 0;
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 6; ++i, ++probes) {
        const int x = session.Width() * (2 * i + 1) / 12, y = session.Height() * (2 * j + 1) / 10;
        _LomixVec p{0, 0, 0};
        int type = kAllKinds;
        void* object = &type;
        ASSERT_EQ(LomixScreenToWorld(x, y, &p, &type, &object, 1), 0) << x << "," << y;
        EXPECT_EQ(type, 0) << x << "," << y;
        EXPECT_EQ(object, nullptr) << x << "," << y;
        // The place where the ray meets the surface as drawn: at that
        // surface's height it projects back onto the pixel.
        const double drawn = HeightAt(p, true);
        double sx = 0, sy = 0;
        ASSERT_TRUE(Project(_LomixVec{p.x, drawn, p.z}, &sx, &sy)) << x << "," << y;
        EXPECT_NEAR(sx, x, 1.0) << "pixel " << x << "," << y << " answered " << p.x << "," << p.y << "," << p.z;
        EXPECT_NEAR(sy, y, 1.0) << "pixel " << x << "," << y << " answered " << p.x << "," << p.y << "," << p.z;
        double ix = 0, iy = 0;
        ImagePixel(row.db, p, &ix, &iy);
        // Its height: the drawn surface's on the flat map; on the globe the
        // terrain's own height there (the ramp's, within its sampling),
        // which the drawn mesh, coarser on the sphere's curve, may lie
        // kilometres below: seen obliquely, the answer then projects a few
        // pixels off the pixel; straight down, along its ray.
        if (IsGlobe(row.db)) {
          EXPECT_DOUBLE_EQ(p.y, HeightAt(p, false)) << "pixel " << x << "," << y;
          EXPECT_NEAR(p.y, viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * ix / viewdbs::kGlobeWidth, 3)
              << "pixel " << x << "," << y;
        } else {
          EXPECT_NEAR(p.y, drawn, 0.01) << "pixel " << x << "," << y;
        }
        const double cx = std::fmod(ix, viewdbs::kCell), cy = std::fmod(iy, viewdbs::kCell);
        if (std::min({cx, cy, viewdbs::kCell - cx, viewdbs::kCell - cy}) < row.margin) continue;
        uint8_t want[3];
        orvtest::CellColour(int(ix), int(iy), viewdbs::kCell, want);
        EXPECT_TRUE(frame.PixelNear(x, y, Rgba{want[0], want[1], want[2], frame.At(x, y).a}, 2))
            << "pixel " << x << "," << y << " answered image pixel " << ix << "," << iy;
        ++compared;
      }
    EXPECT_GE(compared, probes / 2) << "too few probes away from the cells' borders";
    frame.SaveIfTestFailed();
  }
}

struct tSkyRow {
  const char* name;
  const char* db;
  _MPTVIEWPOINT camera;
  int leftCoords;
};

// A pixel of open sky answers kind 32, no object and the view direction
// 63,781,370 long, its third coordinate turned unless the database is
// left-handed; on a globe the terrain's height does not replace its height.
TEST(LomixPickingTest, ASkyPixelAnswersAFarPointAlongTheView) {
  const double pitch = 15;
  const tSkyRow rows[] = {
      {"flat, left-handed", viewdbs::kFlatName, _MPTVIEWPOINT{500, 300, -500, pitch, 40, 0}, 1},
      {"flat, right-handed", viewdbs::kFlatName, _MPTVIEWPOINT{500, 300, -500, pitch, 40, 0}, 0},
      {"globe, left-handed", viewdbs::kGlobeName, _MPTVIEWPOINT{10, 3000, 45, pitch, 70, 0}, 1},
      {"globe, right-handed", viewdbs::kGlobeName, _MPTVIEWPOINT{10, 3000, 45, pitch, 70, 0}, 0},
  };
  for (const tSkyRow& row : rows) {
    SCOPED_TRACE(row.name);
    LomixSession session(Options());
    ASSERT_EQ(session.Start(), 0) << session.Error();
    ASSERT_EQ(session.Load(lomixdb::Db(row.db)), 0) << session.Error();
    ASSERT_EQ(picktest::DrawView(session, row.camera), 0) << session.Error();
    ASSERT_EQ(g_bLeftCoords, 1) << "the cell databases run north to south";
    g_bLeftCoords = row.leftCoords;
    _LomixVec p{0, 0, 0};
    int type = kAllKinds;
    void* object = &type;
    const int rc = LomixScreenToWorld(session.Width() / 2, 2, &p, &type, &object, 1);
    g_bLeftCoords = 1;
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(type, kPickSky);
    EXPECT_EQ(object, nullptr);
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), kPickSkyDistance, 1.0);
    // The direction in the world's axes: its third coordinate as the
    // camera's world has it.
    const double d[3] = {p.x / kPickSkyDistance, p.y / kPickSkyDistance,
                         (row.leftCoords ? 1 : -1) * p.z / kPickSkyDistance};
    const CGraphicsManager& gm = *g_pGraphicsManager;
    // Up at the camera: the height axis on the flat map, away from the
    // earth's centre on the globe.
    double up[3] = {0, 1, 0};
    if (IsGlobe(row.db)) {
      const double r = std::sqrt(gm.m_CamPos[0] * gm.m_CamPos[0] + gm.m_CamPos[1] * gm.m_CamPos[1] +
                                 gm.m_CamPos[2] * gm.m_CamPos[2]);
      for (int k = 0; k < 3; ++k) up[k] = gm.m_CamPos[k] / r;
    }
    EXPECT_NEAR(d[0] * up[0] + d[1] * up[1] + d[2] * up[2], std::sin(pitch * M_PI / 180), 1e-3);
    // Straight ahead: a point along it projects onto the view's centre.
    double sx = 0, sy = 0, depth = 0, scale = 0;
    g_pGraphicsManager->TransformVertex(gm.m_CamPos[0] + 1000 * d[0], gm.m_CamPos[1] + 1000 * d[1],
                                        gm.m_CamPos[2] + 1000 * d[2], &sx, &sy, &depth, &scale);
    EXPECT_GT(depth, 0);
    EXPECT_NEAR(sx, gm.m_ViewportWidth / 2, 1.0);
    EXPECT_NEAR(sy, gm.m_ViewportHeight / 2, 1.0);
    // A mask of 0 or 32 asks for the terrain only and answers the sky alike.
    for (int mask : {0, kPickSky}) {
      type = mask;
      EXPECT_EQ(LomixScreenToWorld(session.Width() / 2, 2, &p, &type, nullptr, 1), 0);
      EXPECT_EQ(type, kPickSky) << "mask " << mask;
    }
    session.Frame().SaveIfTestFailed();
  }
}

TEST(LomixPickingTest, PixelsOutsideTheViewAndAPendingResize) {
  LomixSession session(Options());
  ASSERT_EQ(session.Start(), 0) << session.Error();
  ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session.Error();
  ASSERT_EQ(picktest::DrawView(session, lomixdb::FlatNadir({5, 5})), 0) << session.Error();
  const int w = session.Width(), h = session.Height();
  const struct {
    int x, y;
  } outside[] = {{-1, 0}, {0, -1}, {w, 0}, {0, h}, {w, h}};
  for (const auto& px : outside) {
    _LomixVec p{7, 8, 9};
    int type = kAllKinds | kPickPointOnObject;
    void* object = &p;
    EXPECT_EQ(LomixScreenToWorld(px.x, px.y, &p, &type, &object, 1), -32) << px.x << "," << px.y;
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 8);
    EXPECT_EQ(p.z, 9);
    EXPECT_EQ(type, kAllKinds | kPickPointOnObject) << "the wish for the point stays on a refusal";
    EXPECT_EQ(object, &p);
  }
  // The last pixels inside answer the terrain.
  for (const auto& px : {std::pair{w - 1, 0}, std::pair{0, h - 1}}) {
    int type = kAllKinds;
    void* object = nullptr;
    _LomixVec p{0, 0, 0};
    EXPECT_EQ(LomixScreenToWorld(px.first, px.second, &p, &type, &object, 1), 0);
    EXPECT_EQ(type, 0);
  }

  // The window changed size and the view has not followed yet: nothing.
  session.Window().Resize(w + 16, h);
  _LomixVec p{7, 8, 9};
  int type = kAllKinds;
  void* object = &p;
  EXPECT_EQ(LomixScreenToWorld(w / 2, h / 2, &p, &type, &object, 1), 0);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(p.z, 0);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(type, kAllKinds);
  session.Window().Resize(w, h);
  EXPECT_EQ(LomixScreenToWorld(w / 2, h / 2, &p, &type, &object, 1), 0);
  EXPECT_NE(p.x, 0);
}

// The thin variants: a local point and flags 0; 3D objects only; no next.
TEST(LomixPickingTest, TheThinVariantsAnswerAsTheFullCall) {
  LomixSession session(Options());
  ASSERT_EQ(session.Start(), 0) << session.Error();
  ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kGlobeName)), 0) << session.Error();
  ASSERT_EQ(picktest::DrawView(session, _MPTVIEWPOINT{10, 3000, 45, 15, 70, 0}), 0) << session.Error();
  const int x = session.Width() / 2;
  for (int y : {2, session.Height() - 3}) {
    SCOPED_TRACE(y);
    _LomixVec full{0, 0, 0}, first{1, 1, 1};
    int fullType = kAllKinds, type = kAllKinds;
    int marker = 0;
    void *fullObject = &marker, *object = &marker, *firstObject = &marker;
    ASSERT_EQ(LomixScreenToWorld(x, y, &full, &fullType, &fullObject, 0), 0);
    EXPECT_EQ(LomixGetObjectAtScreenCoord(x, y, &type, &object), 0);
    EXPECT_EQ(type, fullType);
    EXPECT_EQ(object, fullObject);
    EXPECT_EQ(LomixScreenTo3DFirst(x, y, &first, &firstObject), 0);
    EXPECT_EQ(firstObject, nullptr);
    EXPECT_DOUBLE_EQ(first.x, full.x);
    EXPECT_DOUBLE_EQ(first.y, full.y);
    EXPECT_DOUBLE_EQ(first.z, full.z);
    _LomixVec terrainOnly{0, 0, 0};
    EXPECT_EQ(LomixScreenTo3DFirst(x, y, &terrainOnly, nullptr), 0);
    EXPECT_DOUBLE_EQ(terrainOnly.x, full.x);
  }
  void* next = &session;
  EXPECT_EQ(LomixScreenTo3DNext(&next), 0);
  EXPECT_EQ(next, &session);
}

// Across the date line every longitude answered lies in [-180, 180), on
// both sides of it.
TEST(LomixPickingTest, LongitudesAcrossTheDateLineStayInRange) {
  LomixSession session(Options());
  ASSERT_EQ(session.Start(), 0) << session.Error();
  ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kGlobeName)), 0) << session.Error();
  ASSERT_EQ(picktest::DrawView(session, _MPTVIEWPOINT{179.5, 1500000, 10, -90, 0, 0}), 0) << session.Error();
  int east = 0, west = 0;
  for (int i = 0; i < 16; ++i) {
    _LomixVec p{0, 0, 0};
    int type = kAllKinds;
    void* object = nullptr;
    ASSERT_EQ(LomixScreenToWorld(session.Width() * (2 * i + 1) / 32, session.Height() / 2, &p, &type, &object, 1), 0);
    ASSERT_EQ(type, 0);
    EXPECT_GE(p.x, -180);
    EXPECT_LT(p.x, 180);
    (p.x > 0 ? east : west)++;
  }
  EXPECT_GT(east, 0);
  EXPECT_GT(west, 0);
}

}  // namespace

// Picking objects over a drawn flat map seen obliquely: a wall drawn in 3D,
// a polygon draped on the terrain, a hole draped over an object below the
// ground, a model added as a mesh, a label and a building. Each object is
// made through the interface on the terrain point that a pixel answers, and
// picked at the pixel it projects to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/api/labels/LomixLabels.h"
#include "engine/api/models/LomixLights.h"
#include "engine/api/models/LomixModels.h"
#include "engine/api/picking/LomixPicking.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/api/primitives/LomixPrimitiveCreate.h"
#include "engine/api/primitives/LomixPrimitiveSetters.h"
#include "engine/api/primitives/LomixPrimitiveSpecial.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/scene/LomixObjectsManager.h"
#include "tests/support/TempDir.h"
#include "tools/models/xwrite/XWriter.h"
#include "tests/engine/api/labels/LabelFiles.h"
#include "tests/engine/api/picking/PickingProbes.h"
#include "tests/engine/api/terrain/LomixDbProbes.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

using orvtest::LomixSession;
using picktest::kAllKinds;
using picktest::Project;

constexpr int kDrawOnTerrain = 1;
constexpr int kFilled = 1;
constexpr unsigned long kPickable = 0x10;  // object parameter: found by picks with flags 0
const _MPTVIEWPOINT kCamera{512, 260, -300, -30, 180, 0};

struct tPick {
  int rc;
  _LomixVec point;
  int type;
  void* object;
};

tPick Pick(double x, double y, int mask, unsigned long flags = 1) {
  tPick a{0, {0, 0, 0}, mask, nullptr};
  a.rc = LomixScreenToWorld(int(std::lround(x)), int(std::lround(y)), &a.point, &a.type, &a.object, flags);
  return a;
}

// A filled, shown polygon drawn in 3D (x, height, y triples).
void* Polygon3D(std::vector<double> xyz) {
  void* p = nullptr;
  EXPECT_EQ(LomixPrimitiveAddVector(&p, int(xyz.size() / 3), xyz.data(), 1), 0);
  EXPECT_EQ(LomixPrimitiveSetFillMode(p, kFilled), 0);
  EXPECT_EQ(LomixPrimitiveSetFillColor(p, 0.9, 0.1, 0.1, 1), 0);
  EXPECT_EQ(LomixPrimitiveSetVisible(p, 1), 0);
  return p;
}

// The square of half side h about (x, y) at height z.
std::vector<double> Square(double x, double z, double y, double h) {
  return {x - h, z, y - h, x + h, z, y - h, x + h, z, y + h, x - h, z, y + h};
}

// Labels measure and draw their text in the toolkit's fonts: the toolkit
// runs for each test.
class PickingObjects : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(session.Start(), 0) << session.Error();
    started = true;
    ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session.Error();
    ASSERT_EQ(picktest::DrawView(session, kCamera), 0) << session.Error();
  }
  void TearDown() override {
    if (started) {
      session.Frame().SaveIfTestFailed();
      // The engine lets its labels' fonts go before the toolkit stops.
      session.Unload();
      EXPECT_EQ(session.Stop(), 0);
    }
    ToolkitFixture::TearDown();
  }
  // The terrain point under the pixel.
  _LomixVec Ground(int x, int y) {
    const tPick a = Pick(x, y, 0);
    EXPECT_EQ(a.rc, 0);
    EXPECT_EQ(a.type, 0) << "pixel " << x << "," << y << " shows no terrain";
    return a.point;
  }
  void Redraw() { ASSERT_EQ(picktest::DrawView(session, kCamera), 0) << session.Error(); }
  LomixSession session{picktest::Options()};
  bool started = false;
};

// A wall drawn in 3D across the view: kind 4 and the wall itself; asked
// for, the point on the object lies on the wall's plane; a mask of 0 and a
// null type find no 3D object.
TEST_F(PickingObjects, AWallDrawnIn3D) {
  const _LomixVec g = Ground(session.Width() / 3, session.Height() / 2);
  // Upright, 20 m wide, 30 m high, turned 30 degrees off the x axis.
  const double c = std::cos(M_PI / 6) * 10, s = std::sin(M_PI / 6) * 10;
  void* wall = Polygon3D({g.x - c, g.y, g.z - s, g.x + c, g.y, g.z + s, g.x + c, g.y + 30, g.z + s,
                                g.x - c, g.y + 30, g.z - s});
  Redraw();
  double wx = 0, wy = 0;
  ASSERT_TRUE(Project(_LomixVec{g.x, g.y + 15, g.z}, &wx, &wy));
  tPick a = Pick(wx, wy, kAllKinds);
  EXPECT_EQ(a.rc, 0);
  EXPECT_EQ(a.type, kPickPrimitives);
  EXPECT_EQ(a.object, wall);

  // The point on the object: the wall's top edge, where it is picked.
  double tx = 0, ty = 0;
  ASSERT_TRUE(Project(_LomixVec{g.x, g.y + 30, g.z}, &tx, &ty));
  a = Pick(tx, ty, kAllKinds | kPickPointOnObject);
  EXPECT_EQ(a.rc, 0);
  EXPECT_EQ(a.type, kPickPrimitives | kPickPointOnObject);
  EXPECT_EQ(a.object, wall);
  // Its distance from the wall's plane (normal (-sin, 0, cos) through g).
  const double off = -std::sin(M_PI / 6) * (a.point.x - g.x) + std::cos(M_PI / 6) * (a.point.z - g.z);
  EXPECT_LT(std::fabs(off), 0.5) << a.point.x << "," << a.point.y << "," << a.point.z;
  EXPECT_NEAR(a.point.y, g.y + 30, 2.0);

  // Terrain only.
  a = Pick(wx, wy, 0);
  EXPECT_EQ(a.type, 0);
  EXPECT_EQ(a.object, nullptr);
  // No type: no kinds looked for in 3D.
  void* object = &a;
  _LomixVec p{0, 0, 0};
  EXPECT_EQ(LomixScreenToWorld(int(wx), int(wy), &p, nullptr, &object, 1), 0);
  EXPECT_EQ(object, nullptr);
}

// A polygon draped on the terrain comes from the draped test; flags bit
// 0x4 skips that test; a null type still finds it. It is filled and never
// drawn in 3D: picked inside, not on its outline.
TEST_F(PickingObjects, APolygonDrapedOnTheTerrain) {
  const int x = 2 * session.Width() / 3, y = session.Height() / 2;
  const _LomixVec g = Ground(x, y);
  void* draped = Polygon3D(Square(g.x, g.y, g.z, 15));
  ASSERT_EQ(LomixPrimitiveSetDrawingMode(draped, kDrawOnTerrain), 0);
  Redraw();
  tPick a = Pick(x, y, kAllKinds);
  EXPECT_EQ(a.rc, 0);
  EXPECT_EQ(a.type, kPickPrimitives);
  EXPECT_EQ(a.object, draped);
  a = Pick(x, y, kAllKinds, 1 | kPickSkipDraped);
  EXPECT_EQ(a.type, 0);
  EXPECT_EQ(a.object, nullptr);
  void* object = nullptr;
  _LomixVec p{0, 0, 0};
  EXPECT_EQ(LomixScreenToWorld(x, y, &p, nullptr, &object, 1), 0);
  EXPECT_EQ(object, draped);
}

// An object 30 m below the ground is hidden by the terrain, until a hole
// draped on the terrain opens the view to it.
TEST_F(PickingObjects, AHoleInTheTerrainShowsTheObjectBelow) {
  const int x = session.Width() / 2, y = 2 * session.Height() / 3;
  const _LomixVec g = Ground(x, y);
  // Where the ray through the pixel reaches 30 m below the ground.
  const double* cam = g_pGraphicsManager->m_CamPos;
  const double cx = cam[0], ch = cam[1], cy = cam[2];
  const double t = (ch - (g.y - 30)) / (ch - g.y);
  const _LomixVec below{cx + (g.x - cx) * t, g.y - 30, cy + (g.z - cy) * t};
  void* buried = Polygon3D(Square(below.x, below.y, below.z, 10));
  Redraw();
  tPick a = Pick(x, y, kAllKinds);
  EXPECT_EQ(a.type, 0) << "the terrain hides the buried object";
  EXPECT_EQ(a.object, nullptr);

  void* hole = nullptr;
  std::vector<double> outline = Square(g.x, g.y, g.z, 20);
  ASSERT_EQ(LomixPrimitiveAddTerrainHole(&hole, 4, outline.data(), 0), 0);
  ASSERT_EQ(LomixPrimitiveSetVisible(hole, 1), 0);
  Redraw();
  a = Pick(x, y, kAllKinds);
  EXPECT_EQ(a.rc, 0);
  EXPECT_EQ(a.type, kPickPrimitives);
  EXPECT_EQ(a.object, buried);
}

// A model added through LomixD3DAdd is a model mesh (kind 256), a label
// kind 2 and an extruded building kind 16; a kind not asked for is not
// found. The thin variant (flags 0) finds each only once it is marked
// pickable, then as the full call.
TEST_F(PickingObjects, AModelMeshALabelAndABuilding) {
  // Terrain pixels beside and below the objects, inside their cells: the
  // terrain alone shows each cell's source colour there, and the model, the
  // building and the label leave it so, in their frame and in the next one.
  const int w = session.Width(), h = session.Height();
  const struct {
    int x, y;
  } beside[] = {{w / 3, 4 * h / 5}, {2 * w / 3, 4 * h / 5}, {9 * w / 20, h / 2}, {25 * w / 32, 5 * h / 8}};
  std::vector<Rgba> terrainOnly;
  for (const auto& p : beside) {
    const _LomixVec at = Ground(p.x, p.y);
    const double cx = std::fmod(at.x, viewdbs::kCell), cy = std::fmod(-at.z, viewdbs::kCell);
    ASSERT_GE(std::min({cx, cy, viewdbs::kCell - cx, viewdbs::kCell - cy}), 2.0)
        << "pixel " << p.x << "," << p.y << " lies on a cell border";
    uint8_t cell[3];
    orvtest::CellColour(int(at.x), int(-at.z), viewdbs::kCell, cell);
    terrainOnly.push_back(session.Frame().At(p.x, p.y));
    EXPECT_TRUE(session.Frame().PixelNear(p.x, p.y, Rgba{cell[0], cell[1], cell[2], terrainOnly.back().a}, 6))
        << "terrain alone, pixel " << p.x << "," << p.y;
  }

  orvtest::TempDir dir;
  ASSERT_TRUE(WriteXFile(dir.file("cube.x"), CubeScene(32)));
  void* type = nullptr;
  ASSERT_EQ(LomixD3DLoad(&type, dir.path().c_str(), "cube.x", 0, 0), 0);
  void* cube = nullptr;
  ASSERT_EQ(LomixD3DAdd(&cube, type), 0);
  const _LomixVec g = Ground(session.Width() / 3, session.Height() / 2);
  ASSERT_EQ(LomixD3DPosition(cube, g.x, g.y + 2, g.z), 0);
  ASSERT_EQ(LomixD3DScale(cube, 20, 20, 20), 0);

  // 20 m square, 25 m high: the roof's corners, then the ground's.
  const _LomixVec b = Ground(2 * session.Width() / 3, session.Height() / 2);
  std::vector<double> points;
  for (double h : {b.y + 25, b.y})
    for (const auto& c : {std::pair{-10, -10}, std::pair{10, -10}, std::pair{10, 10}, std::pair{-10, 10}})
      points.insert(points.end(), {b.x + c.first, h, b.z + c.second});
  void* building = nullptr;
  ASSERT_EQ(LomixPrimitiveAddBuilding(&building, 8, points.data()), 0);
  ASSERT_EQ(LomixPrimitiveSetVisible(building, 1), 0);

  // A text label centred on its place, 20 m above the ground between them.
  const _LomixVec l = Ground(session.Width() / 2, session.Height() / 4);
  char text[] = "Harbour Gate";
  _LomixLabel record;
  labeltest::BlueText(&record, text);
  double at[3] = {l.x, l.y + 20, l.z};
  void* label = nullptr;
  ASSERT_EQ(LomixLabelAddText(&label, &record, at, 2, 2, 1, nullptr), 0);
  Redraw();
  Redraw();
  for (size_t i = 0; i < terrainOnly.size(); ++i)
    EXPECT_TRUE(session.Frame().PixelNear(beside[i].x, beside[i].y, terrainOnly[i], 6))
        << "with the objects, pixel " << beside[i].x << "," << beside[i].y;

  _LomixVec lo{}, hi{};
  ASSERT_EQ(LomixD3DGetWorldBox(cube, &lo, &hi), 0);
  const struct {
    const char* name;
    _LomixVec centre;
    int kind;
    void* object;
  } rows[] = {
      {"model mesh", {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2}, kPickModelMesh, cube},
      {"label", {at[0], at[1], at[2]}, kPickLabels, label},
      {"building", {b.x, b.y + 12, b.z}, kPickBuildings, building},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    double x = 0, y = 0;
    ASSERT_TRUE(Project(row.centre, &x, &y));
    const tPick a = Pick(x, y, kAllKinds);
    EXPECT_EQ(a.rc, 0);
    EXPECT_EQ(a.type, row.kind);
    EXPECT_EQ(a.object, row.object);
    // The thin variant's flags 0 find only objects marked pickable.
    const auto thin = [&](int* kind) {
      *kind = kAllKinds;
      void* object = &kind;
      EXPECT_EQ(LomixGetObjectAtScreenCoord(int(std::lround(x)), int(std::lround(y)), kind, &object), 0);
      return object;
    };
    int kind = 0;
    EXPECT_EQ(thin(&kind), nullptr);
    EXPECT_EQ(kind, 0);
    unsigned long params = 0;
    ASSERT_EQ(LomixD3DGetObjectParams(row.object, &params), 0);
    ASSERT_EQ(LomixD3DSetObjectParams(row.object, params | kPickable), 0);
    EXPECT_EQ(thin(&kind), row.object);
    EXPECT_EQ(kind, row.kind);
    const int other = row.kind == kPickLabels ? kPickModels : kPickLabels;
    EXPECT_EQ(Pick(x, y, other).object, nullptr) << "not a kind asked for";
  }
  EXPECT_EQ(LomixD3DUnload(type), 0);  // the caller's reference of the model type
}

}  // namespace

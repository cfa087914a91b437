// Picking objects over a drawn flat map seen obliquely: a wall drawn in 3D,
// a polygon draped on the terrain, and a hole draped over an object below
// the ground. Each object is placed on the terrain point that a pixel
// answers, and picked at the pixel it projects to.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/api/picking/LomixPicking.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/scene/LomixObjectsManager.h"
#include "tests/engine/api/picking/PickingProbes.h"
#include "tests/engine/api/terrain/LomixDbProbes.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

using orvtest::LomixSession;
using picktest::kAllKinds;
using picktest::Project;

constexpr int kDrawOnTerrain = 1;
constexpr int kVisual3D = 6, kVisualOnTerrain = 7;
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

PrimObj* Manager(tVisualType type) { return static_cast<PrimObj*>(LomixObjects()->GetObject(type, 1)); }

// A filled, shown polygon of the 3D primitives (x, height, y triples).
CPrimitive* Polygon3D(std::vector<double> xyz) {
  CPrimitive* p = nullptr;
  EXPECT_EQ(Manager(kVisual3D)->AddVector(&p, int(xyz.size() / 3), xyz.data(), 1), 0);
  p->SetFillMode(kFillSolid);
  p->SetFillColor(0.9, 0.1, 0.1, 1);
  p->Show(1);
  return p;
}

// The square of half side h about (x, y) at height z.
std::vector<double> Square(double x, double z, double y, double h) {
  return {x - h, z, y - h, x + h, z, y - h, x + h, z, y + h, x - h, z, y + h};
}

class PickingObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(session.Start(), 0) << session.Error();
    ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session.Error();
    ASSERT_EQ(picktest::DrawView(session, kCamera), 0) << session.Error();
  }
  void TearDown() override { session.Frame().SaveIfTestFailed(); }
  // The terrain point under the pixel.
  _LomixVec Ground(int x, int y) {
    const tPick a = Pick(x, y, 0);
    EXPECT_EQ(a.rc, 0);
    EXPECT_EQ(a.type, 0) << "pixel " << x << "," << y << " shows no terrain";
    return a.point;
  }
  void Redraw() { ASSERT_EQ(picktest::DrawView(session, kCamera), 0) << session.Error(); }
  LomixSession session{picktest::Options()};
};

// A wall drawn in 3D across the view: kind 4 and the wall itself; asked
// for, the point on the object lies on the wall's plane; a mask of 0 and a
// null type find no 3D object.
TEST_F(PickingObjects, AWallDrawnIn3D) {
  const _LomixVec g = Ground(session.Width() / 3, session.Height() / 2);
  // Upright, 20 m wide, 30 m high, turned 30 degrees off the x axis.
  const double c = std::cos(M_PI / 6) * 10, s = std::sin(M_PI / 6) * 10;
  CPrimitive* wall = Polygon3D({g.x - c, g.y, g.z - s, g.x + c, g.y, g.z + s, g.x + c, g.y + 30, g.z + s,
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
  CPrimitive* draped = Polygon3D(Square(g.x, g.y, g.z, 15));
  ASSERT_EQ(LomixObjects()->PrimitiveSetDrawingMode(draped, kDrawOnTerrain), 0);
  draped->ClipRefresh(2);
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
  CPrimitive* buried = Polygon3D(Square(below.x, below.y, below.z, 10));
  Redraw();
  tPick a = Pick(x, y, kAllKinds);
  EXPECT_EQ(a.type, 0) << "the terrain hides the buried object";
  EXPECT_EQ(a.object, nullptr);

  CPrimitive* hole = nullptr;
  std::vector<double> outline = Square(g.x, g.y, g.z, 20);
  ASSERT_EQ(Manager(kVisualOnTerrain)->AddTerrainHole(&hole, 4, outline.data()), 0);
  hole->m_nKind = kPrimTerrainHole;
  hole->SetDrawingMode(kDrawOnTerrain);
  hole->Show(1);
  hole->ClipRefresh(2);
  Redraw();
  a = Pick(x, y, kAllKinds);
  EXPECT_EQ(a.rc, 0);
  EXPECT_EQ(a.type, kPickPrimitives);
  EXPECT_EQ(a.object, buried);
}

}  // namespace

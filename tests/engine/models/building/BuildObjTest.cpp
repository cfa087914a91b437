// The building layer: creation through the engine interface, the render
// passes, the buildings of a tile, picking and roof heights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/building/BuildObj.h"
#include "engine/objects/raster/BlockRaster.h"
#include "engine/render/gfx/3DObject.h"
#include "engine/render/gfx/Tile.h"
#include "engine/render/terrain/blocks/CacheRecords.h"
#include "engine/scene/LomixObjectsManager.h"
#include "tests/engine/models/building/BuildingFixture.h"
#include "tests/support/render/TestFrame.h"

namespace orvtest {
namespace build_obj_test {
namespace {

class BuildingLayer : public BuildingFixture {
 protected:
  BuildingLayer() {
    gm.InitTiles(0, 1024, 1024, 0, 0, 0);
    layer.m_pRenderDevice = &device;
  }
  ~BuildingLayer() override { layer.RemoveAllBuildings(); }
  CBuilding* Add(const std::vector<double>& points, unsigned long param) {
    std::vector<double> p = points;
    CBuilding* b = nullptr;
    EXPECT_EQ(layer.AddBuilding(&b, int(p.size() / 3), p.data(), nullptr), 0);
    if (b) b->SetParam(param);
    return b;
  }
  BuildObj layer{1};
};

TEST_F(BuildingLayer, AddBuildingThroughTheInterfaceChecksItsPointCount) {
  CLomixObjectsManager objects;
  SetLomixPrimitiveObjects(&objects);
  std::vector<double> points = Box(0, 0, 10, 10, 0, 20);
  for (int n : {4, 7, 0, -2}) {
    void* handle = nullptr;
    EXPECT_EQ(LomixPrimitiveAddBuilding(&handle, n, points.data()), LOMIX_ERR_BUILDING_VERTICES) << n;
    EXPECT_EQ(handle, nullptr);
  }
  gm.m_WorldOffsetX = 1000, gm.m_WorldOffsetZ = -500;  // applied while building, undone after
  const std::vector<double> given = points;
  void* handle = nullptr;
  ASSERT_EQ(LomixPrimitiveAddBuilding(&handle, 8, points.data()), 0);
  EXPECT_EQ(points, given) << "the caller's array ends as it was given";
  auto* b = static_cast<CPrimitive*>(handle);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->m_nKind, kPrimBuilding);
  EXPECT_EQ(b->GetParam(), 1u);
  EXPECT_EQ(b->GetObjManager(), objects.GetObject(kVisualBuildings, 0));
  // Indexed outlines make nothing: a refused count, else nothing added, and a
  // handle that already held a building is set to null, not reported as a
  // new one.
  int indices[4] = {0, 1, 2, 3};
  for (int n : {4, 7}) EXPECT_EQ(LomixPrimitiveAddIndexedBuilding(&handle, n, points.data(), 4, indices, indices),
                                 LOMIX_ERR_BUILDING_VERTICES) << n;
  EXPECT_EQ(LomixPrimitiveAddIndexedBuilding(&handle, 8, points.data(), 4, indices, indices), LOMIX_COULD_NOT_ADD_PRIMITIVE);
  EXPECT_EQ(handle, nullptr) << "a call that makes nothing leaves a null handle";
  EXPECT_EQ(points, given);
  SetLomixPrimitiveObjects(nullptr);
  // The layer itself refuses a bad count with its own code.
  CBuilding* none = nullptr;
  EXPECT_EQ(layer.AddBuilding(&none, 7, points.data(), nullptr), LOMIX_ERR_TOO_FEW_VERTICES);
  EXPECT_EQ(none, nullptr);
}

TEST_F(BuildingLayer, TwoPassBlackAndWhiteModeDrawsBuildingsByTheirFirstFlag) {
  gm.m_SeeThrough = 1;  // the black-and-white display
  CBuilding* marked = Add(Box(-30, -110, -10, -90, -10, 10), 0x01);
  CBuilding* plain = Add(Box(10, -110, 30, -90, -10, 10), 0x00);
  ASSERT_TRUE(marked && plain);
  layer.CalculateScreenBox(orvtest::FrameFor(gm, layer));
  // Each building's draws tell which it is by the side of the view they fall on.
  auto sides = [this] {
    std::vector<std::string> out;
    for (const auto& d : device.Draws()) {
      double sum = 0;
      for (const auto& v : d.vertices) sum += v.x;
      out.push_back(!d.vertices.empty() && sum / double(d.vertices.size()) < 100 ? "marked" : "plain");
    }
    return out;
  };
  struct tCase {
    const char* name;
    int pass;
    std::vector<std::string> drawn;  // two draws (cap, then walls) a building
  };
  for (const tCase& c : {tCase{"pass 1", 1, {"marked", "marked"}}, tCase{"pass 2", 2, {"plain", "plain"}},
                         tCase{"one pass", 0, {"marked", "marked", "plain", "plain"}}}) {
    SCOPED_TRACE(c.name);
    gm.m_RenderPass = tRenderPass(c.pass);
    device.calls.clear();
    layer.DrawPrimitives(orvtest::FrameFor(gm, layer));
    EXPECT_EQ(sides(), c.drawn);
  }
}

// The roof cap is drawn apart from the walls: a fan over the roof corners
// (or the roof's triangle list when it is concave), then the walls' list; a
// failing draw names its own line in the error text and ends the pass.
TEST_F(BuildingLayer, CapAndWallsAreDrawnApartAndAFailureNamesItsDraw) {
  // An L-shaped roof of six corners: concave, so its cap is a triangle list.
  const std::vector<double> ell = {-30, 10, -110, -10, 10, -110, -10, 10, -100, -20, 10, -100, -20, 10, -90,
                                   -30, 10, -90,  -30, 0,  -110, -10, 0,  -110, -10, 0,  -100, -20, 0,  -100,
                                   -20, 0,  -90,  -30, 0,  -90};
  struct tDraw {
    std::string name;
    int type, vertices;
  };
  struct tCase {
    const char* name;
    std::vector<double> points;
    std::string failing;
    std::vector<tDraw> draws;
    std::string errorLine;  // empty: no error
  };
  const tDraw fan{"DrawPrimitive", kTriangleFan, 4}, boxWalls{"DrawIndexedPrimitive", kTriangleList, 24};
  const std::vector<double> box = Box(-30, -110, -10, -90, -10, 10);
  for (const tCase& c : {
           tCase{"box", box, "", {fan, boxWalls}, ""},
           tCase{"concave roof", ell, "",
                 {{"DrawIndexedPrimitive", kTriangleList, 12}, {"DrawIndexedPrimitive", kTriangleList, 36}}, ""},
           tCase{"cap fails", box, "DrawPrimitive", {fan}, "Line: 209"},
           tCase{"walls fail", box, "DrawIndexedPrimitive", {fan, boxWalls}, "Line: 221"},
       }) {
    SCOPED_TRACE(c.name);
    layer.RemoveAllBuildings();
    ASSERT_NE(Add(c.points, 0), nullptr);
    layer.CalculateScreenBox(orvtest::FrameFor(gm, layer));
    device.calls.clear();
    device.failing.clear();
    if (!c.failing.empty()) device.failing.insert(c.failing);
    g_LomixD3DErrorCode = 0;
    g_LomixD3DError.clear();
    gm.m_RenderPass = tRenderPass(0);
    layer.DrawPrimitives(orvtest::FrameFor(gm, layer));
    const auto draws = device.Draws();
    ASSERT_EQ(draws.size(), c.draws.size());
    for (size_t i = 0; i < draws.size(); ++i) {
      EXPECT_EQ(draws[i].name, c.draws[i].name) << i;
      EXPECT_EQ(draws[i].type, c.draws[i].type) << i;
      EXPECT_EQ(int(draws[i].vertices.size()), c.draws[i].vertices) << i;
    }
    if (c.errorLine.empty()) {
      EXPECT_EQ(g_LomixD3DErrorCode, 0);
    } else {
      EXPECT_NE(g_LomixD3DErrorCode, 0);
      EXPECT_NE(g_LomixD3DError.find(c.errorLine), std::string::npos) << g_LomixD3DError;
      EXPECT_NE(g_LomixD3DError.find("Could not DrawBuilding"), std::string::npos) << g_LomixD3DError;
    }
  }
  g_LomixD3DErrorCode = 0;
  g_LomixD3DError.clear();
}

TEST_F(BuildingLayer, ObjectsOfATileStopAtTheLimit) {
  for (int i = 0; i < 4; ++i) Add(Box(10.0 * i, 0, 10.0 * i + 5, 5, 0, 5), 0x100);
  Add(Box(100, 0, 105, 5, 0, 5), 0);  // not asked for
  tTile* tile = gm.AddPrimitiveToTile(nullptr, nullptr, nullptr, 0);
  ASSERT_NE(tile, nullptr);
  struct tCase {
    const char* name;
    int* limit;
    int expected;
  };
  int two = 2;
  for (const tCase& c : {tCase{"limit 2", &two, 2}, tCase{"no limit", nullptr, 4}}) {
    SCOPED_TRACE(c.name);
    tWorldObjectArray out;
    EXPECT_EQ(layer.GetObjectsInTile(tile, nullptr, 0, c.limit, &out), 1);
    EXPECT_EQ(out.GetCount(), c.expected);
  }
}

TEST_F(BuildingLayer, PickTakesOnlyPickableBuildingsUnlessAllAreAsked) {
  CBuilding* b = Add(Box(-10, -110, 10, -90, -10, 10), 0x00);
  layer.CalculateScreenBox(orvtest::FrameFor(gm, layer));
  double d = 0;
  EXPECT_EQ(layer.PointOnBuilding(100, 100, &d, 0), nullptr);
  EXPECT_EQ(layer.PointOnBuilding(100, 100, &d, 1), b);
  EXPECT_NEAR(d, 90, 0.5);
  b->SetParam(0x10);
  EXPECT_EQ(layer.PointOnBuilding(100, 100, &d, 0), b);
  EXPECT_EQ(layer.PointOnBuilding(2, 2, &d, 1), nullptr);
}

TEST_F(BuildingLayer, RoofHeightComesFromShownBuildingsWithTheHeightFlag) {
  gm.m_LeftHanded = 1;  // world z as the engine's
  CBuilding* b = Add(Box(0, 0, 10, 10, 0, 30), 0x01);
  struct tCase {
    const char* name;
    unsigned long param;
    int shown;
    double x, z;
    double expected;
  };
  for (const tCase& c : {tCase{"on the roof", 0x01, 1, 5, 5, 30}, tCase{"beside it", 0x01, 1, 15, 5, -1},
                         tCase{"without the flag", 0x10, 1, 5, 5, -1}, tCase{"hidden", 0x01, 0, 5, 5, -1}}) {
    SCOPED_TRACE(c.name);
    b->SetParam(c.param);
    b->m_bShow = c.shown;
    double height = -1;
    void* hit = nullptr;
    EXPECT_EQ(layer.GetHeight(c.x, c.z, 0, &height, &hit), 0);
    EXPECT_NEAR(height, c.expected, 1e-6);
    EXPECT_EQ(hit, c.expected > 0 ? b : nullptr);
  }
}

TEST_F(BuildingLayer, TerrainModeBuildingPaintsItsRoofColourAndHeightIntoABlock) {
  gm.m_PolygonalEngine = 0;  // 16-bit heights
  // Database pixels are world metres; a stored height h is h / 2 - 10 m.
  tTerrainPaintParams params;
  params.latLong = gm.m_LatLongEngine != 0, params.floatHeights = gm.m_PolygonalEngine != 0;  // as the interface hands them
  params.heightScale = 0.5, params.heightOffset = -10, params.levels = 3;
  BuildObj painted{0};
  std::vector<double> p = Box(10, 20, 30, 40, 0, 30);
  CBuilding* b = nullptr;
  ASSERT_EQ(painted.AddBuilding(&b, 8, p.data(), nullptr), 0);
  b->SetWallColor(4, 1, 0, 0, 1);
  b->SetParam(0x04);  // heights too
  b->CalcMinMax();
  std::vector<uint32_t> colours(kBlockPixels, 0x00808080u);
  std::vector<uint16_t> heights(kBlockPixels, 7);
  tJPEGCacheBlock block{};
  block.heights = reinterpret_cast<float*>(heights.data());
  EXPECT_EQ(painted.DrawBuildingsOnTerrain(params, &block, 0, colours.data()), 0);
  struct tCase {
    const char* name;
    int x, y;
    uint32_t colour;
    uint16_t height;
  };
  for (const tCase& c : {tCase{"inside", 20, 30, 0x00FF0000u, uint16_t((30 + 10) / 0.5)},
                         tCase{"outside", 5, 30, 0x00808080u, 7}, tCase{"beyond", 40, 50, 0x00808080u, 7}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(colours[size_t(c.y * kBlockSide + c.x)] & 0xFFFFFFu, c.colour);
    EXPECT_EQ(heights[size_t(c.y * kBlockSide + c.x)], c.height);
  }
  EXPECT_TRUE(block.state & 0x20000) << "the block's heights were painted";
  // Picked on the block where it is painted.
  EXPECT_EQ(painted.PointOnBuildingOnTerrain(params, block, 0, 20, 30, nullptr), b);
  EXPECT_EQ(painted.PointOnBuildingOnTerrain(params, block, 0, 5, 30, nullptr), nullptr);
  painted.RemoveAllBuildings();
}

// A ground-relative building much larger than a block keeps the roof height
// of the first block it is painted into: the next block gets that flat roof,
// not its own ground plus the height. A small one follows each block's ground.
TEST_F(BuildingLayer, LargeBuildingKeepsTheRoofHeightFirstPainted) {
  gm.m_PolygonalEngine = 0;  // 16-bit heights
  tTerrainPaintParams params;
  params.latLong = gm.m_LatLongEngine != 0, params.floatHeights = gm.m_PolygonalEngine != 0;  // as the interface hands them
  params.heightScale = 0.5, params.heightOffset = -10, params.levels = 3;
  BuildObj painted{0};
  constexpr double kGround = -8000000.0;  // 30 m above the ground
  std::vector<double> large = Box(-20, -20, 150, 60, kGround, kGround + 30);
  std::vector<double> small = Box(100, 10, 110, 20, kGround, kGround + 30);
  CBuilding* big = nullptr;
  CBuilding* little = nullptr;
  ASSERT_EQ(painted.AddBuilding(&big, 8, large.data(), nullptr), 0);
  ASSERT_EQ(painted.AddBuilding(&little, 8, small.data(), nullptr), 0);
  for (CBuilding* b : {big, little}) b->SetParam(0x04), b->CalcMinMax();
  auto paint = [&](unsigned bx, uint16_t ground) {
    std::vector<uint16_t> heights(kBlockPixels, ground);
    tJPEGCacheBlock block{};
    block.x = bx;
    block.heights = reinterpret_cast<float*>(heights.data());
    painted.DrawBuildingsOnTerrain(params, &block, 0, nullptr);
    return heights;
  };
  // Block 0, ground 100 units: 30 m is 60 units above it.
  EXPECT_EQ(paint(0, 100)[size_t(30 * kBlockSide + 30)], 160);
  EXPECT_DOUBLE_EQ(big->m_dModifyHeight, 160 * 0.5 - 10);
  EXPECT_DOUBLE_EQ(little->m_dModifyHeight, kGround) << "not painted yet";
  // Block 1 (x 64 .. 128), ground 300 units.
  const std::vector<uint16_t> next = paint(1, 300);
  EXPECT_EQ(next[size_t(30 * kBlockSide + 16)], 160) << "the large roof stays flat";
  EXPECT_EQ(next[size_t(15 * kBlockSide + 41)], 360) << "the small one stands on this ground";
  EXPECT_DOUBLE_EQ(little->m_dModifyHeight, kGround);
  painted.RemoveAllBuildings();
}

// On a lat-long world a building across the date line (its extent wider than
// 180 degrees) is painted and picked on each side of it by its longitudes
// taken to the block's side; it stays as it was.
TEST_F(BuildingLayer, BuildingAcrossTheDateLineIsPaintedAndPickedOnBothSides) {
  gm.m_PolygonalEngine = 0, gm.m_LatLongEngine = 1;  // degrees, 16-bit heights
  tTerrainPaintParams params;
  params.latLong = gm.m_LatLongEngine != 0, params.floatHeights = gm.m_PolygonalEngine != 0;  // as the interface hands them
  params.levels = 8;  // level-0 blocks span 0.703125 degrees
  BuildObj painted{0};
  // Across the equator too, rows 0 .. 54 of the blocks south of it.
  std::vector<double> p = Box(-179.5, -0.6, 179.5, 0.6, 0, 30);
  CBuilding* b = nullptr;
  ASSERT_EQ(painted.AddBuilding(&b, 8, p.data(), nullptr), 0);
  b->SetWallColor(4, 1, 0, 0, 1);
  b->CalcMinMax();
  const std::vector<double> kept(b->m_pVertices, b->m_pVertices + 24);
  struct tCase {
    const char* name;
    int bx;
    int insideU, outsideU;        // pixel columns at row 30
    double insideLon, outsideLon;  // picked at latitude 0.3
  };
  // East block: west edge 179.296875, the roof from column 18.5 eastward.
  // West block: west edge -180, the roof up to column 45.5.
  for (const tCase& c : {tCase{"east of the line", 511, 40, 5, 179.8, 179.35},
                         tCase{"west of the line", 0, 20, 60, -179.8, -179.35}}) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> colours(kBlockPixels, 0x00808080u);
    tJPEGCacheBlock block{};
    block.x = c.bx, block.y = 128;
    EXPECT_EQ(painted.DrawBuildingsOnTerrain(params, &block, 0, colours.data()), 0);
    EXPECT_EQ(colours[size_t(30 * kBlockSide + c.insideU)] & 0xFFFFFFu, 0x00FF0000u);
    EXPECT_EQ(colours[size_t(30 * kBlockSide + c.outsideU)] & 0xFFFFFFu, 0x00808080u);
    EXPECT_EQ(painted.PointOnBuildingOnTerrain(params, block, 0, c.insideLon, -0.3, nullptr), b);
    EXPECT_EQ(painted.PointOnBuildingOnTerrain(params, block, 0, c.outsideLon, -0.3, nullptr), nullptr);
    EXPECT_EQ(std::vector<double>(b->m_pVertices, b->m_pVertices + 24), kept);
  }
  painted.RemoveAllBuildings();
}

// On the surface world a building's extent holds its z range negated; the
// block's bounds must follow, or a building wholly south of the equator is
// never painted (and one north of it lands on the mirrored block).
TEST_F(BuildingLayer, BuildingSouthOfTheEquatorIsPaintedAndPickedInItsBlock) {
  gm.m_PolygonalEngine = 0, gm.m_LatLongEngine = 1;
  tTerrainPaintParams params;
  params.latLong = gm.m_LatLongEngine != 0, params.floatHeights = gm.m_PolygonalEngine != 0;  // as the interface hands them
  params.levels = 8;  // level-0 blocks span 0.703125 degrees
  BuildObj painted{0};
  // Block 270 starts at 9.84375 E: the roof covers columns 23.3 to 59.7 and
  // rows 9.1 to 54.6 of block row 128, the first south of the equator.
  std::vector<double> p = Box(10.1, -0.6, 10.5, -0.1, 0, 30);
  CBuilding* b = nullptr;
  ASSERT_EQ(painted.AddBuilding(&b, 8, p.data(), nullptr), 0);
  b->SetWallColor(4, 1, 0, 0, 1);
  b->CalcMinMax();
  std::vector<uint32_t> colours(kBlockPixels, 0x00808080u);
  tJPEGCacheBlock block{};
  block.x = 270, block.y = 128;
  EXPECT_EQ(painted.DrawBuildingsOnTerrain(params, &block, 0, colours.data()), 0);
  EXPECT_EQ(colours[size_t(30 * kBlockSide + 40)] & 0xFFFFFFu, 0x00FF0000u);
  EXPECT_EQ(colours[size_t(30 * kBlockSide + 5)] & 0xFFFFFFu, 0x00808080u);
  EXPECT_EQ(painted.PointOnBuildingOnTerrain(params, block, 0, 10.3, -0.3, nullptr), b);
  // The block mirrored about the equator holds nothing of it.
  std::vector<uint32_t> mirrored(kBlockPixels, 0x00808080u);
  block.y = 127;
  EXPECT_EQ(painted.DrawBuildingsOnTerrain(params, &block, 0, mirrored.data()), 0);
  EXPECT_EQ(mirrored[size_t(30 * kBlockSide + 40)] & 0xFFFFFFu, 0x00808080u);
  painted.RemoveAllBuildings();
}

// A building placed about its pivot (pivot mode 1) is painted and picked on
// a terrain block where its corners lie: its relative corners taken about
// the pivot, on the globe its own geographic corners, never its offsets read
// as the block's coordinates.
TEST_F(BuildingLayer, PivotPlacedBuildingIsPaintedAndPickedWhereItStands) {
  struct tCase {
    const char* name;
    int polygonal, latLong;
    double pivotX, pivotZ;  // metres, or longitude and latitude
    double half;            // half side about the pivot, metres
    unsigned bx, by;
    int insideU, insideV, outsideU;  // block pixels
    double outsideX, outsideZ;      // a ground point off the roof
  };
  // Lat-long blocks of level 0 span 0.703125 degrees; block 270, 128 starts
  // at 9.84375 E on the equator: 10.2 E, 0.3 S is pixel (32.4, 27.3) and
  // 5,000 m about 4 pixels.
  const tCase kCases[] = {
      {"flat world", 0, 0, 20, 30, 5, 0, 0, 20, 30, 40, 40, 30},
      {"surface world", 0, 1, 10.2, -0.3, 5000, 270, 128, 32, 27, 50, 10.0, -0.3},
      {"globe", 1, 1, 10.2, -0.3, 5000, 270, 128, 32, 27, 50, 10.0, -0.3},
  };
  for (const tCase& c : kCases) {
    SCOPED_TRACE(c.name);
    gm.m_PolygonalEngine = c.polygonal, gm.m_LatLongEngine = c.latLong;
    tTerrainPaintParams params;
    params.latLong = c.latLong != 0, params.floatHeights = c.polygonal != 0;  // as the interface hands them
    params.levels = c.latLong ? 8 : 3;
    BuildObj painted{0};
    std::vector<double> p = Box(-c.half, -c.half, c.half, c.half, 0, 30);
    CBuilding* b = nullptr;
    ASSERT_EQ(painted.AddBuilding(&b, 8, p.data(), nullptr), 0);
    b->SetPivot(c.pivotX, 0, c.pivotZ);
    b->SetPivotMode(1);
    b->SetWallColor(4, 1, 0, 0, 1);
    b->SetDrawingMode(3);
    b->CalcMinMax();
    std::vector<uint32_t> colours(kBlockPixels, 0x00808080u);
    tJPEGCacheBlock block{};
    block.x = c.bx, block.y = c.by;
    EXPECT_EQ(painted.DrawBuildingsOnTerrain(params, &block, 0, colours.data()), 0);
    EXPECT_EQ(colours[size_t(c.insideV * kBlockSide + c.insideU)] & 0xFFFFFFu, 0x00FF0000u);
    EXPECT_EQ(colours[size_t(c.insideV * kBlockSide + c.outsideU)] & 0xFFFFFFu, 0x00808080u);
    EXPECT_EQ(painted.PointOnBuildingOnTerrain(params, block, 0, c.pivotX, c.pivotZ, nullptr), b);
    EXPECT_EQ(painted.PointOnBuildingOnTerrain(params, block, 0, c.outsideX, c.outsideZ, nullptr), nullptr);
    painted.RemoveAllBuildings();
  }
}

// A block coarser than the level it is shown at gets the roof widened by the
// margin, with 16-bit heights or floats alike.
TEST_F(BuildingLayer, CoarseBlocksWidenTheRoofAndRemovalAnswersTheTile) {
  tTerrainPaintParams params;
  params.levels = 3;
  BuildObj painted{0};
  std::vector<double> p = Box(10, 20, 30, 40, 0, 30);
  CBuilding* b = nullptr;
  ASSERT_EQ(painted.AddBuilding(&b, 8, p.data(), nullptr), 0);
  b->SetWallColor(4, 1, 0, 0, 1);
  b->CalcMinMax();
  tJPEGCacheBlock block{};
  for (const bool floats : {false, true}) {
    SCOPED_TRACE(floats ? "float heights" : "16-bit heights");
    params.floatHeights = floats;
    std::vector<uint32_t> colours(kBlockPixels, 0x00808080u);
    // Shown from level 1: a margin of 1.5 pixels around the roof.
    EXPECT_EQ(painted.DrawBuildingsOnTerrain(params, &block, 1, colours.data()), 0);
    EXPECT_EQ(colours[size_t(30 * kBlockSide + 30)] & 0xFFFFFFu, 0x00FF0000u);
    EXPECT_EQ(colours[size_t(30 * kBlockSide + 33)] & 0xFFFFFFu, 0x00808080u);
  }
  // Removal hands back the graphics manager's answer for the tile.
  CBuilding* other = nullptr;
  ASSERT_EQ(painted.AddBuilding(&other, 8, p.data(), nullptr), 0);
  EXPECT_EQ(painted.RemoveBuilding(other), gm.m_pTileRoot);
  delete other;
  painted.RemoveAllBuildings();
}

// Sending a building to the back and asking for the closest download are
// the plain layer's: nothing moves, nothing is waited for.
TEST_F(BuildingLayer, SendToBackAndClosestDownloadDoNothing) {
  CBuilding* first = Add(Box(10, 20, 30, 40, 0, 30), 1);
  CBuilding* second = Add(Box(50, 20, 70, 40, 0, 30), 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(layer.SendToBack(second, 0), 0);
  EXPECT_EQ(first->m_pNext, second) << "the list keeps its order";
  EXPECT_EQ(second->m_pPrev, first);
  double distance = 1e30;
  EXPECT_EQ(layer.GetClosestObj(&distance), nullptr);
  EXPECT_EQ(distance, 1e30);
}

}  // namespace
}  // namespace build_obj_test
}  // namespace orvtest

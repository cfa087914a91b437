// The terrain-textured building builder over a terrain double whose pixels
// are ground metres (no offset, no flip, no level shift): the kinds of face,
// the checks of the caller's arrays, the warnings, the retries and the
// fallback, face texture coordinates, and the cutting of terrain-textured
// faces along the block grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/primitives/LomixPrimitiveBuilding.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Constants.h"
#include "engine/models/building/terrain/TerrainBuildingParser.h"

namespace terrain_building_parser_test {
namespace {

int TerrainDouble(TerrainBuildingParams* out) {
  *out = TerrainBuildingParams{};
  out->depth = 20;
  out->metresPerPixel = 1;
  return 0;
}
int g_TexturesOn = 1;
int TexturesSwitch() { return g_TexturesOn; }

// A building as the application hands it: faces with materials, vertices,
// corner lists and ground pairs.
struct Building {
  std::vector<LomixFaceMaterial2> materials;
  std::vector<double> vertices;
  std::vector<unsigned short> indices;
  std::vector<double> uvs;
  double pivot[3] = {0, 0, 0};

  int Vertex(double x, double y, double z) {
    vertices.insert(vertices.end(), {x, y, z});
    return int(vertices.size() / 3 - 1);
  }
  // A face over the vertex numbers; ground pairs given (x, z) make it
  // terrain-textured.
  void Face(std::vector<int> corners, double grey, const std::vector<double>& ground = {}) {
    LomixFaceMaterial2 m;
    m.red = m.green = m.blue = grey, m.alpha = 1;
    m.corners = int(corners.size());
    if (!ground.empty()) {
      m.texCoordOffset = int(uvs.size());
      uvs.insert(uvs.end(), ground.begin(), ground.end());
    }
    for (int c : corners) indices.push_back((unsigned short)c);
    materials.push_back(m);
  }
  // A box from (x0, z0) to (x1, z1), height h: four walls, then the roof;
  // the roof terrain-textured when asked.
  static Building Box(double x0, double z0, double x1, double z1, double h, bool terrainRoof) {
    Building b;
    const double xs[4] = {x0, x1, x1, x0}, zs[4] = {z0, z0, z1, z1};
    for (int i = 0; i < 4; ++i) b.Vertex(xs[i], 0, zs[i]);
    for (int i = 0; i < 4; ++i) b.Vertex(xs[i], h, zs[i]);
    for (int i = 0; i < 4; ++i) b.Face({i, (i + 1) % 4, 4 + (i + 1) % 4, 4 + i}, 0.5);
    std::vector<double> ground;
    for (int i = 0; i < 4; ++i) ground.insert(ground.end(), {xs[i], zs[i]});
    b.Face({4, 5, 6, 7}, 0.8, terrainRoof ? ground : std::vector<double>{});
    b.pivot[0] = (x0 + x1) / 2, b.pivot[2] = (z0 + z1) / 2;
    return b;
  }
  int Build(CTerrainBuildingParser& parser, CPrimitive** out) {
    std::vector<LomixFaceMaterial2*> faces;
    for (auto& m : materials) faces.push_back(&m);
    return parser.LoadBuildingMesh2(out, int(faces.size()), faces.data(), int(vertices.size() / 3),
                                    vertices.data(), int(indices.size()), indices.data(), int(uvs.size() / 2),
                                    uvs.data(), pivot);
  }
};

class TerrainBuilding : public ::testing::Test {
 protected:
  void SetUp() override {
    CTerrainBuildingParser::SetTerrainParamsSource(&TerrainDouble);
    CTerrainBuildingParser::SetTerrainTexturesEnabled(&TexturesSwitch);
    g_TexturesOn = 1;
  }
  void TearDown() override {
    delete mesh;
    CTerrainBuildingParser::SetTerrainParamsSource(nullptr);
    CTerrainBuildingParser::SetTerrainTexturesEnabled(nullptr);
    CTerrainBuildingParser::SetPlaneFaultForTesting(nullptr);
  }
  CMeshTerrain* Mesh() { return static_cast<CMeshTerrain*>(mesh); }
  static int Count(const stPoly* p) {
    int n = 0;
    for (; p; p = p->next) ++n;
    return n;
  }
  CTerrainBuildingParser parser;
  CPrimitive* mesh = nullptr;
};

TEST_F(TerrainBuilding, PlainBoxGivesFivePlainTriangulationsAndNoBlocks) {
  Building b = Building::Box(100, 100, 110, 120, 5, false);
  ASSERT_EQ(b.Build(parser, &mesh), 0);
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(Mesh()->m_Blocks.empty());
  EXPECT_EQ(Mesh()->m_nIndexCount, 5 * 2 * 3);
  for (const stMeshSide& s : parser.Sides()) {
    EXPECT_EQ(s.meshFace->state, kFaceColour);
    EXPECT_EQ(s.triangles, 2);
    EXPECT_EQ(Count(s.meshFace->levels[0]), 1);
  }
  // Equal plain colours share the first wall's material.
  EXPECT_EQ(parser.Sides()[3].materialRef, 0);
  EXPECT_EQ(parser.Sides()[4].materialRef, 4);
}

// A face without texture coordinates takes the material of the first
// earlier face with no texture name and the same red, green and blue, a
// terrain-textured one included, whether or not it names a texture itself.
TEST_F(TerrainBuilding, PlainFacesShareTheFirstUnnamedMaterialOfTheirColour) {
  Building b = Building::Box(80, 80, 110, 110, 5, true);
  char name[] = "wall.png";
  b.materials[3].texture = name;  // named, but no coordinates: plain
  b.Face({3, 2, 1, 0}, 0.8);      // a floor of the terrain roof's grey
  ASSERT_EQ(b.Build(parser, &mesh), 0);
  ASSERT_EQ(parser.Sides().size(), 6u);
  EXPECT_EQ(parser.Sides()[3].materialRef, 0);
  EXPECT_EQ(parser.Sides()[3].meshFace->state, kFaceColour);
  EXPECT_EQ(parser.Sides()[5].materialRef, 4);
  EXPECT_EQ(parser.Sides()[5].meshFace->state, kFaceColour);
}

// Every face is shaded by the light, the terrain-textured roof's near-white
// included; the pivot helper gives the input vertices' mean.
TEST_F(TerrainBuilding, TerrainFacesAreShadedAndThePivotHelperTakesTheMean) {
  tParserServices world;
  world.hasLight = true;
  world.lightDir[0] = 1;  // across the roof: a factor of 0.7
  CTerrainBuildingParser lit(FixedParserServices(world));
  Building b = Building::Box(80, 80, 110, 110, 5, true);
  ASSERT_EQ(b.Build(lit, &mesh), 0);
  EXPECT_EQ(lit.Sides()[4].meshFace->colour, 0xFFB1B1B1u) << "254 x 0.7";
  lit.PreparePivot(b.vertices.data());
  EXPECT_DOUBLE_EQ(lit.Pivot()[0], 95);
  EXPECT_DOUBLE_EQ(lit.Pivot()[1], 2.5);
  EXPECT_DOUBLE_EQ(lit.Pivot()[2], 95);
}

TEST_F(TerrainBuilding, TerrainRoofWithTexturesDisabledIsPlainWithWarning) {
  g_TexturesOn = 0;
  Building b = Building::Box(100, 100, 110, 120, 5, true);
  EXPECT_EQ(b.Build(parser, &mesh), LOMIX_WARN_BUILDING_TEXTURES);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(parser.Sides()[4].meshFace->state, kFaceColour);
  EXPECT_TRUE(Mesh()->m_Blocks.empty());
}

TEST_F(TerrainBuilding, CollapsedGroundOutlineIsPlainWithWarning) {
  Building b = Building::Box(100, 100, 110, 120, 5, false);
  b.materials[4].texCoordOffset = 0;
  b.uvs.assign(8, 150.0);
  EXPECT_EQ(b.Build(parser, &mesh), LOMIX_WARN_BUILDING_TEXTURE_DATA);
  EXPECT_EQ(parser.Sides()[4].meshFace->state, kFaceColour);
}

TEST_F(TerrainBuilding, WallOnAGroundLineIsWidenedAtItsRaisedCorners) {
  Building b;
  b.Vertex(100, 0, 100), b.Vertex(140, 0, 100), b.Vertex(140, 8, 100), b.Vertex(100, 8, 100);
  b.Face({0, 1, 2, 3}, 0.5, {100, 100, 140, 100, 140, 100, 100, 100});
  b.pivot[0] = 120, b.pivot[2] = 100;
  ASSERT_EQ(b.Build(parser, &mesh), 0);
  const stMeshSide& wall = parser.Sides()[0];
  ASSERT_EQ(wall.cornerPixels.size(), 4u);
  EXPECT_DOUBLE_EQ(wall.cornerPixels[0].y, 100);
  EXPECT_DOUBLE_EQ(wall.cornerPixels[1].y, 100);
  EXPECT_DOUBLE_EQ(std::fabs(wall.cornerPixels[2].y - 100), 3);
  EXPECT_DOUBLE_EQ(std::fabs(wall.cornerPixels[3].y - 100), 3);
  EXPECT_GT(wall.triangles, 0);
}

// A wall 8 m high on the line z = 62 from x 100 to 140, its top corners
// widened to pixel row 65, crossed by the block lines at row 64 and column
// 128: every point the cut adds lies on the wall where its pixel position
// says, at x = pixel x and height 8 x (row - 62) / 3. Measured on the
// unwidened outline, the short edges' points would land on a corner and the
// top edge's point would slide along the wall.
TEST_F(TerrainBuilding, PointsAddedOnAWidenedWallLieWhereTheirPixelsSay) {
  Building b;
  b.Vertex(100, 0, 62), b.Vertex(140, 0, 62), b.Vertex(140, 8, 62), b.Vertex(100, 8, 62);
  b.Face({0, 1, 2, 3}, 0.5, {100, 62, 140, 62, 140, 62, 100, 62});
  b.pivot[0] = 120, b.pivot[2] = 62;
  ASSERT_EQ(b.Build(parser, &mesh), 0);
  const stMeshSide& wall = parser.Sides()[0];
  ASSERT_DOUBLE_EQ(wall.cornerPixels[2].y, 65);
  ASSERT_DOUBLE_EQ(wall.cornerPixels[3].y, 65);
  std::set<std::pair<double, double>> added;
  for (size_t i = 0; i < wall.addedPixels.size(); ++i) {
    const dPoint2D q = wall.addedPixels[i];
    added.insert({q.x, q.y});
    SCOPED_TRACE("added point at (" + std::to_string(q.x) + ", " + std::to_string(q.y) + ")");
    EXPECT_NEAR(wall.newVertices[3 * i] + 120, q.x, 1e-9);
    EXPECT_NEAR(wall.newVertices[3 * i + 1], 8 * (q.y - 62) / 3, 1e-9);
    EXPECT_NEAR(wall.newVertices[3 * i + 2], 0, 1e-9);
  }
  for (const auto& p : {std::pair{100.0, 64.0}, {140.0, 64.0}, {128.0, 64.0}, {128.0, 62.0}, {128.0, 65.0}})
    EXPECT_EQ(added.count(p), 1u) << p.first << ", " << p.second;
}

TEST_F(TerrainBuilding, CourtyardBridgeEdgeSkipsItsWallsAndMovesItsCopiesApart) {
  // An outer square and a courtyard joined by a bridge from (100,100) to (110,110).
  const double pts[10][2] = {{100, 100}, {140, 100}, {140, 140}, {100, 140}, {100, 100},
                             {110, 110}, {110, 130}, {130, 130}, {130, 110}, {110, 110}};
  Building b;
  for (auto& p : pts) b.Vertex(p[0], 0, p[1]);
  for (auto& p : pts) b.Vertex(p[0], 6, p[1]);
  for (int i = 0; i < 10; ++i) b.Face({i, (i + 1) % 10, 10 + (i + 1) % 10, 10 + i}, 0.5);
  std::vector<double> ground;
  std::vector<int> roof;
  for (int i = 0; i < 10; ++i) ground.insert(ground.end(), {pts[i][0], pts[i][1]}), roof.push_back(10 + i);
  b.Face(roof, 0.7, ground);
  b.pivot[0] = 120, b.pivot[2] = 120;
  const std::vector<double> before = b.uvs;
  const int result = b.Build(parser, &mesh);
  EXPECT_TRUE(result == 0 || result == LOMIX_WARN_BUILDING_FACES_COLOURED) << result;
  EXPECT_EQ(parser.Sides()[4].meshFace->state, kFaceSkipped);
  EXPECT_EQ(parser.Sides()[9].meshFace->state, kFaceSkipped);
  for (int w : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_EQ(parser.Sides()[size_t(w)].meshFace->state, kFaceColour) << w;
  // The caller's pairs are left alone; the working copies moved apart.
  EXPECT_EQ(b.uvs, before);
  const double* g = parser.Sides()[10].groundOutline;
  ASSERT_NE(g, nullptr);
  EXPECT_NE(g[0], g[8]);
  EXPECT_NEAR(std::fabs(g[0] - g[8]), 2e-10, 1e-12);
}

TEST_F(TerrainBuilding, MoreThanFiveHundredFacesGiveNoMeshWithTheIndicesMessage) {
  Building b;
  for (int i = 0; i < 501; ++i) b.Face({0, 1, 2}, 0.5);
  b.Vertex(0, 0, 0), b.Vertex(1, 0, 0), b.Vertex(0, 0, 1);
  EXPECT_EQ(b.Build(parser, &mesh), LOMIX_ERR_MESH_NOT_BUILT);
  EXPECT_EQ(mesh, nullptr);
  EXPECT_NE(g_LomixD3DError.find("Indices could not be set"), std::string::npos) << g_LomixD3DError;
}

TEST_F(TerrainBuilding, FaceOnOneLineIsSkippedAndTheOthersBuilt) {
  Building b = Building::Box(100, 100, 110, 120, 5, false);
  const int a = b.Vertex(100, 0, 100), c = b.Vertex(105, 0, 100), d = b.Vertex(110, 0, 100);
  b.Face({a, c, d}, 0.3);
  ASSERT_EQ(b.Build(parser, &mesh), 0);
  EXPECT_EQ(parser.Sides()[5].meshFace->state, kFaceSkipped);
  EXPECT_EQ(parser.Sides()[5].materialRef, -1);
  EXPECT_EQ(Mesh()->m_nIndexCount, 5 * 2 * 3);
}

// A terrain-textured roof whose ground pairs do not all lie in the array
// (past its end, or before its start) is left out; the walls are built.
TEST_F(TerrainBuilding, TerrainFaceWithPairsOutsideTheArrayIsSkippedAndTheOthersBuilt) {
  for (int offset : {2, -4}) {
    Building b = Building::Box(100, 100, 110, 120, 5, true);
    b.materials[4].texCoordOffset = offset;
    ASSERT_EQ(b.Build(parser, &mesh), 0) << offset;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(parser.Sides()[4].meshFace->state, kFaceSkipped) << offset;
    EXPECT_EQ(parser.Sides()[4].materialRef, -1) << offset;
    EXPECT_TRUE(Mesh()->m_Blocks.empty()) << offset;
    EXPECT_EQ(Mesh()->m_nIndexCount, 4 * 2 * 3) << offset;
    delete mesh;
    mesh = nullptr;
  }
}

// The caller's arrays are checked before any is read.
char g_WallImage[] = "wall.png";
struct BadInput {
  const char* name;
  void (*spoil)(Building&);
};
class TerrainBuildingBadInput : public TerrainBuilding, public ::testing::WithParamInterface<BadInput> {};

TEST_P(TerrainBuildingBadInput, GivesBadInputAndNoMesh) {
  Building b = Building::Box(100, 100, 110, 120, 5, true);
  GetParam().spoil(b);
  EXPECT_EQ(b.Build(parser, &mesh), LOMIX_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(mesh, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Arrays, TerrainBuildingBadInput,
    ::testing::Values(BadInput{"CornerCountsAboveIndexCount", [](Building& b) { b.materials[0].corners = 5; }},
                      BadInput{"CornerCountsBelowIndexCount", [](Building& b) { b.indices.push_back(0); }},
                      BadInput{"VertexNumberPastTheCount", [](Building& b) { b.indices[3] = 8; }},
                      BadInput{"ImagePairsPastTheArray",
                               [](Building& b) {
                                 b.materials[4].texture = g_WallImage;
                                 b.materials[4].texCoordOffset = 2;
                               }},
                      BadInput{"NegativeImageOffset",
                               [](Building& b) {
                                 b.materials[4].texture = g_WallImage;
                                 b.materials[4].texCoordOffset = -4;
                               }},
                      BadInput{"OddTextureOffset", [](Building& b) { b.materials[4].texCoordOffset = 1; }},
                      BadInput{"NegativeCornerCount", [](Building& b) { b.materials[4].corners = -1; }}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// A terrain-textured roof whose ground lies off the terrain's pixel grid:
// before its origin, or past the integer range of its pixels either way.
struct OffGrid {
  const char* name;
  double x0, z0, x1, z1;
};
class TerrainBuildingOffGrid : public TerrainBuilding, public ::testing::WithParamInterface<OffGrid> {};

TEST_P(TerrainBuildingOffGrid, IsOutOfRangeWithNoMesh) {
  const OffGrid& g = GetParam();
  Building b = Building::Box(g.x0, g.z0, g.x1, g.z1, 5, true);
  EXPECT_EQ(b.Build(parser, &mesh), LOMIX_OUT_OF_RANGE);
  EXPECT_EQ(mesh, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Ground, TerrainBuildingOffGrid,
    ::testing::Values(OffGrid{"BeforeTheOrigin", -100, 100, -90, 120},
                      OffGrid{"PastTheIntegerRange", 100, 100, 1.1e16, 120},
                      OffGrid{"FarBeforeTheOrigin", 100, -3e9, 110, 120}),
    [](const ::testing::TestParamInfo<OffGrid>& info) { return std::string(info.param.name); });

TEST_F(TerrainBuilding, NoPivotIsBadInput) {
  Building b = Building::Box(100, 100, 110, 120, 5, false);
  std::vector<LomixFaceMaterial2*> faces;
  for (auto& m : b.materials) faces.push_back(&m);
  EXPECT_EQ(parser.LoadBuildingMesh2(&mesh, 5, faces.data(), 8, b.vertices.data(), 20, b.indices.data(), 0,
                                     nullptr, nullptr),
            LOMIX_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(mesh, nullptr);
}

TEST_F(TerrainBuilding, NullArraysAreBadInputEvenPastTheLimits) {
  Building b = Building::Box(100, 100, 110, 120, 5, false);
  std::vector<LomixFaceMaterial2*> faces;
  for (auto& m : b.materials) faces.push_back(&m);
  faces[2] = nullptr;
  EXPECT_EQ(parser.LoadBuildingMesh2(&mesh, 5, faces.data(), 1001, b.vertices.data(), 20, b.indices.data(), 0,
                                     nullptr, b.pivot),
            LOMIX_ERR_MISSING_ARGUMENT);
  faces[2] = &b.materials[2];
  EXPECT_EQ(parser.LoadBuildingMesh2(&mesh, 5, faces.data(), 8, nullptr, 20, b.indices.data(), 0, nullptr, b.pivot),
            LOMIX_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(parser.LoadBuildingMesh2(&mesh, 5, faces.data(), 8, b.vertices.data(), 20, b.indices.data(), 4, nullptr,
                                     b.pivot),
            LOMIX_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(mesh, nullptr);
}

TEST_F(TerrainBuilding, FaceUVSpansTheScaleAndRefusesAZeroScale) {
  double v[] = {0, 0, 0, 4, 0, 0, 0, 3, 0};
  unsigned short idx[] = {0, 1, 2};
  double uv[6] = {};
  ASSERT_EQ(LomixPrimitiveGetMeshFaceUV(2, 1, 0, 3, v, idx, uv), 0);
  double u0 = 1e9, u1 = -1e9, w0 = 1e9, w1 = -1e9;
  for (int i = 0; i < 3; ++i)
    u0 = std::min(u0, uv[2 * i]), u1 = std::max(u1, uv[2 * i]), w0 = std::min(w0, uv[2 * i + 1]),
    w1 = std::max(w1, uv[2 * i + 1]);
  EXPECT_NEAR(u0, 0, 1e-12);
  EXPECT_NEAR(u1, 2, 1e-12);
  EXPECT_NEAR(w0, 0, 1e-12);
  EXPECT_NEAR(w1, 1, 1e-12);
  // The first edge runs along -u after the rotation.
  EXPECT_GT(uv[0], uv[2]);
  EXPECT_EQ(LomixPrimitiveGetMeshFaceUV(0, 1, 0, 3, v, idx, uv), LOMIX_ERR_MESH_NOT_BUILT);
  EXPECT_EQ(LomixPrimitiveGetMeshFaceUV(2, 1, 0, 0, v, idx, uv), LOMIX_ERR_MISSING_ARGUMENT);
  double line[] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
  EXPECT_EQ(LomixPrimitiveGetMeshFaceUV(2, 1, 0, 3, line, idx, uv), LOMIX_ERR_MISSING_ARGUMENT);
}

// A scale given as a tile size (negative) is measured in metres: in a
// world of degrees the face's corners are taken to metres first, whichever
// way the world's frame turns; in a world of metres, or with the scale a
// count of repeats, the corners are used as they stand.
TEST(TerrainBuildingFaceUV, TileSizesAreMetresInAWorldOfDegrees) {
  // A wall 0.001 degrees long on the equator (about 111.3 m) and 20 m high.
  double v[] = {10.0, 0, 0, 10.001, 0, 0, 10.001, 20, 0, 10.0, 20, 0};
  unsigned short idx[] = {0, 1, 2, 3};
  const double along = kEarthRadius * 0.001 * kPi / 180;  // the wall's length in metres
  struct {
    const char* what;
    bool latLong, leftHanded;
    double su;
    double uSpan, vSpan;
  } cases[] = {
      {"metres, 10 m tiles", false, false, -10, 0.001 / 10, 2},
      {"degrees, 10 m tiles", true, false, -10, along / 10, 2},
      {"degrees, left-handed", true, true, -10, along / 10, 2},
      {"degrees, 3 repeats", true, false, 3, 3, 1},
  };
  for (const auto& c : cases) {
    tParserServices world;
    world.latLong = c.latLong;
    world.leftHanded = c.leftHanded;
    double uv[8] = {};
    ASSERT_EQ(CTerrainBuildingParser::GetFaceUV(c.su, c.su < 0 ? -10 : 1, 0, 4, v, idx, uv, world), 0) << c.what;
    double u0 = 1e9, u1 = -1e9, w0 = 1e9, w1 = -1e9;
    for (int i = 0; i < 4; ++i)
      u0 = std::min(u0, uv[2 * i]), u1 = std::max(u1, uv[2 * i]), w0 = std::min(w0, uv[2 * i + 1]),
      w1 = std::max(w1, uv[2 * i + 1]);
    EXPECT_NEAR(u1 - u0, c.uSpan, 1e-3 * c.uSpan) << c.what;
    EXPECT_NEAR(w1 - w0, c.vSpan, 1e-3 * c.vSpan) << c.what;
  }
}

std::vector<std::array<double, 3>> g_pivots;
int AlwaysFail(const double* pivot) {
  g_pivots.push_back({pivot[0], pivot[1], pivot[2]});
  return 1;
}

TEST_F(TerrainBuilding, FailingPlaneRetriesFourTimesThenFallsBackToPlainColour) {
  g_pivots.clear();
  CTerrainBuildingParser::SetPlaneFaultForTesting(&AlwaysFail);
  Building b = Building::Box(100, 100, 150, 140, 5, true);
  EXPECT_EQ(b.Build(parser, &mesh), LOMIX_WARN_BUILDING_FACES_COLOURED);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(parser.RetriesLeft(), 0);
  EXPECT_EQ(g_pivots.size(), 5u);
  EXPECT_EQ(parser.Sides()[4].meshFace->state, kFaceColour);
  // The attempts stand at (0, s), (s, s), (s, -s), (-s, -s) from the first.
  const double s = 0.1;
  const double expect[4][2] = {{0, s}, {s, s}, {s, -s}, {-s, -s}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(g_pivots[size_t(i + 1)][0] - g_pivots[0][0], expect[i][0], 1e-12) << i;
    EXPECT_NEAR(g_pivots[size_t(i + 1)][2] - g_pivots[0][2], expect[i][1], 1e-12) << i;
  }
}

TEST_F(TerrainBuilding, RetriesOnALatLongWorldMoveTheBuilding) {
  tParserServices world;
  world.latLong = true;
  CTerrainBuildingParser degrees(FixedParserServices(world));
  g_pivots.clear();
  CTerrainBuildingParser::SetPlaneFaultForTesting(&AlwaysFail);
  Building b = Building::Box(10.0, 45.0, 10.0004, 45.0003, 5, true);
  EXPECT_EQ(b.Build(degrees, &mesh), LOMIX_WARN_BUILDING_FACES_COLOURED);
  ASSERT_EQ(g_pivots.size(), 5u);
  std::set<std::pair<double, double>> places;
  for (auto& p : g_pivots) places.insert({p[0], p[2]});
  EXPECT_EQ(places.size(), 5u);
  // 0.1 m north is about 9e-7 degrees.
  EXPECT_NEAR(g_pivots[1][2] - g_pivots[0][2], 0.1 / 111111.111111, 1e-12);
}

// ---- Cutting along the block grid ----

TEST_F(TerrainBuilding, RoofInsideOneBlockGivesOnePolygonPerLevelAndTheWholeFace) {
  Building b = Building::Box(80, 80, 110, 110, 5, true);
  ASSERT_EQ(b.Build(parser, &mesh), 0);
  const stMeshSide& roof = parser.Sides()[4];
  ASSERT_EQ(int(roof.meshFace->levels.size()), parser.LevelsUsed());
  EXPECT_EQ(Count(roof.meshFace->levels[0]), 1);
  for (int slot = 1; slot < parser.LevelsUsed(); ++slot) EXPECT_EQ(Count(roof.meshFace->levels[size_t(slot)]), 1);
  EXPECT_EQ(parser.VertexCount(), 8);
  EXPECT_FALSE(Mesh()->m_Blocks.empty());
}

// The grid corners are those of the base-level blocks the ground box
// touches; the whole-face polygon's block record stays out of the block
// index table, so the cut's polygon of that block gets a record of its own;
// every polygon keeps the corner count of the piece it was made from.
TEST_F(TerrainBuilding, GridCornersAndBlockRecordsFollowTheBlocksTheBoxTouches) {
  Building b = Building::Box(80, 80, 110, 110, 5, true);  // box 74 .. 116: block 1 at level 0
  ASSERT_EQ(b.Build(parser, &mesh), 0);
  EXPECT_EQ(parser.GridCorners().size(), 1u);
  ASSERT_FALSE(parser.BlocksPerLevel().empty());
  EXPECT_EQ(parser.BlocksPerLevel()[0], 1);
  const stMeshFace* roof = parser.Sides()[4].meshFace;
  const stPoly* whole = roof->levels[0];
  const stPoly* top = roof->levels[1];
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(top, nullptr);
  ASSERT_NE(whole->block, nullptr);
  ASSERT_NE(top->block, nullptr);
  EXPECT_EQ(whole->block->x, top->block->x);
  EXPECT_EQ(whole->block->level, top->block->level);
  EXPECT_NE(whole->block, top->block) << "two records of one block";
  EXPECT_EQ(top->pointCount, 4);
  EXPECT_EQ(whole->pointCount, 4);
}

// The block polygons' triangles all turn one way on the ground, however the
// roof's corners run.
TEST_F(TerrainBuilding, BlockPolygonTrianglesTurnOneWayWhateverTheRoofsWinding) {
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "clockwise roof" : "counter-clockwise roof");
    Building b = Building::Box(100, 100, 150, 150, 5, true);
    if (reversed) {
      std::reverse(b.indices.end() - 4, b.indices.end());
      for (int i = 0; i < 2; ++i) std::swap(b.uvs[size_t(2 * i)], b.uvs[size_t(6 - 2 * i)]), std::swap(b.uvs[size_t(2 * i + 1)], b.uvs[size_t(7 - 2 * i)]);
    }
    CTerrainBuildingParser builder;
    CPrimitive* out = nullptr;
    ASSERT_EQ(b.Build(builder, &out), 0);
    auto* m = static_cast<CMeshTerrain*>(out);
    auto pixel = [&](const stPoly* p, int i) { return &m->m_Uvs[2 * size_t(m->m_UvIndices[size_t(p->uvOffset + i)])]; };
    int triangles = 0;
    const stMeshFace* roof = m->m_Faces[4];
    for (size_t slot = 1; slot < roof->levels.size(); ++slot)
      for (const stPoly* p = roof->levels[slot]; p; p = p->next)
        for (int i = 0; i < p->indexCount; i += 3, ++triangles) {
          const double *A = pixel(p, i), *B = pixel(p, i + 1), *C = pixel(p, i + 2);
          EXPECT_LE((C[0] - A[0]) * (B[1] - A[1]) - (B[0] - A[0]) * (C[1] - A[1]), 0) << "slot " << slot;
        }
    EXPECT_GT(triangles, 4);
    delete out;
  }
}

// Triangulating a piece: a convex square on the ground is a fan from its
// last corner, each triangle turned one way across x and z. Concave or
// upright pieces are cut in their own plane, with ears that cover them
// exactly and all face one way: a U standing in x and y (which no fan
// covers), and a gable on a wall at 45 degrees, lower than both its
// horizontal extents (no area in the plane of its two largest extents).
TEST_F(TerrainBuilding, PiecesAreTriangulatedInTheirOwnPlane) {
  double square[] = {0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10};
  unsigned short fan[6] = {};
  ASSERT_EQ(parser.InitPolyIndexes(4, square, fan), 2);
  EXPECT_EQ(std::vector<unsigned short>(fan, fan + 6), (std::vector<unsigned short>{3, 1, 2, 3, 0, 1}));

  struct tCase {
    const char* what;
    std::vector<std::array<double, 2>> outline;  // (along, up) in the piece's plane
    double ax, az;                               // the plane's direction along the ground
    double area;
  };
  const double r = std::sqrt(0.5);
  const tCase cases[] = {
      {"a U upright in x and y", {{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, 1, 0, 500},
      {"a gable on a wall at 45 degrees", {{0, 0}, {10, 0}, {10, 3}, {5, 5}, {0, 3}}, r, r, 40},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = int(c.outline.size());
    std::vector<double> points;
    for (const auto& p : c.outline) points.insert(points.end(), {p[0] * c.ax, p[1], p[0] * c.az + 5});
    std::vector<unsigned short> out(3 * size_t(n - 2));
    ASSERT_EQ(parser.InitPolyIndexes(n, points.data(), out.data()), n - 2);
    double area = 0, facing = 0;
    for (int t = 0; t < n - 2; ++t) {
      const auto& a = c.outline[out[3 * size_t(t)]];
      const auto& b = c.outline[out[3 * size_t(t) + 1]];
      const auto& q = c.outline[out[3 * size_t(t) + 2]];
      const double twice = (b[0] - a[0]) * (q[1] - a[1]) - (b[1] - a[1]) * (q[0] - a[0]);
      area += std::fabs(twice) / 2, facing += twice / 2;
    }
    EXPECT_NEAR(area, c.area, 1e-9) << "the ears cover the piece once";
    EXPECT_NEAR(std::fabs(facing), c.area, 1e-9) << "every ear faces the same way";
  }
}

// Two lines meeting, one a rounding error off the vertical (plane
// coordinates are scaled by a million): the meeting point's y comes from the
// other line, not from the near-infinite slope.
TEST(TerrainBuildingLines, MeetingPointOfANearVerticalLineTakesYFromTheOther) {
  const double top = std::nextafter(2.8e7, 0.0);  // 28,000,000 a rounding off
  struct tCase {
    const char* name;
    double x1, y1, x2, y2, x3, y3, x4, y4, x, y;
  };
  for (const tCase& c : {tCase{"near-vertical first", 2.8e7, 0, top, -5e7, 0, -2.8e7, 5e7, -2.8e7, 2.8e7, -2.8e7},
                         tCase{"the other rounding", 2.8e7, 0, std::nextafter(2.8e7, 1e8), -5e7, 0, -2.8e7, 5e7, -2.8e7,
                               2.8e7, -2.8e7},
                         tCase{"near-vertical second", 0, -2.8e7, 5e7, -2.8e7, 2.8e7, 0, top, -5e7, 2.8e7, -2.8e7},
                         tCase{"diagonals", 0, 0, 2, 2, 0, 2, 2, 0, 1, 1}}) {
    SCOPED_TRACE(c.name);
    double x = 0, y = 0;
    ASSERT_EQ(Line2DLine2DIntersect(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, &x, &y), 1);
    EXPECT_NEAR(x, c.x, 1e-6 * std::max(1.0, std::fabs(c.x)));
    EXPECT_NEAR(y, c.y, 1e-6 * std::max(1.0, std::fabs(c.y)));
  }
  double x = 0, y = 0;
  EXPECT_EQ(Line2DLine2DIntersect(0, 0, 1, 1, 0, 1, 1, 2, &x, &y), 0) << "parallel";
}

TEST(TerrainBuildingLines, ChangeVeretexesMovesAPointByItsEdgesDifference) {
  // A unit square's corner 0 moves by 0.03 x ((1, 0) - (0, -1)).
  double square[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  CTerrainBuildingParser::ChangeVeretexes(square, 4, 0);
  EXPECT_DOUBLE_EQ(square[0], 0.03);
  EXPECT_DOUBLE_EQ(square[1], 0.03);
  EXPECT_DOUBLE_EQ(square[2], 1);
  CTerrainBuildingParser::ChangeVeretexes(square, 4, 4);  // no such point: nothing moves
  EXPECT_DOUBLE_EQ(square[6], 0);
}

TEST_F(TerrainBuilding, RoofCrossingOneBlockEdgeSharesTheTwoNewPoints) {
  Building b = Building::Box(100, 10, 150, 40, 5, true);
  ASSERT_EQ(b.Build(parser, &mesh), 0);
  const stMeshSide& roof = parser.Sides()[4];
  EXPECT_EQ(parser.BaseLevel(), 0);
  // The finest level (the last slot) holds the two halves.
  EXPECT_EQ(Count(roof.meshFace->levels.back()), 2);
  EXPECT_EQ(parser.VertexCount(), 8 + 2);
  ASSERT_EQ(roof.newVertices.size(), 6u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(roof.newVertices[3 * i] + 125, 128, 1e-9);  // relative to the pivot at x 125
    EXPECT_NEAR(roof.newVertices[3 * i + 1], 5, 1e-9);
  }
}

TEST_F(TerrainBuilding, RoofCrossingABlockCornerAddsTheCornerAtTheLinesMeeting) {
  Building b = Building::Box(100, 100, 150, 150, 5, true);
  ASSERT_EQ(b.Build(parser, &mesh), 0);
  const stMeshSide& roof = parser.Sides()[4];
  EXPECT_EQ(Count(roof.meshFace->levels.back()), 4);
  int inside = 0;
  for (size_t i = 0; i < roof.addedPixels.size(); ++i)
    if (roof.addedEdge[i] < 0) {
      ++inside;
      EXPECT_DOUBLE_EQ(roof.addedPixels[i].x, 128);
      EXPECT_DOUBLE_EQ(roof.addedPixels[i].y, 128);
      EXPECT_NEAR(roof.newVertices[3 * i] + 125, 128, 1e-9);
      EXPECT_NEAR(roof.newVertices[3 * i + 2] + 125, 128, 1e-9);
    }
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(parser.VertexCount(), 8 + 5);
  // The grid corner at (128, 128), of the 2 x 2 base-level grid over the
  // box 94 .. 156, records the roof's point there.
  ASSERT_EQ(parser.GridCorners().size(), 4u);
  const stPnt& corner = parser.GridCorners()[3];
  EXPECT_EQ(corner.face, 4);
  EXPECT_GE(corner.vertex, 8);
}

TEST_F(TerrainBuilding, WideGroundBoxRaisesTheBaseLevel) {
  Building b = Building::Box(100, 100, 1000, 200, 5, true);  // box 94..1006 in x
  ASSERT_EQ(b.Build(parser, &mesh), 0);
  EXPECT_EQ(parser.GroundBox()[0], 94);
  EXPECT_EQ(parser.GroundBox()[2], 1006);
  EXPECT_EQ(parser.BaseLevel(), 1);
}

TEST_F(TerrainBuilding, CoarseFaceResolutionRaisesTheBaseLevel) {
  Building fine = Building::Box(100, 100, 300, 200, 5, true);
  ASSERT_EQ(fine.Build(parser, &mesh), 0);
  const int levelsFine = parser.LevelsUsed();
  delete mesh;
  mesh = nullptr;
  Building coarse = Building::Box(100, 100, 300, 200, 5, true);
  coarse.materials[4].resolution = 4;  // 4 m a pixel: level 2
  ASSERT_EQ(coarse.Build(parser, &mesh), 0);
  EXPECT_EQ(parser.BaseLevel(), 2);
  EXPECT_LT(parser.LevelsUsed(), levelsFine);
}

// A face asking for a resolution coarser than the terrain's coarsest level
// is cut at that level: its blocks stay within the pixel grid (no level at
// which a block spans more than the grid), and the build stays quick.
TEST_F(TerrainBuilding, HugeFaceResolutionIsBoundByTheTerrainsLevels) {
  for (const int resolution : {1 << 26, 1 << 30, 0x7fffffff}) {
    SCOPED_TRACE(resolution);
    Building b = Building::Box(100, 100, 1100, 1100, 5, true);
    b.materials[4].resolution = resolution;
    CPrimitive* out = nullptr;
    ASSERT_EQ(b.Build(parser, &out), 0);
    EXPECT_EQ(parser.BaseLevel(), 20 - 1) << "the terrain double has 20 levels";
    EXPECT_EQ(parser.Sides()[4].level, 20 - 1);
    delete out;
  }
}

TEST_F(TerrainBuilding, TwoWallsOfOneMaterialSharePolygons) {
  Building b;
  // Two walls over the same ground pairs (the same material) facing apart.
  b.Vertex(100, 0, 100), b.Vertex(200, 0, 100), b.Vertex(200, 8, 100), b.Vertex(100, 8, 100);
  b.Vertex(100, 0, 101), b.Vertex(200, 0, 101), b.Vertex(200, 8, 101), b.Vertex(100, 8, 101);
  LomixFaceMaterial2 m;
  m.red = m.green = m.blue = m.alpha = 1, m.corners = 4, m.texCoordOffset = 0;
  b.materials = {m, m};
  b.indices = {0, 1, 2, 3, 7, 6, 5, 4};
  b.uvs = {100, 100, 200, 100, 200, 100, 100, 100};
  b.pivot[0] = 150, b.pivot[2] = 100;
  ASSERT_EQ(b.Build(parser, &mesh), 0);
  const stMeshSide &first = parser.Sides()[0], &second = parser.Sides()[1];
  EXPECT_EQ(second.materialRef, 0);
  for (size_t slot = 1; slot < first.meshFace->levels.size(); ++slot) {
    // Each polygon of the first has a copy in the second: the same block
    // and 2D entries (shared), its own 3D entries.
    std::multiset<std::pair<const stCoord*, int>> a, b;
    std::set<int> firstIndices;
    for (const stPoly* p = first.meshFace->levels[slot]; p; p = p->next)
      a.insert({p->block, p->uvOffset}), firstIndices.insert(p->firstIndex);
    for (const stPoly* q = second.meshFace->levels[slot]; q; q = q->next) {
      b.insert({q->block, q->uvOffset});
      EXPECT_EQ(firstIndices.count(q->firstIndex), 0u);
      if (slot > 1) {
        ASSERT_NE(q->parent, nullptr);
        EXPECT_EQ(q->parent->face, second.meshFace) << "a copy's parent is a copy";
      }
    }
    EXPECT_EQ(a, b);
  }
  EXPECT_EQ(first.addedPixels.size(), second.addedPixels.size());
  EXPECT_EQ(parser.VertexCount(), 8 + 2 * int(first.addedPixels.size()));
}

// Faces whose ground pairs start at the same offset but have different
// corner counts do not share an outline: each gets the corner pixels of its
// own corners (the face with more corners would otherwise place its points
// from the shorter face's corner list, reading past it).
TEST_F(TerrainBuilding, FacesOfOneOffsetButOtherCornerCountsKeepTheirOwnOutlines) {
  Building b;
  b.Vertex(100, 0, 100), b.Vertex(200, 0, 100), b.Vertex(200, 8, 100), b.Vertex(100, 8, 100);
  b.Vertex(100, 0, 101), b.Vertex(200, 0, 101), b.Vertex(200, 8, 101);
  LomixFaceMaterial2 m;
  m.red = m.green = m.blue = m.alpha = 1, m.texCoordOffset = 0;
  LomixFaceMaterial2 triangle = m, quad = m;
  triangle.corners = 3, quad.corners = 4;
  b.materials = {triangle, quad};
  b.indices = {4, 5, 6, 0, 1, 2, 3};
  b.uvs = {100, 100, 200, 100, 200, 170, 100, 170};
  b.pivot[0] = 150, b.pivot[2] = 100;
  ASSERT_EQ(b.Build(parser, &mesh), 0);
  ASSERT_EQ(parser.Sides().size(), 2u);
  EXPECT_EQ(parser.Sides()[1].materialRef, 1);
  for (const stMeshSide& s : parser.Sides()) EXPECT_EQ(s.cornerPixels.size(), size_t(s.corners));
}

// ---- Property: the cut tiles the roof ----

TEST_F(TerrainBuilding, CutPolygonsOfEachLevelTileTheRoofOnItsPlane) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> pos(70, 900), size(20, 400), slope(-0.3, 0.3);
  for (int trial = 0; trial < 40; ++trial) {
    const double x0 = pos(rng), z0 = pos(rng), w = size(rng), d = size(rng);
    const double a = slope(rng), c = slope(rng);
    auto h = [&](double x, double z) { return 10 + a * (x - x0) + c * (z - z0); };
    std::vector<std::array<double, 2>> outline;
    if (trial % 2 == 0) {  // a convex polygon on an ellipse
      const int n = 5 + trial % 7;
      for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        outline.push_back({x0 + w / 2 * (1 + std::cos(t)), z0 + d / 2 * (1 + std::sin(t))});
      }
    } else {  // an L
      outline = {{x0, z0}, {x0 + w, z0}, {x0 + w, z0 + d / 2}, {x0 + w / 2, z0 + d / 2}, {x0 + w / 2, z0 + d}, {x0, z0 + d}};
    }
    Building b;
    std::vector<int> corners;
    std::vector<double> ground;
    for (auto& p : outline) corners.push_back(b.Vertex(p[0], h(p[0], p[1]), p[1])), ground.insert(ground.end(), {p[0], p[1]});
    b.Face(corners, 0.5, ground);
    b.pivot[0] = x0, b.pivot[2] = z0;
    double area = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
      const auto &p = outline[i], &q = outline[(i + 1) % outline.size()];
      area += p[0] * q[1] - q[0] * p[1];
    }
    area = std::fabs(area) / 2;
    CTerrainBuildingParser builder;
    CPrimitive* out = nullptr;
    ASSERT_EQ(b.Build(builder, &out), 0) << trial;
    auto* m = static_cast<CMeshTerrain*>(out);
    const stMeshFace* f = m->m_Faces[0];
    // The pieces' triangles in terrain pixels (ground metres here), from the
    // mesh's 2D coordinates, which keep full precision.
    auto pixel = [&](const stPoly* p, int i) { return &m->m_Uvs[2 * size_t(m->m_UvIndices[size_t(p->uvOffset + i)])]; };
    for (size_t slot = 1; slot < f->levels.size(); ++slot) {
      if (!f->levels[slot]) continue;
      double sum = 0;
      for (const stPoly* p = f->levels[slot]; p; p = p->next)
        for (int i = 0; i < p->indexCount; i += 3) {
          const double *A = pixel(p, i), *B = pixel(p, i + 1), *C = pixel(p, i + 2);
          sum += 0.5 * std::fabs((B[0] - A[0]) * (C[1] - A[1]) - (B[1] - A[1]) * (C[0] - A[0]));
        }
      // Triangles inside the roof whose areas add up to the roof's cannot overlap.
      EXPECT_NEAR(sum, area, area * 1e-9) << "trial " << trial << " slot " << slot;
    }
    // Every added point on the roof plane (exactly, before the mesh's float storage).
    const stMeshSide& s = builder.Sides()[0];
    for (size_t i = 0; i < s.addedPixels.size(); ++i) {
      const double x = s.newVertices[3 * i] + x0, y = s.newVertices[3 * i + 1], z = s.newVertices[3 * i + 2] + z0;
      EXPECT_NEAR(y, h(x, z), 1e-9) << trial;
      EXPECT_NEAR(x, s.addedPixels[i].x, 1e-9);
      EXPECT_NEAR(z, s.addedPixels[i].y, 1e-9);
    }
    delete out;
  }
}

}  // namespace
}  // namespace terrain_building_parser_test

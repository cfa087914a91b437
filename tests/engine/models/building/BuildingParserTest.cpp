// The building mesh builder: vertex and triangle layout for both windings
// and concave outlines, wall and roof texture coordinates, the baked light
// shading, and the programming interface's entries with their refusals and
// the mesh that outlives its entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/api/primitives/LomixPrimitiveBuilding.h"
#include "engine/api/primitives/LomixPrimitiveBuildingMesh.h"
#include "engine/core/lomix/Lomix.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/building/BuildingParser.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/Mesh.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/scene/LomixObjectsManager.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace building_parser_test {
namespace {

// A building of the given outline (x, z pairs), top at height, bottom at 0.
std::vector<double> Building(const std::vector<std::pair<double, double>>& outline, double height) {
  std::vector<double> p;
  for (double y : {height, 0.0})
    for (const auto& c : outline) p.insert(p.end(), {c.first, y, c.second});
  return p;
}

const std::vector<std::pair<double, double>> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<std::pair<double, double>> kL = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};

class BuildingParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLomixGlobals();
    // The entries' meshes place themselves with the process's manager; the
    // parsers made here shade by their own services, whose light the
    // manager does not share.
    g_pGraphicsManager = &gm;
    world.hasLight = true;
    SetLight(0, -1, 0);
  }
  void TearDown() override {
    for (CBuildingParser* p : parsers) p->Release();
    g_pGraphicsManager = nullptr;
  }
  void SetLight(double x, double y, double z) {
    world.lightDir[0] = x;
    world.lightDir[1] = y;
    world.lightDir[2] = z;
  }

  // Face materials: one per wall, then the roof, grey 0.8 unless changed.
  void Faces(int sides) {
    faces.assign(size_t(sides) + 1, LomixFaceMaterial{});
    for (LomixFaceMaterial& f : faces) f.red = f.green = f.blue = f.alpha = 0.8;
    pointers.clear();
    for (LomixFaceMaterial& f : faces) pointers.push_back(&f);
  }

  CBuildingParser* Build(std::vector<double> points) {
    auto* p = new CBuildingParser(nullptr, [this] { return world; });
    parsers.push_back(p);
    EXPECT_TRUE(p->LoadBuildingMesh(int(points.size() / 3), points.data(), pointers.data())) << p->LoadError();
    return p;
  }

  // The roof triangles (those of the roof's material; the base orders the
  // triangles by texture).
  static std::vector<int> RoofTriangles(const CBuildingParser& p) {
    std::vector<int> out;
    for (size_t t = 0; t < p.m_FaceMaterials.size(); ++t)
      if (p.m_FaceMaterials[t] == p.m_nSides) out.push_back(int(t));
    return out;
  }

  // The area of the roof triangles in (x, z), and whether one covers the point.
  static double RoofArea(const CBuildingParser& p, double px = 1e9, double pz = 1e9, bool* covers = nullptr) {
    double area = 0;
    for (int t : RoofTriangles(p)) {
      const double* a = &p.m_Vertices[3 * p.m_Indices[3 * t]];
      const double* b = &p.m_Vertices[3 * p.m_Indices[3 * t + 1]];
      const double* c = &p.m_Vertices[3 * p.m_Indices[3 * t + 2]];
      auto cross = [](const double* u, const double* v, double x, double z) {
        return (v[0] - u[0]) * (z - u[2]) - (v[2] - u[2]) * (x - u[0]);
      };
      area += std::abs(cross(a, b, c[0], c[2])) / 2;
      const double s1 = cross(a, b, px, pz), s2 = cross(b, c, px, pz), s3 = cross(c, a, px, pz);
      if (covers && ((s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0))) *covers = true;
    }
    return area;
  }

  orvtest::CNullGraphicsManager gm;
  tParserServices world;
  std::vector<LomixFaceMaterial> faces;
  std::vector<LomixFaceMaterial*> pointers;
  std::vector<CBuildingParser*> parsers;
};

TEST_F(BuildingParserTest, SquareGivesTwentyVerticesTenTrianglesFiveMaterialsAtTheBottomCentre) {
  Faces(4);
  CBuildingParser* p = Build(Building(kSquare, 12));
  EXPECT_EQ(p->m_nVertices, 20);
  EXPECT_EQ(p->m_nIndices, 30);
  EXPECT_EQ(p->m_nMaterials, 5);
  EXPECT_EQ(std::vector<double>(p->m_dPosition, p->m_dPosition + 3), (std::vector<double>{5, 0, 5}));
  // The roof is the fan from roof vertex 0.
  std::vector<std::vector<uint16_t>> roof;
  for (int t : RoofTriangles(*p)) roof.push_back({p->m_Indices.begin() + 3 * t, p->m_Indices.begin() + 3 * t + 3});
  std::sort(roof.begin(), roof.end());
  EXPECT_EQ(roof, (std::vector<std::vector<uint16_t>>{{0, 1, 2}, {0, 2, 3}}));
  EXPECT_DOUBLE_EQ(RoofArea(*p), 100.0);
  // Roof corners relative to the centre, at the top's height.
  EXPECT_DOUBLE_EQ(std::abs(p->m_Vertices[0]), 5.0);
  EXPECT_DOUBLE_EQ(p->m_Vertices[1], 12.0);
  EXPECT_EQ(p->CheckData(), 1);
}

TEST_F(BuildingParserTest, DestroyBuildingParserEmptiesTheMaterialsAndKeepsTheGeometry) {
  Faces(4);
  faces[4].texture = const_cast<char*>("roof.png");
  faces[4].uScale = faces[4].vScale = 1;
  CBuildingParser* p = Build(Building(kSquare, 12));
  ASSERT_EQ(p->m_nMaterials, 5);
  p->DestroyBuildingParser();
  EXPECT_EQ(p->m_nMaterials, 0);
  EXPECT_TRUE(p->m_Materials.empty());
  EXPECT_EQ(p->m_nVertices, 20);
  EXPECT_EQ(p->m_nIndices, 30);
}

TEST_F(BuildingParserTest, OtherWindingBuildsTheWallsInReverseAndTheSameRoof) {
  Faces(4);
  std::vector<std::pair<double, double>> reversed(kSquare.rbegin(), kSquare.rend());
  CBuildingParser* a = Build(Building(kSquare, 12));
  CBuildingParser* b = Build(Building(reversed, 12));
  EXPECT_DOUBLE_EQ(RoofArea(*b), 100.0);
  // Each wall's quad A, B, C, D: A and B on the top, C and D under B and A;
  // both windings give the walls the same facing.
  for (const CBuildingParser* p : {a, b}) {
    for (int j = 0; j < 4; ++j) {
      const double* v = &p->m_Vertices[3 * (4 + 4 * j)];
      EXPECT_EQ(v[1], 12.0);
      EXPECT_EQ(v[4], 12.0);
      EXPECT_EQ(v[7], 0.0);
      EXPECT_EQ(v[6], v[3]);
      EXPECT_EQ(v[9], v[0]);
    }
  }
  // Walls follow each other (wall j ends where wall j + 1 starts), and the
  // normal (A - B) × (A - D) of every wall points out of the building in
  // both windings.
  auto facing = [](const CBuildingParser* p, int j) {
    const double* A = &p->m_Vertices[3 * (4 + 4 * j)];
    const double *B = A + 3, *D = A + 9;
    const double u[3] = {A[0] - B[0], A[1] - B[1], A[2] - B[2]}, v[3] = {A[0] - D[0], A[1] - D[1], A[2] - D[2]};
    const double nx = u[1] * v[2] - u[2] * v[1], nz = u[0] * v[1] - u[1] * v[0];
    return nx * (A[0] + B[0]) + nz * (A[2] + B[2]) > 0 ? 1 : -1;  // vertices are relative to the centre
  };
  for (int j = 0; j < 4; ++j) {
    for (const CBuildingParser* p : {a, b}) {
      const double* B = &p->m_Vertices[3 * (4 + 4 * j) + 3];
      const double* nextA = &p->m_Vertices[3 * (4 + 4 * ((j + 1) % 4))];
      EXPECT_EQ(std::vector<double>(B, B + 3), std::vector<double>(nextA, nextA + 3)) << j;
    }
    EXPECT_EQ(facing(a, j), 1) << j;
    EXPECT_EQ(facing(b, j), 1) << j;
  }
  // Both run round the outline in the same direction, so the reversed
  // outline's walls come in the reverse side order: the corners the walls
  // start at are the same cycle.
  auto starts = [](const CBuildingParser* p) {
    std::vector<std::pair<double, double>> out;
    for (int j = 0; j < 4; ++j) out.push_back({p->m_Vertices[3 * (4 + 4 * j)], p->m_Vertices[3 * (4 + 4 * j) + 2]});
    return out;
  };
  std::vector<std::pair<double, double>> sa = starts(a), sb = starts(b);
  bool rotation = false;
  for (int r = 0; r < 4 && !rotation; ++r) {
    std::rotate(sb.begin(), sb.begin() + 1, sb.end());
    rotation = sa == sb;
  }
  EXPECT_TRUE(rotation);
}

// Every face is wound the same way seen from outside the building, so that
// culling keeps or drops a face by the side it is seen from alone: each
// triangle's (P1 - P0) x (P2 - P0) points into the building, for walls and
// roof, in both outline orders.
TEST_F(BuildingParserTest, EveryTriangleIsWoundTheSameWaySeenFromOutside) {
  Faces(4);
  std::vector<std::pair<double, double>> reversed(kSquare.rbegin(), kSquare.rend());
  for (const auto& outline : {kSquare, reversed}) {
    CBuildingParser* p = Build(Building(outline, 12));
    ASSERT_EQ(p->m_nIndices, 30);
    for (int t = 0; t < p->m_nIndices / 3; ++t) {
      SCOPED_TRACE("triangle " + std::to_string(t));
      const double* P[3];
      for (int k = 0; k < 3; ++k) P[k] = &p->m_Vertices[3 * size_t(p->m_Indices[size_t(3 * t + k)])];
      const double u[3] = {P[1][0] - P[0][0], P[1][1] - P[0][1], P[1][2] - P[0][2]};
      const double v[3] = {P[2][0] - P[0][0], P[2][1] - P[0][1], P[2][2] - P[0][2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      // Outward: up for the roof, away from the centre (the vertices are
      // relative to it) across the wall's middle for a wall.
      double out[3] = {0, 1, 0};
      if (p->m_FaceMaterials[size_t(t)] != p->m_nSides)
        out[0] = (P[0][0] + P[1][0] + P[2][0]) / 3, out[1] = 0, out[2] = (P[0][2] + P[1][2] + P[2][2]) / 3;
      EXPECT_LT(n[0] * out[0] + n[1] * out[1] + n[2] * out[2], 0);
    }
  }
}

TEST_F(BuildingParserTest, LOutlineRoofIsFourEarClippedTrianglesOutsideTheNotch) {
  Faces(6);
  bool covers = false;
  CBuildingParser* p = Build(Building(kL, 5));
  EXPECT_EQ(p->m_nIndices, 3 * (4 + 12));
  EXPECT_EQ(RoofTriangles(*p).size(), 4u);
  const double cx = p->m_dPosition[0], cz = p->m_dPosition[2];
  EXPECT_DOUBLE_EQ(RoofArea(*p, 15 - cx, 15 - cz, &covers), 300.0);
  EXPECT_FALSE(covers);
}

TEST_F(BuildingParserTest, WallTextureScalesRepeatOrTileInMetres) {
  struct {
    double us, vs;
    double uEnd, vEnd;
  } cases[] = {{-3, -3, 4, 2}, {0, 0, 1, 1}, {2, 3, 2, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.us) + " " + std::to_string(c.vs));
    Faces(4);
    faces[0].texture = const_cast<char*>("brick.rgb");
    faces[0].uScale = c.us;
    faces[0].vScale = c.vs;
    CBuildingParser* p = Build(Building({{0, 0}, {12, 0}, {12, 12}, {0, 12}}, 6));
    // Wall 0 is the 12 m wall at z = 0 in either side order; find its slot.
    int w = -1;
    for (int j = 0; j < 4; ++j) {
      const double* v = &p->m_Vertices[3 * (4 + 4 * j)];
      if (v[2] == -6 && v[5] == -6) w = 4 + 4 * j;
    }
    ASSERT_GE(w, 0);
    std::vector<double> uv(p->m_Uvs.begin() + 2 * w, p->m_Uvs.begin() + 2 * w + 8);
    EXPECT_EQ(uv, (std::vector<double>{0, 0, c.uEnd, 0, c.uEnd, c.vEnd, 0, c.vEnd}));
  }
}

// The walls' texture coordinates follow the world's kind the services give:
// on the globe (degrees drawn by the polygonal engine) u runs the other way.
TEST_F(BuildingParserTest, WallTextureCoordinatesRunTheOtherWayOnTheGlobe) {
  struct {
    bool latLong, polygonal;
    std::vector<double> uv;
  } cases[] = {{false, false, {0, 0, 2, 0, 2, 3, 0, 3}},
               {true, false, {0, 0, 2, 0, 2, 3, 0, 3}},
               {true, true, {2, 0, 0, 0, 0, 3, 2, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.latLong) + " " + std::to_string(c.polygonal));
    world.latLong = c.latLong;
    world.polygonal = c.polygonal;
    Faces(4);
    faces[0].texture = const_cast<char*>("brick.rgb");
    faces[0].uScale = 2;
    faces[0].vScale = 3;
    CBuildingParser* p = Build(Building(kSquare, 6));
    int w = -1;
    for (int j = 0; j < 4; ++j) {
      const double* v = &p->m_Vertices[3 * (4 + 4 * j)];
      if (v[2] == -5 && v[5] == -5) w = 4 + 4 * j;
    }
    ASSERT_GE(w, 0);
    EXPECT_EQ(std::vector<double>(p->m_Uvs.begin() + 2 * w, p->m_Uvs.begin() + 2 * w + 8), c.uv);
  }
}

TEST_F(BuildingParserTest, RoofTextureCoordinatesSpanTheScales) {
  Faces(4);
  faces[4].texture = const_cast<char*>("roof.rgb");
  faces[4].uScale = 2;
  faces[4].vScale = -5;  // 10 m roof, 5 m tiles
  CBuildingParser* p = Build(Building(kSquare, 3));
  double umax = 0, vmax = 0, umin = 9, vmin = 9;
  for (int k = 0; k < 4; ++k) {
    umin = std::min(umin, p->m_Uvs[2 * k]);
    umax = std::max(umax, p->m_Uvs[2 * k]);
    vmin = std::min(vmin, p->m_Uvs[2 * k + 1]);
    vmax = std::max(vmax, p->m_Uvs[2 * k + 1]);
  }
  EXPECT_NEAR(umin, 0, 1e-9);
  EXPECT_NEAR(umax, 2, 1e-9);
  EXPECT_NEAR(vmin, 0, 1e-9);
  EXPECT_NEAR(vmax, 2, 1e-9);
}

// For either outline order and a light along each axis: the wall facing
// the light keeps its colour (1.0), the wall facing away gets 0.4, the walls
// at right angles 0.7, and the roof 1.0 under a light from straight above.
// Every caller wall has its own colour, which stays on the wall joining its
// two corners. Facing is taken from the geometry: the outward direction of a
// wall of a square centred on the building's position is its midpoint.
TEST_F(BuildingParserTest, WallFacingTheLightIsLitInEitherOutlineOrder) {
  const std::vector<std::pair<double, double>> centred = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
  const std::vector<std::pair<double, double>> reversed(centred.rbegin(), centred.rend());
  const double lights[][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}};
  for (const auto* outline : {&centred, &reversed})
    for (const auto& L : lights) {
      SCOPED_TRACE(std::string(outline == &centred ? "given order" : "reversed order") + ", light " +
                   std::to_string(L[0]) + " " + std::to_string(L[1]) + " " + std::to_string(L[2]));
      SetLight(L[0], L[1], L[2]);
      Faces(4);
      for (int i = 0; i < 4; ++i) faces[size_t(i)].red = 0.2 * (i + 1);
      CBuildingParser* p = Build(Building(*outline, 10));
      auto shaded = [](double value, double k) { return int(int(value * 255) * k); };
      int lit = 0, away = 0;
      for (int j = 0; j < 4; ++j) {
        const double* A = &p->m_Vertices[3 * (4 + 4 * j)];
        const double* B = A + 3;
        const double mx = (A[0] + B[0]) / 10, mz = (A[2] + B[2]) / 10;  // unit outward direction
        const double k = 0.7 + 0.3 * (mx * L[0] + mz * L[2]);
        lit += k == 1.0;
        away += k < 0.5;
        // The caller's wall i runs from corner i to corner i + 1.
        int wall = -1;
        for (int i = 0; i < 4; ++i) {
          const auto &c0 = (*outline)[size_t(i)], &c1 = (*outline)[size_t((i + 1) % 4)];
          const bool forward = c0.first == A[0] && c0.second == A[2] && c1.first == B[0] && c1.second == B[2];
          const bool backward = c1.first == A[0] && c1.second == A[2] && c0.first == B[0] && c0.second == B[2];
          if (forward || backward) wall = i;
        }
        ASSERT_GE(wall, 0) << "side " << j;
        EXPECT_EQ(p->m_Materials[size_t(j)].red, shaded(faces[size_t(wall)].red, k)) << "side " << j;
        EXPECT_EQ(p->m_Materials[size_t(j)].alpha, int(0.8 * 255));  // alpha is not shaded
      }
      if (L[1] == 0) {
        EXPECT_EQ(lit, 1);
        EXPECT_EQ(away, 1);
      }
      EXPECT_EQ(p->m_Materials[4].red, shaded(0.8, 0.7 + 0.3 * L[1]));
    }
  const double zero[3] = {0, 0, 0};
  EXPECT_DOUBLE_EQ(CBuildingParser::ShadeFactor(zero, world), 0.7);
}

TEST_F(BuildingParserTest, TexturedRoofWithAScaleOfZeroFailsBothEntries) {
  Faces(4);
  faces[4].texture = const_cast<char*>("roof.rgb");
  faces[4].uScale = 1;
  faces[4].vScale = 0;
  std::vector<double> points = Building(kSquare, 3);
  void* handle = nullptr;
  EXPECT_EQ(LomixPrimitiveLoadBuildingMesh(&handle, 8, points.data(), pointers.data()), 40003);
  EXPECT_EQ(LomixPrimitiveAddBuildingMesh(&handle, 8, points.data(), pointers.data()), 40003);
  EXPECT_EQ(handle, nullptr);
}

// Only the adding entry checks the points; the loading one fails as any
// load that builds nothing.
TEST_F(BuildingParserTest, OddOrTooFewPointsGiveThePointsErrorOnAddAndAFailedLoadOnLoad) {
  Faces(4);
  std::vector<double> points = Building(kSquare, 3);
  for (int n : {4, 5, 7}) {
    void* handle = nullptr;
    EXPECT_EQ(LomixPrimitiveLoadBuildingMesh(&handle, n, points.data(), pointers.data()), 40003) << n;
    EXPECT_EQ(LomixPrimitiveAddBuildingMesh(&handle, n, points.data(), pointers.data()), LOMIX_ERR_BUILDING_VERTICES) << n;
    EXPECT_EQ(handle, nullptr);
  }
}

TEST_F(BuildingParserTest, RegistryBuilderIsEnteredOnSuccessAndGivenBackOnFailure) {
  CLomixTypesManager registry;
  LoadableMakers makers;
  makers.unshared = [&registry]() -> CLomixLoadable* { return new CBuildingParser(&registry); };
  registry.SetMakers(LOADABLE_MODEL, std::move(makers));
  Faces(4);
  std::vector<double> points = Building(kSquare, 3);
  CBuildingParser* built = LoadBuildingBuilder(&registry, 8, points.data(), pointers.data());
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->m_nVertices, 20);
  EXPECT_EQ(built->GetRefCount(), 1);
  faces[4].texture = const_cast<char*>("roof.rgb");
  faces[4].vScale = 0;
  EXPECT_EQ(LoadBuildingBuilder(&registry, 8, points.data(), pointers.data()), nullptr);
  EXPECT_NE(GetLomixD3DError().find("Failed to load building.\n"), std::string::npos);
  EXPECT_EQ(registry.Release(built), 0);
}

TEST_F(BuildingParserTest, LoadEntryHandsTheParserToTheCaller) {
  Faces(4);
  std::vector<double> points = Building(kSquare, 3);
  void* handle = nullptr;
  ASSERT_EQ(LomixPrimitiveLoadBuildingMesh(&handle, 8, points.data(), pointers.data()), 0);
  auto* parser = static_cast<CBuildingParser*>(handle);
  EXPECT_EQ(parser->m_nVertices, 20);
  parser->Release();
}

// The add entry files its mesh in the building-mesh visual object with its
// parameter 1, placed at the bottom centre; the mesh outlives the entry's
// parser and still rebuilds from it.
TEST_F(BuildingParserTest, AddEntryFilesItsMeshInTheBuildingMeshObjectAndOutlivesItsParser) {
  CLomixObjectsManager objects;
  LomixPrimitiveSetBuildingObjects(&objects);
  Faces(4);
  std::vector<double> points = Building({{20, 30}, {30, 30}, {30, 40}, {20, 40}}, 3);
  void* handle = nullptr;
  ASSERT_EQ(LomixPrimitiveAddBuildingMesh(&handle, 8, points.data(), pointers.data()), 0);
  auto* mesh = static_cast<CMesh*>(handle);
  auto* meshes = static_cast<PrimObj*>(objects.GetObject(kVisualBuildingMeshes, 0));
  ASSERT_NE(meshes, nullptr);
  EXPECT_EQ(meshes->Count(), 1);
  EXPECT_EQ(mesh->m_pObjManager, meshes);
  EXPECT_EQ(mesh->m_nKind, kPrimBuildingMesh);
  EXPECT_EQ(mesh->GetParam(), 1u);
  EXPECT_EQ(std::vector<double>(mesh->m_dPosition, mesh->m_dPosition + 3), (std::vector<double>{25, 0, 35}));
  EXPECT_EQ(mesh->m_nTriangles, 10);
  // The parser must still be there for a rebuild, which keeps the placement.
  ASSERT_EQ(mesh->Refresh(mesh->Reader()), 0);
  EXPECT_EQ(mesh->m_nTriangles, 10);
  EXPECT_EQ(mesh->m_nKind, kPrimBuildingMesh);
  EXPECT_EQ(std::vector<double>(mesh->m_dPosition, mesh->m_dPosition + 3), (std::vector<double>{25, 0, 35}));
  EXPECT_EQ(objects.PrimitiveRemove(mesh), 0);
  EXPECT_EQ(meshes->Count(), 0);
  LomixPrimitiveSetBuildingObjects(nullptr);
}

TEST_F(BuildingParserTest, AddEntryWithoutAnObjectsManagerAddsNothing) {
  Faces(4);
  std::vector<double> points = Building(kSquare, 3);
  void* handle = &points;  // an old value
  EXPECT_EQ(LomixPrimitiveAddBuildingMesh(&handle, 8, points.data(), pointers.data()), LOMIX_COULD_NOT_ADD_PRIMITIVE);
  EXPECT_EQ(handle, nullptr);
}

// A reader that cannot fill its mesh: the mesh is deleted, nothing filed,
// the fill's error returned.
TEST_F(BuildingParserTest, AddMeshDeletesAMeshItCannotFill) {
  PrimObj meshes(1);
  auto* empty = new CUserParser();
  CPrimitive* out = reinterpret_cast<CPrimitive*>(&meshes);  // an old value
  EXPECT_EQ(meshes.AddMesh(&out, empty), LOMIX_ERR_MODEL_NOT_LOADED);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(meshes.Count(), 0);
  empty->Release();
}

}  // namespace
}  // namespace building_parser_test

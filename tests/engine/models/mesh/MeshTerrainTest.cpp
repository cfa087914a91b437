// The terrain-textured building mesh: face normals, the level of detail a
// face takes from its facing and distance, the level it can use, and the
// search for a terrain block texture over a terrain double.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"

#include "engine/models/mesh/MeshTerrain.h"
#include "engine/objects/raster/PixelFillers.h"
#include "engine/render/visual/FrameContext.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tests/support/render/RecordingRenderDevice.h"

namespace {

struct tLookupCall {
  unsigned x, y;
  int level, mode;
};
std::vector<tLookupCall> g_calls;
// Only block (1, 1) on level 2 and block (0, 0) on level 3 have textures.
int TerrainDouble(unsigned x, unsigned y, int level, int mode, char*, int* index) {
  g_calls.push_back({x, y, level, mode});
  *index = (level == 2 && x == 64 && y == 64) ? 7 : (level == 3 && x == 0 && y == 0) ? 9 : -1;
  return 0;
}

class MeshTerrainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_pGraphicsManager = &gm;
    gm.m_ViewportWidth = 800;
    gm.m_InvField = 1;
    g_calls.clear();
    CMeshTerrain::SetBlockIndexLookup(&TerrainDouble);
    // A 10 m wall in the plane z = 0: two triangles, both faces over it.
    const double v[12] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
    const uint16_t i[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(mesh.SetVertices(v, 4), 1);
    ASSERT_EQ(mesh.SetIndices(i, 6), 1);
    mesh.m_nLevelsUsed = 4;
    for (double nz : {1.0, -1.0}) {
      auto* f = new stMeshFace;
      f->state = kFaceTerrain;
      f->normal[2] = nz;
      for (int level = 0; level < 4; ++level) {
        auto* p = new stPoly;
        p->indexCount = 6;
        p->firstIndex = 0;
        p->face = f;
        f->levels.push_back(p);
      }
      mesh.m_Faces.push_back(f);
    }
  }
  void TearDown() override {
    CMeshTerrain::SetBlockIndexLookup(nullptr);
    g_pGraphicsManager = nullptr;
  }
  void CameraAt(double x, double y, double z) {
    gm.m_CamPos[0] = x, gm.m_CamPos[1] = y, gm.m_CamPos[2] = z;
  }

  orvtest::CNullGraphicsManager gm;
  CMeshTerrain mesh;
};

TEST_F(MeshTerrainTest, NormalsAreUnitCrossProductsOfTheFirstTriangle) {
  stMeshFace face;
  mesh.CalcNormals(&face, 0);
  // (A - B) x (C - B) with A, B, C = (0,0,0), (10,0,0), (10,10,0).
  EXPECT_DOUBLE_EQ(face.normal[0], 0);
  EXPECT_DOUBLE_EQ(face.normal[1], 0);
  EXPECT_DOUBLE_EQ(face.normal[2], -1);
}

TEST_F(MeshTerrainTest, AFaceLookingAwayGetsLevelMinusOne) {
  CameraAt(5, 5, 100);
  mesh.CalcSideVisible(&gm, 100);
  EXPECT_GE(mesh.m_Faces[0]->level, 1);
  EXPECT_EQ(mesh.m_Faces[1]->level, -1);
  EXPECT_EQ(mesh.CheckDeep(mesh.m_Faces[1]), -1);
}

TEST_F(MeshTerrainTest, FarSmallMeshesAndPlainColourFacesUseLevelZero) {
  CameraAt(5, 5, 5000);
  mesh.CalcSideVisible(&gm, 5000);  // 800 x 14 m / 5000 is below 10 pixels
  EXPECT_EQ(mesh.m_Faces[0]->level, 0);
  CameraAt(5, 5, 100);
  mesh.m_Faces[0]->state = kFaceColour;
  mesh.CalcSideVisible(&gm, 100);
  EXPECT_EQ(mesh.m_Faces[0]->level, 0);
}

// The level of a face towards the camera from D = ln(d x 256 / L / k) /
// log10(2) (L the mesh's diagonal, k the view's scale), on a mesh of eight
// levels: D below 1.25, 3.25, 6 and 9 takes 1 to 4 levels off, a larger D
// its own whole part.
TEST_F(MeshTerrainTest, TheLevelFollowsTheDistanceInBands) {
  mesh.m_nLevelsUsed = 8;
  gm.m_ViewportWidth = 50;  // every case nearer than 3 km
  const double k = 50, L = mesh.m_dBoxDiagonal;
  const struct {
    double D;
    int level;
  } cases[] = {{1.2, 7}, {1.3, 6}, {3.2, 6}, {3.4, 5}, {5.9, 5}, {6.1, 4}, {8.9, 4}, {9.5, 1}};
  CameraAt(5, 5, 100);
  for (const auto& c : cases) {
    const double d = std::exp(c.D * 0.3010299956639812) * L * k / 256;
    ASSERT_LT(d, 3000);
    mesh.CalcSideVisible(&gm, d);
    EXPECT_EQ(mesh.m_Faces[0]->level, c.level) << "D " << c.D;
  }
}

// A view width or a box diagonal of 0 puts the mesh infinitely far in
// detail terms (the coarsest level with polygons, 1); a camera at distance 0
// from a mesh of no size stands as near as can be (the finest level).
TEST_F(MeshTerrainTest, ADegenerateViewOrMeshGivesAnEndLevel) {
  mesh.m_nLevelsUsed = 8;
  CameraAt(5, 5, 100);
  gm.m_ViewportWidth = 0;
  mesh.CalcSideVisible(&gm, 100);
  EXPECT_EQ(mesh.m_Faces[0]->level, 1) << "view width 0";
  gm.m_ViewportWidth = 800;
  mesh.m_dBoxDiagonal = 0;
  mesh.CalcSideVisible(&gm, 100);
  EXPECT_EQ(mesh.m_Faces[0]->level, 1) << "diagonal 0";
  mesh.CalcSideVisible(&gm, 0);
  EXPECT_EQ(mesh.m_Faces[0]->level, 7) << "diagonal 0 at distance 0";
  // The clamp to level 1 hides how many levels the infinite cases take off:
  // the count itself saturates (a plain cast gives INT_MIN here), and a NaN
  // measure takes one off.
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(CMeshTerrain::LevelsOff(inf), std::numeric_limits<int>::max());
  EXPECT_EQ(CMeshTerrain::LevelsOff(1e300), std::numeric_limits<int>::max());
  EXPECT_EQ(CMeshTerrain::LevelsOff(std::nan("")), 1);
  EXPECT_EQ(CMeshTerrain::LevelsOff(-inf), 1);
}

TEST_F(MeshTerrainTest, AFarMeshLargeOnScreenKeepsItsFinerLevels) {
  gm.m_InvField = 10;  // 8000 x 14 m / 5000 m: 22 pixels
  CameraAt(5, 5, 5000);
  mesh.CalcSideVisible(&gm, 5000);
  EXPECT_EQ(mesh.m_Faces[0]->level, 1);
}

TEST_F(MeshTerrainTest, TheLevelInUseFallsToOneWithPolygons) {
  stMeshFace* f = mesh.m_Faces[0];
  delete f->levels[3];
  delete f->levels[2];
  f->levels[3] = f->levels[2] = nullptr;
  f->level = 3;
  EXPECT_EQ(mesh.CheckDeep(f), 1);
  EXPECT_EQ(f->level, 1);
}

TEST_F(MeshTerrainTest, BlockTexturesAreFoundByClimbingLevels) {
  mesh.m_nTerrainLevels = 4;
  int x = 4, y = 5, level = 0;
  EXPECT_EQ(mesh.FindBlockTexture(&x, &y, &level), 7);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(level, 2);
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].x, 256u);
  EXPECT_EQ(g_calls[0].y, 320u);
  EXPECT_EQ(g_calls[1].level, 1);
  for (const tLookupCall& c : g_calls) EXPECT_EQ(uint32_t(c.mode), 0xFCBF0B00u);

  g_calls.clear();
  x = 8, y = 0, level = 1;  // (8, 0) → (4, 0) → (2, 0) on the last level 3: none
  EXPECT_EQ(mesh.FindBlockTexture(&x, &y, &level), -1);
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(uint32_t(g_calls[2].mode), 0xFFFF0B00u);

  g_calls.clear();
  x = 3, y = 2, level = 4;  // at the level count already: the own block only
  EXPECT_EQ(mesh.FindBlockTexture(&x, &y, &level), -1);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].level, 4);
  EXPECT_EQ(g_calls[0].x, 192u);
  EXPECT_EQ(uint32_t(g_calls[0].mode), 0xFCBF0B00u);
}

// A plain-colour wall drawn through a recording device: the colours its
// vertices are drawn with, over see-through terrain or not, from screen
// vertices (their colours set by the builder) or camera-relative ones.
class MeshTerrainDraw : public ::testing::Test {
 protected:
  static constexpr uint32_t kWallColour = 0x40336699u;
  void SetUp() override {
    g_pGraphicsManager = &gm;
    gm.m_pRenderDevice = &device;
    gm.m_FogStart = 1e6, gm.m_FogEnd = 2e6;
    const double v[12] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
    const uint16_t i[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(mesh.SetVertices(v, 4), 1);
    ASSERT_EQ(mesh.SetIndices(i, 6), 1);
    mesh.m_nLevelsUsed = 1;
    mesh.m_nPolygons = 1;
    auto* f = new stMeshFace;
    f->state = kFaceColour;
    f->colour = kWallColour;
    f->level = 0;
    f->object = device.Create3DObject(6);
    f->object->SetColorAll(6, kWallColour);
    auto* p = new stPoly;
    p->indexCount = 6;
    p->firstIndex = 0;
    p->face = f;
    f->levels.push_back(p);
    mesh.m_Faces.push_back(f);
    mesh.SaveIntersect(1, 0);
    mesh.m_dDistFromCamera = 50;
    g_nTerrainOpacity = 128;
  }
  void TearDown() override {
    ResetTerrainOpacity();
    mesh.DestroyPrimitive();  // its vertex object goes back to the device
    g_pGraphicsManager = nullptr;
    gm.m_pRenderDevice = nullptr;  // the test's own
  }

  orvtest::CNullGraphicsManager gm;
  orvtest::CRecordingRenderDevice device;
  CMeshTerrain mesh;
};

TEST_F(MeshTerrainDraw, BlackAndWhiteDisplayDrawsTheFacesWhite) {
  const uint32_t white = FixColor(kWallColour | 0xFF000000u);
  ASSERT_EQ(white, 0x7FFFFFFFu) << "alpha 255 at opacity 128";
  struct tCase {
    const char* name;
    bool cameraRelative, blackAndWhite;
    uint32_t drawn;
  } cases[] = {
      {"screen vertices in colour", false, false, kWallColour},
      {"screen vertices, see-through terrain", false, true, white},
      {"camera-relative in colour", true, false, kWallColour | 0xFF000000u},
      {"camera-relative, see-through terrain", true, true, white},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    device.calls.clear();
    mesh.m_bCameraRelative = c.cameraRelative;
    mesh.SetParam(c.blackAndWhite ? kParamBlackAndWhite : 0);
    gm.m_SeeThrough = 1;
    EXPECT_EQ(mesh.DrawPrimitive(MakeFrameContext(&gm)), 1);
    const auto draws = device.Draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 6u);
    for (const orvtest::tRecordedVertex& v : draws[0].vertices) EXPECT_EQ(v.colour, c.drawn);
    EXPECT_EQ(mesh.m_Faces[0]->object->GetColor(0), kWallColour) << "the face keeps its own colour";
  }
}

TEST_F(MeshTerrainDraw, CameraRelativeDepthIsTheFlippedVertexLessTheCamera) {
  // The wall stands at z = 0; the camera 30 m from it, its z in the device's
  // frame (negated without the z-flip flag).
  const struct {
    int leftHanded;
    double cameraZ;
  } cases[] = {{0, -30}, {1, 30}, {0, 30}};
  mesh.m_bCameraRelative = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.leftHanded);
    device.calls.clear();
    gm.m_LeftHanded = c.leftHanded;
    gm.m_CamPos[0] = 5, gm.m_CamPos[1] = 5, gm.m_CamPos[2] = c.cameraZ;
    ASSERT_EQ(mesh.DrawPrimitive(MakeFrameContext(&gm)), 1);
    const auto draws = device.Draws();
    ASSERT_EQ(draws.size(), 1u);
    for (const orvtest::tRecordedVertex& v : draws[0].vertices) EXPECT_EQ(v.z, float(-c.cameraZ));
  }
}

TEST_F(MeshTerrainDraw, ARefusedDeviceStateIsRecordedAndTheFacesStillDrawn) {
  g_LomixD3DErrorCode = 0;
  device.failing = {"SetTexBlendModulate"};
  EXPECT_EQ(mesh.DrawPrimitive(MakeFrameContext(&gm)), 1);
  EXPECT_EQ(device.Draws().size(), 1u);
  EXPECT_EQ(g_LomixD3DErrorCode.load(), LOMIX_ERR_MODEL_NOT_LOADED);
  EXPECT_NE(GetLomixD3DError().find("Could not SetRenderState"), std::string::npos) << GetLomixD3DError();
  const auto names = device.Names();
  EXPECT_NE(std::find(names.begin(), names.end(), "SetTexAddressUVWrap"), names.end()) << "later states still set";
  g_LomixD3DErrorCode = 0;
}

}  // namespace

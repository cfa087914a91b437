// The manager's small state: texture budget, fonts, exposure thresholds,
// deletion, the globe vertex-device slot, the terrain light ramp, the
// screen-to-world query and the view of an opened database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/render/terrain/blocks/TerrainModes.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tests/support/terrain/CpuGlbDevices.h"

namespace {

using orvtest::CNullGraphicsManager;

TEST(GraphicsState, ConstructorDefaults) {
  CNullGraphicsManager gm;
  EXPECT_EQ(gm.m_pTileRoot, nullptr);
  EXPECT_EQ(gm.m_MaxTileDepth, 20);
  EXPECT_EQ(gm.m_FarPlane, 20000);
  EXPECT_EQ(gm.m_NearPlane, 8);
  EXPECT_EQ(gm.m_Field, 1.0);
  EXPECT_EQ(gm.m_SkyColor, 0xff202020u);
  EXPECT_EQ(gm.m_FogEnabled, 1);
  EXPECT_EQ(gm.m_Opacity, 100);
  EXPECT_EQ(gm.m_TextureBudget, 0x100000);
  EXPECT_NEAR(gm.m_LightDir[1], 1 / std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(gm.m_LightDir[2], -1 / std::sqrt(2.0), 1e-15);
}

// The block tree reads the globe and very-large-landscape modes without a
// manager: setting them on the manager publishes them.
TEST(GraphicsState, ModesReachTheBlockTree) {
  ResetTerrainModes();
  CNullGraphicsManager gm;
  gm.SetLatLongEngine(1);
  gm.SetVLLEngine(1);
  EXPECT_EQ(1, g_bTerrainLatLong);
  EXPECT_EQ(1, g_bTerrainVLLEngine);
  gm.SetLatLongEngine(0);
  gm.SetVLLEngine(0);
  EXPECT_EQ(0, g_bTerrainLatLong);
  EXPECT_EQ(0, g_bTerrainVLLEngine);
}

TEST(GraphicsState, TextureBudgetIsSetOnceAndReportedAfterTheFrame) {
  CNullGraphicsManager gm;
  gm.m_TextureCount = 1000;
  EXPECT_EQ(gm.BeforeRenderBase(), 0);
  gm.TextureOutOfResources();
  EXPECT_EQ(gm.m_TextureBudget, 950);
  EXPECT_EQ(gm.AfterRenderBase(), kGfxOutOfTextures);
  gm.m_TextureCount = 2000;
  gm.TextureOutOfResources();
  EXPECT_EQ(gm.m_TextureBudget, 950);  // once only
  EXPECT_EQ(gm.BeforeRender(nullptr, 1), 0);
  EXPECT_EQ(gm.AfterRenderBase(), 0);
}

TEST(GraphicsState, HundredthFontIsRefused) {
  CNullGraphicsManager gm;
  std::vector<unsigned char> font(kFontRecordSize, 0x5a);
  for (int i = 0; i < 99; ++i) ASSERT_EQ(gm.AddFont(font.data()), 1) << i;
  EXPECT_EQ(gm.AddFont(font.data()), 1);  // the hundredth stored font
  EXPECT_EQ(gm.AddFont(font.data()), 0);
  EXPECT_EQ(gm.m_FontCount, 100);
  EXPECT_EQ(gm.m_Fonts[99][kFontRecordSize - 1], 0x5a);
}

TEST(GraphicsState, ExposureThresholds) {
  CNullGraphicsManager gm;
  const int values[] = {10, 20, 30};
  gm.SetExposureTimeParams(3, values, 1);
  ASSERT_EQ(gm.m_ExposureCount, 3);
  EXPECT_EQ(gm.m_pExposure[2], 30);
  EXPECT_EQ(gm.m_ExposureFlag, 1);
  struct {
    int count;
    const int* values;
  } empty[] = {{-5, values}, {0, values}, {4, nullptr}};
  for (const auto& e : empty) {
    EXPECT_EQ(gm.SetExposureTimeParams(e.count, e.values, 0), 0);
    EXPECT_EQ(gm.m_ExposureCount, 0);
    EXPECT_EQ(gm.m_pExposure, nullptr);
  }
}

TEST(GraphicsState, DeleteGraphicsManager) {
  EXPECT_EQ(DeleteGraphicsManager(nullptr), 0);
  g_pGraphicsManager = new CNullGraphicsManager;
  g_pGraphicsManager->InitTiles(0, 100, 0, 100, 0, 0);
  EXPECT_EQ(DeleteGraphicsManager(g_pGraphicsManager), 0);
  ResetGraphicsManagerGlobals();
  EXPECT_EQ(g_pGraphicsManager, nullptr);
  EXPECT_EQ(NGRID, 0);
}

TEST(GraphicsState, HeightCallBackWithoutCallbackIsMinus11) {
  CNullGraphicsManager gm;
  double h = 0;
  EXPECT_EQ(gm.GetHeightCallBack(nullptr, &h, 0, 0), -11);
  gm.m_HeightCB = [](_MPTVIEWPOINT*, double* out, int a, int b) {
    *out = 12.5;
    return a + b;
  };
  EXPECT_EQ(gm.GetHeightCallBack(nullptr, &h, 3, 4), 7);
  EXPECT_EQ(h, 12.5);
}

// The slot's rules, step by step: each row installs a device and states the
// slot afterwards. Devices 24 and 32 report different identifiers.
TEST(GraphicsState, VertexDeviceSlot) {
  CNullGraphicsManager gm;
  auto* first = new orvtest::CCpuGlbDevice24;
  EXPECT_EQ(gm.SetGlbVertexDevice(first), 0);
  EXPECT_EQ(gm.GetGlbVertexDevice(), first);
  EXPECT_EQ(gm.IsGlbVertexDeviceChange(), 0);

  auto* other = new orvtest::CCpuGlbDevice32;  // a different identifier: changed
  gm.SetGlbVertexDevice(other);
  EXPECT_EQ(gm.GetGlbVertexDevice(), other);
  EXPECT_EQ(gm.IsGlbVertexDeviceChange(), 1);
  gm.GlbVertexDeviceReset();
  EXPECT_EQ(gm.IsGlbVertexDeviceChange(), 0);

  auto* same = new orvtest::CCpuGlbDevice32;  // the same identifier: unchanged
  gm.SetGlbVertexDevice(same);
  EXPECT_EQ(gm.GetGlbVertexDevice(), same);
  EXPECT_EQ(gm.IsGlbVertexDeviceChange(), 0);

  same->m_Changed = 1;
  gm.SetGlbVertexDevice(same);  // the current device again: nothing changes
  EXPECT_EQ(gm.GetGlbVertexDevice(), same);
  EXPECT_EQ(gm.IsGlbVertexDeviceChange(), 1);
  EXPECT_EQ(same->GetID(), 104);  // still alive

  gm.SetGlbVertexDevice(nullptr);  // null: the current one goes
  EXPECT_EQ(gm.GetGlbVertexDevice(), nullptr);
  EXPECT_EQ(gm.IsGlbVertexDeviceChange(), 0);
}

class TestDrawer : public CGraphicManager {
 public:
  explicit TestDrawer(CGraphicsManager* gm) : CGraphicManager(gm, 0) {}
  int CreateModel(double*, GlbInfo*) override { return 0; }
  int DrawPrimitive() override { return 0; }
  int GetViewportSize(int*, int*) override { return 0; }
};

uint32_t RampEntry(int i, double r, double g, double b) {
  const double t = i / 255.0;
  const double d = t >= -0.25 ? t + 0.25 : 0;
  const double k = 1 - 0.75 * std::pow(1 - 0.8 * d, 8);
  return 0xff000000u | (static_cast<uint32_t>(static_cast<int>(r * k * 255)) << 16) |
         (static_cast<uint32_t>(static_cast<int>(g * k * 255)) << 8) |
         static_cast<uint32_t>(static_cast<int>(b * k * 255));
}

TEST(GraphicsState, TerrainLightRamp) {
  CNullGraphicsManager gm;
  TestDrawer drawer(&gm);
  EXPECT_EQ(drawer.m_Type, 1);
  EXPECT_EQ(drawer.m_LightOn, 0);
  drawer.SetLight(1.0, 0.5, 0.25, 0);
  EXPECT_EQ(drawer.m_LightOn, 1);
  for (int i : {-255, -64, 0, 256}) EXPECT_EQ(drawer.RampAt(i), RampEntry(i, 1.0, 0.5, 0.25)) << i;
  EXPECT_EQ(drawer.RampAt(-255), 0xff000000u | (63u << 16) | (31u << 8) | 15u);  // k = 0.25
  drawer.SetLight(-1, 0.5, 0.5, 0);
  EXPECT_EQ(drawer.m_LightOn, 1);
  drawer.SetLight(-1, -0.5, -0.01, 0);
  EXPECT_EQ(drawer.m_LightOn, 0);
  drawer.Free();
  EXPECT_EQ(drawer.m_Type, 0);
}

// Components outside 0..1 saturate each channel at 0 or 255 instead of
// wrapping through the byte; inside they are the plain products.
TEST(GraphicsState, TerrainLightRampClampsEachChannel) {
  CNullGraphicsManager gm;
  TestDrawer drawer(&gm);
  auto channel = [](double c, int i) {
    const double t = i / 255.0, d = t >= -0.25 ? t + 0.25 : 0;
    const double v = c * (1 - 0.75 * std::pow(1 - 0.8 * d, 8)) * 255;
    return uint32_t(std::clamp(v, 0.0, 255.0));
  };
  struct {
    double r, g, b;
  } lights[] = {{-1, 0.5, 0.5}, {1.5, 0, 0}, {0.5, 0.5, 0.5}};
  for (const auto& l : lights) {
    drawer.SetLight(l.r, l.g, l.b, 0);
    for (int i = -255; i <= 256; ++i) {
      const uint32_t want = 0xff000000u | channel(l.r, i) << 16 | channel(l.g, i) << 8 | channel(l.b, i);
      ASSERT_EQ(drawer.RampAt(i), want) << l.r << "," << l.g << "," << l.b << " at " << i;
    }
  }
  drawer.SetLight(-1, 0.5, 0.5, 0);
  EXPECT_EQ(drawer.RampAt(0) >> 16 & 0xff, 0u) << "a negative red is 0";
  drawer.SetLight(1.5, 0, 0, 0);
  EXPECT_EQ(drawer.RampAt(256) >> 16 & 0xff, 255u) << "saturated, not wrapped";
  drawer.Free();
  EXPECT_EQ(drawer.GetLomixGMDevice(), &gm);
  EXPECT_EQ(drawer.GetTextureManager(), nullptr);
  drawer.SetLightPosition(0, 0, 0);
  EXPECT_EQ(drawer.m_LightDirection[2], 1);
}

// A known depth at a pixel gives a world point that projects back onto it.
TEST(GraphicsState, ScreenTo3DFirstInvertsTransformVertex) {
  CNullGraphicsManager gm;
  gm.SetView(640, 480, 1.0);
  const _MPTVIEWPOINT vp = {100, 50, 200, 0, 0, 0};
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The point's first coordinate follows x2 - x1 and its depth y2 - y1: this
  // extent gives the camera's own frame.
  const _MPTGEOCOORD extent = {"Meters", 1000, 0, 0, 1000};
  for (const double* matrix : {static_cast<const double*>(nullptr), m}) {
    gm.MoveInWorld(&vp, matrix);
    gm.depth = 300.0;
    double point[3] = {};
    int far = -1;
    ASSERT_EQ(gm.ScreenTo3DFirst(400, 100, point, &extent, nullptr, &far), 0);
    EXPECT_EQ(far, 0);
    double sx, sy, depth, scale;
    gm.TransformVertex(point[0], point[1], point[2], &sx, &sy, &depth, &scale);
    EXPECT_GT(depth, 0);
    EXPECT_NEAR(sx, 400, 1e-6);
    EXPECT_NEAR(sy, 100, 1e-6);
  }
  EXPECT_EQ(gm.ScreenTo3DFirst(1, 1, nullptr, &extent, nullptr, nullptr), kGfxNoPoint);
}

// The lat-long voxel scale is the power of two nearest a degree's metres,
// and the move stretches the axis columns by it and the latitude's factors.
TEST(GraphicsState, VoxelLatLongScalesTheAxisColumns) {
  CNullGraphicsManager gm;
  gm.InitVoxelLatLong();
  EXPECT_EQ(gm.m_VoxelScale, 131072.0);
  EXPECT_DOUBLE_EQ(gm.m_VoxelRatio, 131072.0 / 111319.49079327358);
  const double c = 0.64;  // stretch factors 0.8 (c / sqrt(c)) and 1.25 (1 / sqrt(c))
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) gm.m_Rot[r][k] = 1 + r * 3 + k;
  gm.MoveInWorldVoxelLatLong(c);
  const double column[3] = {131072.0 * 0.8, gm.m_VoxelRatio * 1.25, 131072.0 * 1.25};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(gm.m_Rot[r][k], (1 + r * 3 + k) * column[k], 1e-9) << r << "," << k;
}

// The base writes no depth: it starts at 0, so the point is the camera.
TEST(GraphicsState, ScreenTo3DFirstWithoutDepthGivesTheCamera) {
  CNullGraphicsManager gm;
  const _MPTVIEWPOINT vp = {1, 2, 3, 0, 0, 0};
  gm.MoveInWorld(&vp, nullptr);
  double point[3] = {9, 9, 9};
  int far = -1;
  void* object = &far;
  EXPECT_EQ(gm.ScreenTo3DFirst(10, 10, point, nullptr, &object, &far), 0);
  EXPECT_EQ(far, 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(point[k], gm.m_CamPos[k]);
  EXPECT_EQ(gm.ScreenTo3DFirst(100000, 10, point, nullptr, &object, &far), 0);  // off the view
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(point[0], 0);
}

// The view of a database just opened: the flags follow the engine type and
// the database's units and extent, the fog gets the engine's parameters,
// and the world offset starts again at (0, 0).
TEST(GraphicsState, DatabaseViewFollowsTheEngineTypeAndTheDatabase) {
  class CRecordingManager : public CNullGraphicsManager {
   public:
    void SetNotUsingTrueZBuffer(int flag) override { notTrueZ = flag; }
    int SetSceneFog(_MPTPARAMSTRUCT* parameters) override {
      fog = parameters;
      return 7;
    }
    int notTrueZ = -1;
    _MPTPARAMSTRUCT* fog = nullptr;
  };
  const struct {
    const char* name;
    int engineType;
    const char* units;
    double y1, y2;
    int globe, leftHanded;
  } cases[] = {
      {"flat, y growing", 2, "Meters", 0, 100, 0, 0},
      {"flat, y falling", 2, "Meters", 100, 0, 0, 1},
      {"globe", 2, "LatLongGlobe", 90, -90, 1, 1},
      {"lat-long map", 2, "LatLong", -90, 90, 0, 0},
      {"globe under the surface engine", 1, "LatLongGlobe", 0, 0, 1, 0},
      {"units longer than the name", 2, "LatLongGlobeX", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTerrainModes();
    CRecordingManager gm;
    gm.m_WorldOffsetX = 5;
    gm.m_WorldOffsetZ = -5;
    gm.m_LeftHanded = 1 - c.leftHanded;
    _MPTGEOCOORD geo{};
    std::snprintf(geo.units, sizeof geo.units, "%s", c.units);
    geo.y1 = c.y1;
    geo.y2 = c.y2;
    _MPTPARAMSTRUCT parameters{};
    parameters.param[kMptParamAspect] = 0.5;
    const int polygonal = c.engineType == 2 ? 1 : 0;
    EXPECT_EQ(gm.SetUpDatabaseView(c.engineType, &parameters, geo), 7);
    EXPECT_EQ(gm.notTrueZ, polygonal);
    EXPECT_EQ(gm.m_PolygonalEngine, polygonal);
    EXPECT_EQ(parameters.param[kMptParamAspect], polygonal ? 1.0 : 0.5);
    EXPECT_EQ(gm.fog, &parameters);
    EXPECT_EQ(gm.m_LatLongEngine, c.globe);
    EXPECT_EQ(g_bTerrainLatLong, c.globe);
    EXPECT_EQ(gm.m_WorldOffsetX, 0);
    EXPECT_EQ(gm.m_WorldOffsetZ, 0);
    EXPECT_EQ(gm.m_LeftHanded, c.leftHanded);
  }
}

}  // namespace

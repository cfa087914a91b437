// The manager's small state: texture budget, fonts, exposure thresholds,
// deletion, the globe vertex-device slot, the terrain light ramp, the
// screen-to-world query and the view of an opened database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Constants.h"
#include "engine/render/terrain/blocks/TerrainModes.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tests/support/terrain/CpuGlbDevices.h"

namespace manager_state_test {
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
  EXPECT_EQ(gm.AfterRenderBase(), LOMIX_ERR_OUT_OF_TEXTURES);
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
  gm.m_HeightCB = [](_MPTVIEWPOINT*, double* out, int a, double b) {
    *out = 12.5;
    return a + static_cast<int>(b * 2);
  };
  EXPECT_EQ(gm.GetHeightCallBack(nullptr, &h, 3, 2.5), 8);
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

// A world point projected by TransformVertex, picked again at its pixel with
// its depth, is the same point: on flat views turned about the vertical,
// tilted or not, rolled, with an explicit matrix, on a lat-long world whose
// axes carry the voxel stretch, on a globe, and with an odd viewport moved
// by an offset. A pick that mirrors the screen (x or y) lands on the other
// side of the centre and projects elsewhere.
TEST(GraphicsState, ScreenTo3DFirstInvertsTransformVertex) {
  const double d30 = 30 * kDegToRad, d40 = 40 * kDegToRad;
  // A turn of 30 degrees about the vertical, then one tilted down by 40.
  const double turned[9] = {std::cos(d30), 0, -std::sin(d30), 0, 1, 0, std::sin(d30), 0, std::cos(d30)};
  const double tilted[9] = {std::cos(d30), 0, -std::sin(d30),
                            std::sin(d30) * std::sin(d40), std::cos(d40), std::cos(d30) * std::sin(d40),
                            std::sin(d30) * std::cos(d40), -std::sin(d40), std::cos(d30) * std::cos(d40)};
  enum World { kFlat, kLatLong, kGlobe };
  const struct {
    const char* name;
    World world;
    _MPTVIEWPOINT vp;  // x, height, y, pitch, yaw, roll
    const double* matrix;
    // Half-sizes of the grid of world points around the camera, across and
    // up: a lat-long world is in degrees across and metres up.
    double spread, spreadUp;
  } views[] = {
      {"straight", kFlat, {100, 50, 200, 0, 0, 0}, nullptr, 500, 500},
      {"turned 30", kFlat, {100, 50, 200, 0, 30, 0}, nullptr, 500, 500},
      {"turned 135", kFlat, {100, 50, 200, 0, 135, 0}, nullptr, 500, 500},
      {"turned -90", kFlat, {-40, 10, 5, 0, -90, 0}, nullptr, 500, 500},
      {"tilted 40", kFlat, {100, 50, 200, 40, 0, 0}, nullptr, 500, 500},
      {"tilted 40, turned 30", kFlat, {100, 50, 200, 40, 30, 0}, nullptr, 500, 500},
      {"tilted -25, turned 200, rolled 15", kFlat, {0, 900, 0, -25, 200, 15}, nullptr, 500, 500},
      {"explicit, turned", kFlat, {100, 50, 200, 0, 0, 0}, turned, 500, 500},
      {"explicit, turned and tilted", kFlat, {100, 50, 200, 0, 0, 0}, tilted, 500, 500},
      {"lat-long, turned 45, tilted 30", kLatLong, {11.25, 0.01, 60, 30, 45, 0}, nullptr, 0.02, 1000},
      {"lat-long, explicit", kLatLong, {-3, 0.01, 35, 0, 0, 0}, tilted, 0.02, 1000},
      {"globe, turned 60, tilted 20", kGlobe, {10, 300000, 50, 20, 60, 0}, nullptr, 500000, 500000},
      {"globe, explicit", kGlobe, {10, 300000, 50, 0, 0, 0}, tilted, 500000, 500000},
  };
  const _MPTGEOCOORD ordinary = {"Meters", 0, 0, 1000, 1000};
  for (const auto& v : views) {
    for (int offset : {0, 1}) {
      SCOPED_TRACE(std::string(v.name) + (offset ? ", odd viewport with offsets" : ""));
      CNullGraphicsManager gm;
      gm.SetView(640 + offset, 480, 1.2);
      gm.m_ViewportX = 7 * offset;
      gm.m_ViewportY = 3 * offset;
      gm.m_LatLongEngine = v.world != kFlat;
      gm.m_PolygonalEngine = v.world == kGlobe;
      gm.InitVoxelLatLong();
      gm.MoveInWorld(&v.vp, v.matrix);
      if (v.world == kLatLong) gm.MoveInWorldVoxelLatLong(std::cos(v.vp.y * kDegToRad));
      int picked = 0;
      for (int i = -4; i <= 4; ++i)
        for (int j = -4; j <= 4; ++j)
          for (int k = -4; k <= 4; ++k) {
            const double dx = v.spread * i / 4, dy = v.spreadUp * j / 4, dz = v.spread * k / 4;
            const double p[3] = {gm.m_CamPos[0] + dx, gm.m_CamPos[1] + dy, gm.m_CamPos[2] + dz};
            double sx, sy, depth, scale;
            gm.TransformVertex(p[0], p[1], p[2], &sx, &sy, &depth, &scale);
            const int ix = static_cast<int>(std::lround(sx)), iy = static_cast<int>(std::lround(sy));
            if (depth <= 0 || ix < 0 || iy < 0 || ix >= gm.m_ViewportWidth || iy >= gm.m_ViewportHeight)
              continue;
            ++picked;
            gm.depth = depth;
            double q[3] = {};
            ASSERT_EQ(gm.ScreenTo3DFirst(ix, iy, q, &ordinary, nullptr, nullptr), 0);
            double qx, qy, qdepth, qscale;
            gm.TransformVertex(q[0], q[1], q[2], &qx, &qy, &qdepth, &qscale);
            ASSERT_NEAR(qx, ix, 1e-6) << "from " << dx << "," << dy << "," << dz;
            ASSERT_NEAR(qy, iy, 1e-6) << "from " << dx << "," << dy << "," << dz;
            ASSERT_NEAR(qdepth, depth, 1e-9 * depth);
            // Within the rounding to the pixel: a few thousandths of the
            // distance at this focal length.
            const double far = std::hypot(dx, dy, dz);
            ASSERT_LT(std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]), 0.01 * far)
                << "from " << dx << "," << dy << "," << dz;
          }
      EXPECT_GE(picked, 10) << "too few of the grid's points are in view";
    }
  }
}

// The x and z offsets from the camera follow the direction of the database's
// extent: a reversed extent reverses them; no extent leaves them as they are.
TEST(GraphicsState, ScreenTo3DFirstFollowsTheExtentsDirection) {
  CNullGraphicsManager gm;
  gm.SetView(640, 480, 1.0);
  const _MPTVIEWPOINT vp = {100, 50, 200, 20, 30, 0};
  gm.MoveInWorld(&vp, nullptr);
  gm.depth = 300.0;
  const _MPTGEOCOORD ordinary = {"Meters", 0, 0, 1000, 1000};
  double want[3] = {};
  ASSERT_EQ(gm.ScreenTo3DFirst(400, 100, want, &ordinary, nullptr, nullptr), 0);
  const struct {
    _MPTGEOCOORD extent;
    double sx, sz;
  } cases[] = {
      {{"Meters", 1000, 0, 0, 1000}, -1, 1},
      {{"Meters", 0, 1000, 1000, 0}, 1, -1},
      {{"Meters", 1000, 1000, 0, 0}, -1, -1},
  };
  for (const auto& c : cases) {
    double point[3] = {};
    ASSERT_EQ(gm.ScreenTo3DFirst(400, 100, point, &c.extent, nullptr, nullptr), 0);
    EXPECT_NEAR(point[0] - gm.m_CamPos[0], c.sx * (want[0] - gm.m_CamPos[0]), 1e-9);
    EXPECT_NEAR(point[1], want[1], 1e-9);
    EXPECT_NEAR(point[2] - gm.m_CamPos[2], c.sz * (want[2] - gm.m_CamPos[2]), 1e-9);
  }
  double point[3] = {};
  ASSERT_EQ(gm.ScreenTo3DFirst(400, 100, point, nullptr, nullptr, nullptr), 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(point[k], want[k], 1e-9);
  EXPECT_EQ(gm.ScreenTo3DFirst(1, 1, nullptr, &ordinary, nullptr, nullptr), LOMIX_INSTANCE_IS_NULL);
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
}  // namespace manager_state_test

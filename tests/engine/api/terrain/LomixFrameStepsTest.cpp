// The frame's steps through the engine interface, watched through a graphics
// manager that records the calls made on it, over a terrain engine without
// data whose ground height the test sets: their order, a resize before the
// camera moves, the camera kept above the drawn ground, the orientation
// matrix's flag, the draped-data refresh around the scene render, the
// exposure thresholds, and LomixGetRange putting the camera and the
// caller's viewpoint back whatever happens.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/mpt/MPTDatabase.h"
#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/api/startup/LomixRenderSize.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/objects/extradata/ExtraDataManager.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/engine/MPTEngine.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/lomix/RecordingGraphicsManager.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

using orvtest::CRecordingGraphicsManager;

// A terrain engine without data: parameters as the real one keeps them, and
// the same ground height everywhere.
class CFlatGroundEngine : public CMPTEngine {
 public:
  int RestartJPEGManager() override { return 0; }
  int RefreshEngine(int) override { return 0; }
  int Render(_MPTVIEWPOINT*, _MPTWORKSURFACE*) override { return 0; }
  int GetHeightWithDepth(_MPTVIEWPOINT*, double* height, int, double, int*, double*) override {
    *height = ground;
    return 0;
  }
  double ground = 30;
};

bool SameViewpoint(const _MPTVIEWPOINT& a, const _MPTVIEWPOINT& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class LomixFrameSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLomixGlobals();
    CRecordingGraphicsManager::Install();
    m_init.mode = 2;
    m_init.stretchX = m_init.stretchY = 1.0;
    m_init.window = m_window.Info();
    ASSERT_EQ(LomixInitialize(&m_init), 0);
    m_gm = CRecordingGraphicsManager::Last();
    ASSERT_NE(m_gm, nullptr);
    g_pMPTEngine = m_engine.get();
    ASSERT_EQ(MPTGetParam(MPTParamBlock()), 0);
    // The first frame takes the window's size; the steps are watched after it.
    _MPTVIEWPOINT vp = kCamera;
    ASSERT_EQ(LomixRender(&vp, nullptr, 2), 0);
    m_gm->calls.clear();
    m_gm->moves.clear();
  }
  void TearDown() override {
    g_pMPTEngine = nullptr;
    if (g_pMPTRender != nullptr) LomixUnInit();
    CRecordingGraphicsManager::Uninstall();
    ResetLomixStartup();
    ResetLomixGlobals();
  }

  static constexpr _MPTVIEWPOINT kCamera{100, 50, -100, -30, 20, 0};
  OffscreenWindow m_window{400, 300};
  _LomixInit m_init;
  CRecordingGraphicsManager* m_gm = nullptr;
  std::unique_ptr<CFlatGroundEngine> m_engine = std::make_unique<CFlatGroundEngine>();
};

// A frame after the window grew: the surfaces are resized before the camera
// moves, the camera moves before the scene renders, and the presentation
// comes with LomixViewRender alone.
TEST_F(LomixFrameSteps, ResizeThenMoveThenRenderInOrder) {
  m_window.Resize(800, 600);
  _MPTVIEWPOINT vp = kCamera;
  ASSERT_EQ(LomixRender(&vp, nullptr, 3.5), 0);
  const std::vector<std::string> frame = {"ResizeStart", "ResizeEnd",    "SetSceneFog", "ResizeMptSurfaces",
                                          "MoveInWorld", "BeforeRender", "AfterRender"};
  EXPECT_EQ(m_gm->calls, frame);
  EXPECT_EQ(g_cLomixRenderSize.m_Init.renderWidth, 800);
  EXPECT_EQ(g_cLomixRenderSize.m_Init.renderHeight, 600);
  EXPECT_EQ(m_gm->m_MinNear, 3.5);
  ASSERT_EQ(m_gm->moves.size(), 1u);
  EXPECT_TRUE(SameViewpoint(m_gm->moves[0], kCamera)) << "without the polygonal engine the camera is not raised";
  EXPECT_TRUE(SameViewpoint(vp, kCamera)) << "the caller's viewpoint is not changed";

  m_gm->calls.clear();
  ASSERT_EQ(LomixRender(&vp, nullptr, 2), 0);
  EXPECT_EQ(m_gm->calls, (std::vector<std::string>{"MoveInWorld", "BeforeRender", "AfterRender"}))
      << "an unchanged window is not resized again";
  EXPECT_EQ(LomixViewRender(), 0);
  EXPECT_EQ(m_gm->calls.back(), "ViewRender");
}

// With the polygonal engine the camera goes no lower than 0.2 m above the
// ground as drawn, unless it is meant to be underground; the caller's
// viewpoint stays as given.
TEST_F(LomixFrameSteps, CameraIsKeptAboveTheDrawnGround) {
  m_gm->m_PolygonalEngine = 1;
  struct tCase {
    const char* what;
    double height;
    int underground;
    double camera;
  };
  const tCase kCases[] = {
      {"0.1 m above is raised", 30.1, 0, 30.2},
      {"below the ground is raised", 12, 0, 30.2},
      {"high above stays", 500, 0, 500},
      {"underground stays", 30.1, 1, 30.1},
  };
  for (const tCase& c : kCases) {
    SCOPED_TRACE(c.what);
    m_gm->m_Underground = c.underground;
    m_gm->moves.clear();
    _MPTVIEWPOINT vp = kCamera;
    vp.height = c.height;
    ASSERT_EQ(LomixRender(&vp, nullptr, 2), 0);
    ASSERT_EQ(m_gm->moves.size(), 1u);
    EXPECT_NEAR(m_gm->moves[0].height, c.camera, 1e-9);
    EXPECT_EQ(vp.height, c.height);
  }
}

// The terrain engine hears of the orientation matrix once when the caller
// starts passing one and once when it stops.
TEST_F(LomixFrameSteps, MatrixFlagFollowsTheCaller) {
  _MPTMATRIX matrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  const auto engineFlag = [&] { return m_engine->Value(kMptParamMatrix); };
  int pushes = 0;
  double last = engineFlag();
  const auto frame = [&](_MPTMATRIX* m) {
    _MPTVIEWPOINT vp = kCamera;
    ASSERT_EQ(LomixRender(&vp, m, 2), 0);
    if (engineFlag() != last) ++pushes, last = engineFlag();
  };
  frame(&matrix);
  EXPECT_EQ(engineFlag(), 1.0);
  EXPECT_EQ(m_gm->m_UseExplicitMatrix, 1);
  frame(&matrix);
  EXPECT_EQ(engineFlag(), 1.0);
  frame(nullptr);
  EXPECT_EQ(engineFlag(), 0.0);
  EXPECT_EQ(m_gm->m_UseExplicitMatrix, 0);
  frame(nullptr);
  EXPECT_EQ(pushes, 2);
}

// Both refresh requests: the draped data is refreshed before the scene
// renders; after the frame both requests are spent and the refresh is off.
TEST_F(LomixFrameSteps, RefreshRequestsAreSpentAroundTheSceneRender) {
  CExtraDataManager* extra = LomixExtraData();
  ASSERT_NE(extra, nullptr);
  struct tSeen {
    int refreshCache = -1, refresh = -1, refresh2 = -1;
  } atMove, atRender;
  m_gm->observer = [&](const std::string& call) {
    tSeen* seen = call == "MoveInWorld" ? &atMove : call == "BeforeRender" ? &atRender : nullptr;
    if (seen != nullptr) *seen = tSeen{extra->GetRefreshCache(), g_Refresh, g_Refresh2};
  };
  for (const auto& [refresh, refresh2] : {std::pair{1, 1}, {1, 0}, {0, 1}}) {
    SCOPED_TRACE(testing::Message() << "g_Refresh " << refresh << " g_Refresh2 " << refresh2);
    g_Refresh = refresh;
    g_Refresh2 = refresh2;
    extra->RefreshCache(0);
    _MPTVIEWPOINT vp = kCamera;
    ASSERT_EQ(LomixRender(&vp, nullptr, 2), 0);
    EXPECT_EQ(atMove.refreshCache, 0) << "the camera moves before the refresh";
    EXPECT_EQ(atRender.refreshCache, 1) << "the refresh comes before the scene renders";
    EXPECT_EQ(atRender.refresh, refresh) << "the request stays until the scene is rendered";
    EXPECT_EQ(g_Refresh, 0);
    EXPECT_EQ(g_Refresh2, 0);
    EXPECT_EQ(extra->GetRefreshCache(), refresh ? 0 : 1) << "only the whole-terrain request turns it off";
  }
}

// A failing camera move ends the frame there: no render, requests kept.
TEST_F(LomixFrameSteps, FailedCameraMoveEndsTheFrame) {
  m_gm->moveFailCode = 20008;
  g_Refresh = 1;
  _MPTVIEWPOINT vp = kCamera;
  EXPECT_EQ(LomixRender(&vp, nullptr, 2), 20008);
  EXPECT_EQ(m_gm->calls, std::vector<std::string>{"MoveInWorld"});
  EXPECT_EQ(g_Refresh, 1);
}

// A camera of numbers that are not finite is refused before anything moves:
// each of the viewpoint's six numbers, the matrix and the near clip, for
// the frame, the camera position and the range query.
TEST_F(LomixFrameSteps, NonFiniteCamerasAreRefusedBeforeAnythingMoves) {
  for (const double b : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
    for (int k = 0; k < 8; ++k) {
      SCOPED_TRACE(testing::Message() << "number " << k << " is " << b);
      _MPTVIEWPOINT vp = kCamera;
      _MPTMATRIX m{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
      double nearClip = 2;
      if (k < 6) (&vp.x)[k] = b;
      else if (k == 6) m.m[4] = b;
      else nearClip = b;
      m_gm->calls.clear();
      EXPECT_EQ(LomixRender(&vp, &m, nearClip), 20013);
      if (k < 6) {
        EXPECT_EQ(LomixSetCameraPosition(&vp, nullptr), 20013);
        double range = 0;
        void* object = nullptr;
        EXPECT_EQ(LomixGetRange(&vp, 100, &range, &object), 20013);
      }
      EXPECT_TRUE(m_gm->calls.empty());
    }
  }
}

TEST_F(LomixFrameSteps, ExposureThresholdsMustNotIncrease) {
  struct tCase {
    const char* what;
    std::vector<int> thresholds;
    int count;
    int code;
  };
  const tCase kCases[] = {
      {"falling with a repeat", {5, 5, 2}, 3, 0},
      {"rising in the middle", {5, 6, 2}, 3, 20032},
      {"one", {7}, 1, 0},
      {"none", {5}, 0, 20032},
      {"negative count", {5}, -1, 20032},
  };
  for (const tCase& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<int> values = c.thresholds;
    const int before = m_gm->m_ExposureCount;
    EXPECT_EQ(LomixSetExposureTimeParams(c.count, values.data(), 0), c.code);
    EXPECT_EQ(m_gm->m_ExposureCount, c.code == 0 ? c.count : before);
  }
}

// LomixGetRange moves the camera to the viewpoint with its yaw turned and
// back again: after a failure of either move, as after success, the camera
// is where it was and the viewpoint's yaw is the caller's.
TEST_F(LomixFrameSteps, GetRangePutsCameraAndViewpointBack) {
  const _MPTVIEWPOINT start{10, 80, -10, -20, 45, 0};
  ASSERT_EQ(m_gm->MoveInWorld(&start, nullptr), 0);
  for (int fail : {0, 20008}) {
    SCOPED_TRACE(testing::Message() << "moves answer " << fail);
    m_gm->moveFailCode = fail;
    m_gm->moves.clear();
    _MPTVIEWPOINT vp{300, 40, -200, -10, 30, 0};
    const _MPTVIEWPOINT given = vp;
    double range = -1;
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(LomixGetRange(&vp, 5000, &range, &object), fail);
    EXPECT_TRUE(SameViewpoint(vp, given)) << "the viewpoint's yaw is back";
    EXPECT_TRUE(SameViewpoint(m_gm->m_LastViewpoint, start)) << "the camera is back";
    ASSERT_FALSE(m_gm->moves.empty());
    EXPECT_EQ(m_gm->moves.front().yaw, 330) << "the range is taken with the yaw turned";
  }
  m_gm->moveFailCode = 0;
  double range = 0;
  void* object = nullptr;
  EXPECT_EQ(LomixGetRange(nullptr, 10, &range, &object), 20004);
}

TEST_F(LomixFrameSteps, WithoutAGraphicsManagerNothingIsDrawn) {
  ASSERT_EQ(LomixUnInit(), 0);
  _MPTVIEWPOINT vp = kCamera;
  _Vec4D in{1, 2, 3, 0}, out{};
  int thresholds[] = {3, 2};
  EXPECT_EQ(LomixRender(&vp, nullptr, 2), 20007);
  EXPECT_EQ(LomixWorld2Screen(&in, &out), 20007);
  EXPECT_EQ(LomixSetExposureTimeParams(2, thresholds, 0), 20007);
  EXPECT_EQ(LomixStartUpdateSurfaces(), 20007);
  EXPECT_EQ(LomixSetVSyncInterval(1), 40046);
  void* dc = &vp;
  EXPECT_EQ(LomixGetRenderDC(&dc), 20012);
  EXPECT_EQ(dc, &vp);
}

}  // namespace

namespace {

// The depth under a pixel comes back as its whole part; a manager that
// writes none leaves the caller's value.
TEST(LomixDepthBuffer, GetZbufferValueGivesTheWholeDepth) {
  orvtest::CNullGraphicsManager gm;
  CGraphicsManager* before = g_pGraphicsManager;
  g_pGraphicsManager = &gm;
  int value = -7;
  EXPECT_EQ(LomixGetZbufferValue(3, 4, &value), 0);
  EXPECT_EQ(value, -7);
  gm.depth = 1234.75;
  EXPECT_EQ(LomixGetZbufferValue(3, 4, &value), 0);
  EXPECT_EQ(value, 1234);
  g_pGraphicsManager = before;
}

}  // namespace

// The frame: its steps and their order, the near and far planes from the
// managers' distances, the drawing order in one and two passes, and which
// result the frame returns.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/FirstObj.h"
#include "tests/engine/scene/SceneDoubles.h"

namespace scenetest {
namespace {

using RenderScene = SceneTest;

// Matches a whole entry, so "Render 1" is not found in "Render 11", nor in "Render 1/1", the form
// a manager logs when the frame has two passes.
bool Has(const Log& log, const std::string& call) { return std::find(log.begin(), log.end(), call) != log.end(); }

TEST_F(RenderScene, AFrameWithoutManagersRunsTheVisibilityPassAndEnds) {
  const int passes = gm.m_PassCounter;
  EXPECT_EQ(manager().RenderScene(nullptr), 0);
  EXPECT_EQ(log, (Log{"BeforeRender", "SetFrontBackClip", "AfterRender"}));
  // The counter is how these tests see that the visibility pass ran: up by one here, and unchanged
  // in the next test, where the set-up fails.
  EXPECT_EQ(gm.m_PassCounter, passes + 1);
}

TEST_F(RenderScene, FailedSetUpSkipsTheVisibilityPassAndIsReturned) {
  // The double still runs the base class's BeforeRender and then answers this value in place of
  // its result.
  gm.beforeResult = 40025;
  const int passes = gm.m_PassCounter;
  EXPECT_EQ(manager().RenderScene(nullptr), 40025);
  EXPECT_EQ(gm.m_PassCounter, passes);
  EXPECT_EQ(log.back(), "AfterRender");
}

TEST_F(RenderScene, TheSkyColourComesFirst) {
  RecordAll();
  manager().RenderScene(nullptr);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "SkyColour");
  EXPECT_EQ(log[1], "BeforeRender");
  EXPECT_EQ(gm.m_SkyColor, 0xff336699u);
}

TEST_F(RenderScene, FailedTerrainSkipsVisibilityAndDrawingButEndsTheFrame) {
  RecordAll();
  // Slot looks the object up in the manager and casts it, so RecordAll has to come first; without
  // the recording terrain in place the cast gives null.
  Slot<CRecordingTerrain>(2)->voxelResult = -7;
  EXPECT_EQ(manager().RenderScene(nullptr), -7);
  EXPECT_FALSE(Has(log, "Box 1"));
  EXPECT_FALSE(Has(log, "Render 1"));
  EXPECT_FALSE(Has(log, "SetFrontBackClip"));
  EXPECT_EQ(log.back(), "AfterRender");
}

TEST_F(RenderScene, AFailedScreenBoxIsReturnedBeforeThePlanesAreSet) {
  RecordAll();
  Slot<CRecordingVisual>(5)->boxResult = -3;
  // This 9 is only a warning and would not stop the frame. The -3 of type 5 ends the loop over the
  // managers before type 6 is asked, so type 8 does not get to report it.
  Slot<CRecordingVisual>(8)->boxResult = 9;
  EXPECT_EQ(manager().RenderScene(nullptr), -3);
  EXPECT_FALSE(Has(log, "Box 6"));
  EXPECT_FALSE(Has(log, "SetFrontBackClip"));
  EXPECT_EQ(log.back(), "AfterRender");
}

struct tResults {
  const char* name;
  int setUp, terrain, box, after;
  int expected;
};

// Failures first (set-up, terrain, visibility), then the frame end's result,
// then the terrain's warning, then the visibility warning.
TEST_F(RenderScene, ResultFollowsTheOrderOfFailuresAndWarnings) {
  // For the terrain and the boxes a negative value is a failure and a positive one a warning:
  // terrain 5 with box -3 returns -3, while terrain 5 with box 6 returns 5. The set-up differs, as
  // its positive 40025 already ends the frame.
  const tResults rows[] = {
      {"nothing", 0, 0, 0, 0, 0},
      {"set-up before everything", 40025, -2, -3, 40066, 40025},
      {"terrain failure before frame end", 0, -2, 0, 40066, -2},
      {"visibility failure before frame end", 0, 5, -3, 40066, -3},
      {"frame end before warnings", 0, 5, 6, 40066, 40066},
      {"terrain warning before visibility warning", 0, 5, 6, 0, 5},
      {"visibility warning", 0, 0, 6, 0, 6},
  };
  for (const tResults& row : rows) {
    // Each row gets a new objects manager with new doubles, but gm lives through all rows, so both
    // of its results are written again every time.
    objects.reset();
    CLomixObjectsManager::ResetVisualMakers();
    RecordAll();
    gm.beforeResult = row.setUp;
    gm.afterResult = row.after;
    Slot<CRecordingTerrain>(2)->voxelResult = row.terrain;
    Slot<CRecordingVisual>(6)->boxResult = row.box;
    EXPECT_EQ(manager().RenderScene(nullptr), row.expected) << row.name;
  }
}

TEST_F(RenderScene, ThePolygonalEngineDeletesTheFirstObjectOnTheFirstFrame) {
  // No maker is set here, so type 3 is the engine's own CFirstObj. The fixture has already set
  // m_PolygonalEngine to 1.
  manager().CreateVisualObject(3);
  manager().RenderScene(nullptr);
  EXPECT_EQ(manager().GetObject(3, 0), nullptr);
}

TEST_F(RenderScene, OtherEnginesSetTheFirstObjectsCopyFlagPastTheThreshold) {
  gm.m_PolygonalEngine = 0;
  manager().CreateVisualObject(3);
  manager().CreateVisualObject(4);
  gm.copyResult = 1;  // 1 + 2 attempts: not above 3
  manager().RenderScene(nullptr);
  // Also shows that the object outlives the frame when the engine is not the polygonal one.
  ASSERT_NE(Slot<CFirstObj>(3), nullptr);
  EXPECT_EQ(Slot<CFirstObj>(3)->m_bCopyZBuffer, 0);
  // By the same sum, 2 + 2 = 4 is above 3, so this frame sets the flag.
  gm.copyResult = 2;
  manager().RenderScene(nullptr);
  EXPECT_EQ(Slot<CFirstObj>(3)->m_bCopyZBuffer, 1);
}

TEST_F(RenderScene, NearAndFarPlanesComeFromTheManagersDistances) {
  RecordAll();
  // The planes may come from different managers: near is min(50, 5) = 5 from type 6, far is
  // max(9000, 400) = 9000 from type 4. The other recorders keep kNoNearestDistance and 0, which
  // change neither.
  Slot<CRecordingVisual>(4)->nearest = 50;
  Slot<CRecordingVisual>(4)->farthest = 9000;
  Slot<CRecordingVisual>(6)->nearest = 5;
  Slot<CRecordingVisual>(6)->farthest = 400;
  manager().RenderScene(nullptr);
  EXPECT_EQ(gm.clipNear, 5);
  EXPECT_EQ(gm.clipFar, 9000);
}

// The primitive, building and label layers with nothing in view leave the
// distances to the others, whatever planes are in use: handing back the
// planes of the last frame made the near plane halve on every frame of a
// still camera until the far plane, tied to it, lost the terrain.
TEST_F(RenderScene, EmptyObjectLayersLeaveThePlanesToWhatIsInView) {
  // Only type 4 is a recorder. The three layers created below are the real classes, since it is
  // their answer with nothing in view that is tested.
  CLomixObjectsManager::SetVisualMaker(4, [this] { return new CRecordingVisual(&log); });
  manager().CreateVisualObject(4);
  Slot<CRecordingVisual>(4)->nearest = 350;
  Slot<CRecordingVisual>(4)->farthest = 5000;
  for (tVisualType t : {kVisualPrimitives, kVisualBuildings, kVisualLabels})
    ASSERT_NE(manager().CreateVisualObject(t), nullptr) << t;
  const double planes[][2] = {{175, 10240}, {0.5, 32768}, {4000, 6000}};
  for (const auto& p : planes) {
    gm.m_NearPlane = p[0];
    gm.m_FarPlane = p[1];
    // Called directly rather than through RenderScene, so the pass runs on exactly the planes
    // written above. The results must be 350 and 5000 for every pair, which shows that no pair
    // leaks into them.
    manager().CheckAllVisible();
    EXPECT_EQ(gm.clipNear, 350) << "planes " << p[0] << ", " << p[1];
    EXPECT_EQ(gm.clipFar, 5000) << "planes " << p[0] << ", " << p[1];
  }
}

TEST_F(RenderScene, WithoutDistancesTheNearestStaysAtItsStart) {
  manager().RenderScene(nullptr);
  // The double starts clipNear at -1, so 150000 also proves that SetFrontBackClip was called.
  EXPECT_EQ(gm.clipNear, 150000);
  EXPECT_EQ(gm.clipFar, 0);
}

TEST_F(RenderScene, SeenThroughTheFarthestIsTheUndergroundHorizon) {
  RecordAll();
  Slot<CRecordingVisual>(4)->farthest = 9000;
  gm.m_Opacity = 50;
  gm.m_CamPos[0] = 1000;
  gm.m_CamPos[1] = kEarthRadius + 2000;
  gm.m_CamPos[2] = -500;
  gm.m_UndergroundDepth = 1500;
  manager().RenderScene(nullptr);
  const double c2 = 1000.0 * 1000 + (kEarthRadius + 2000) * (kEarthRadius + 2000) + 500.0 * 500;
  // The camera's squared distance from the origin exceeds the squared radius by 4000 *
  // kEarthRadius + 5250000, and the depth of 1500 is added to that before the root. The result
  // replaces the 9000 reported by type 4.
  EXPECT_DOUBLE_EQ(gm.clipFar, std::sqrt(std::fabs(c2 - kEarthRadius * kEarthRadius + 1500)));
}

Log Renders(const Log& log) {
  Log out;
  // The prefix includes the space and must stand at the start, so "gm.RenderObjects" is dropped
  // along with the box and set-up calls.
  for (const std::string& call : log)
    if (call.rfind("Render ", 0) == 0 || call == "Flare") out.push_back(call);
  return out;
}

TEST_F(RenderScene, ManagersDrawInVisualTypeOrderThenTheFlare) {
  RecordAll();
  manager().RenderScene(nullptr);
  // Types 7 and 10 are missing because RecordAll creates them unregistered.
  EXPECT_EQ(Renders(log), (Log{"Render 1", "Render 2", "Render 3", "Render 4", "Render 5", "Render 6", "Render 8",
                               "Render 9", "Render 11", "Render 14", "Flare"}));
}

TEST_F(RenderScene, SeenThroughTheManagersDrawTwiceWithoutTheShadow) {
  RecordAll();
  gm.m_Opacity = 50;
  manager().RenderScene(nullptr);
  Log expected;
  for (const char* pass : {"/1", "/2"}) {
    // Type 14, the shadow, is left out of both passes, while the flare closes each of them.
    for (int t : {1, 2, 3, 4, 5, 6, 8, 9, 11}) expected.push_back("Render " + std::to_string(t) + pass);
    expected.push_back("Flare");
  }
  EXPECT_EQ(Renders(log), expected);
  // The frame has to put the pass back, because m_RenderPass belongs to the graphics manager and
  // outlasts the frame.
  EXPECT_EQ(gm.m_RenderPass, tRenderPass::kOnePass);
}

TEST_F(RenderScene, AGraphicsManagerDrawingThroughItsObjectsDrawsEverything) {
  RecordAll();
  gm.usingUvis = 1;
  manager().RenderScene(nullptr);
  // Empty means no flare either, since Renders keeps that entry too.
  EXPECT_TRUE(Renders(log).empty());
  EXPECT_TRUE(Has(log, "gm.RenderObjects"));
}

TEST_F(RenderScene, WithoutAGraphicsManagerTheFrameFails) {
  g_pGraphicsManager = nullptr;
  EXPECT_EQ(manager().RenderScene(nullptr), kObjNoGraphicsManager);
  // Put back before the fixture's destructor, which destroys the objects manager while a graphics
  // manager is still installed.
  g_pGraphicsManager = &gm;
}

}  // namespace
}  // namespace scenetest

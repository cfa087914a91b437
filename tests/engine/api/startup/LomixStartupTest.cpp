// The engine's start-up and shut-down through its interface, on a graphics
// manager that records its calls and draws nothing: the engine type and
// graphics library of each mode, the memory cache sized from the machine's
// memory, the render size of a window, the progress stages, and the
// shut-down's order and its answer when called twice.
#include <gtest/gtest.h>

#include <vector>

#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/api/startup/LomixRenderSize.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/api/terrain/LomixDatabase.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/objects/geotexture/SourceNames.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/streaming/download/Inet3DPool.h"
#include "engine/streaming/mpt/SystemMemory.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/lomix/RecordingGraphicsManager.h"

namespace {

using orvtest::CRecordingGraphicsManager;

class LomixStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLomixGlobals();
    CRecordingGraphicsManager::Install();
  }
  void TearDown() override {
    if (g_pMPTRender != nullptr) LomixUnInit();
    CRecordingGraphicsManager::Uninstall();
    SetPhysMemoryQuery(nullptr);
    ResetLomixStartup();
    ResetLomixGlobals();
  }
};

struct tModeCase {
  const char* name;
  int mode;
  unsigned flags;
  int result;  // model support (library 1) asks for lights, which this platform's managers do not make
  int engineType;
  int graphicLib;
};

const tModeCase kModes[] = {
    {"ModeZero", 0, 0, 40030, 2, 1},
    {"ModeOne", 1, 0, 40030, 1, 1},
    {"ModeOneForcedPolygonal", 1, 0x80, 40030, 2, 1},
    {"ModeTwo", 2, 0, 0, 2, 4096},
    {"ModeFive", 5, 0, 0, 2, 4096},
    {"ModeTwoForcedPolygonal", 2, 0x80, 0, 2, 4096},
};

TEST_F(LomixStartup, EachModeChoosesEngineTypeAndGraphicsLibrary) {
  for (const tModeCase& c : kModes) {
    SCOPED_TRACE(c.name);
    _LomixInit init;
    init.mode = c.mode;
    init.flags = c.flags;
    EXPECT_EQ(LomixInitialize(&init), c.result);
    EXPECT_EQ(g_iEngineType, c.engineType);
    EXPECT_EQ(g_iGraphicLib, c.graphicLib);
    EXPECT_EQ(g_bUseGMXFile, c.graphicLib == 1 ? 1 : 0);
    EXPECT_NE(g_pGraphicsManager, nullptr);
    EXPECT_NE(g_pMPTRender, nullptr);
    EXPECT_NE(g_Inet3DPool, nullptr);
    EXPECT_EQ(LomixUnInit(), 0);
    EXPECT_EQ(g_pGraphicsManager, nullptr);
    EXPECT_EQ(g_pWorldManager, nullptr);
    EXPECT_EQ(g_Inet3DPool, nullptr);
  }
}

TEST_F(LomixStartup, UnknownModeCreatesNothing) {
  for (int mode : {3, 4, 6, -1}) {
    _LomixInit init;
    init.mode = mode;
    EXPECT_EQ(LomixInitialize(&init), 20029) << mode;
    EXPECT_EQ(g_pMPTRender, nullptr);
    EXPECT_EQ(g_pWorldManager, nullptr);
    EXPECT_EQ(g_pGraphicsManager, nullptr);
    EXPECT_EQ(g_Inet3DPool, nullptr);
    EXPECT_EQ(std::get_new_handler(), nullptr);
  }
}

struct tCacheCase {
  long long megabytes;
  unsigned flags;
  long long defaultBlocks;
  long long cacheBlocks;
};

long long g_megabytes = 0;

TEST_F(LomixStartup, MemoryCacheFollowsThePhysicalMemory) {
  const tCacheCase cases[] = {
      {16, 0, 17, 250},         {512, 0, 1468, 1468},       {2048, 0, 5962, 5962},
      {2048, 0x1000, 5962, 5000}, {4096, 0, 11954, 10000}, {24576, 0, 71872, 10000},
  };
  for (const tCacheCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.megabytes) + " MiB, flags " + std::to_string(c.flags));
    g_megabytes = c.megabytes;
    SetPhysMemoryQuery([] { return g_megabytes; });
    // A size set before the start-up does not survive it.
    g_MPTCacheSize = 77;
    _LomixInit init;
    init.mode = 2;
    init.flags = c.flags;
    ASSERT_EQ(LomixInitialize(&init), 0);
    EXPECT_EQ(g_MPTDefaultCacheSize, c.defaultBlocks);
    EXPECT_EQ(g_MPTCacheSize, c.cacheBlocks);
    EXPECT_EQ(LomixUnInit(), 0);
  }
}

TEST_F(LomixStartup, RenderSizeComesFromTheWindowOrTheRecord) {
  OffscreenWindow window(0, 300);
  _LomixInit init;
  init.mode = 2;
  init.window = window.Info();
  ASSERT_EQ(LomixInitialize(&init), 0);
  // A window without width is taken as 128 x 128.
  EXPECT_EQ(g_cLomixRenderSize.m_Width, 128);
  EXPECT_EQ(g_cLomixRenderSize.m_Height, 128);
  // The window grows: a resize is due, and then taken.
  window.Resize(400, 300);
  EXPECT_EQ(g_cLomixRenderSize.CheckResize(), 1);
  EXPECT_EQ(g_cLomixRenderSize.NeedResize(), 1);
  EXPECT_EQ(g_cLomixRenderSize.m_Width, 400);
  EXPECT_EQ(g_cLomixRenderSize.m_Height, 300);
  EXPECT_EQ(g_cLomixRenderSize.NeedResize(), 0);
  // A custom size wins over the window's.
  _LomixInit custom = init;
  custom.renderWidth = 256;
  custom.renderHeight = 200;
  EXPECT_EQ(LomixReSetInitParameters(&custom), 0);
  EXPECT_EQ(g_cLomixRenderSize.NeedResize(), 1);
  EXPECT_EQ(g_cLomixRenderSize.m_Width, 256);
  EXPECT_EQ(g_cLomixRenderSize.m_Height, 200);
  // A change of the stretch clears the size so that the next check resizes.
  custom.stretchX = 2.0;
  g_cLomixRenderSize.SetData(&custom);
  EXPECT_EQ(g_cLomixRenderSize.m_Width, 0);
  EXPECT_EQ(LomixUnInit(), 0);
  EXPECT_EQ(LomixReSetInitParameters(&custom), 20007);
}

std::vector<int> g_stages;

TEST_F(LomixStartup, ProgressStagesReachTheInternalHandlerInOrder) {
  g_stages.clear();
  SetLomixInternalHandler([](int code, void*) { g_stages.push_back(code); });
  _LomixInit init;
  init.mode = 2;
  ASSERT_EQ(LomixInitialize(&init), 0);
  EXPECT_EQ(g_stages, (std::vector<int>{0, 0x10000, 0x20000, 0x30000}));
  EXPECT_EQ(LomixUnInit(), 0);
}

TEST_F(LomixStartup, ShutDownTwiceFindsNoRenderObject) {
  _LomixInit init;
  init.mode = 2;
  ASSERT_EQ(LomixInitialize(&init), 0);
  EXPECT_EQ(LomixUnInit(), 0);
  EXPECT_EQ(LomixUnInit(), -25);
}

// A database close that fails does not leave the engine half up: the
// render instance and the download pool are gone, then the close's failure
// is reported; a second shut-down finds nothing to end.
TEST_F(LomixStartup, FailedCloseStillEndsTheEngineThenIsReported) {
  _LomixInit init;
  init.mode = 2;
  ASSERT_EQ(LomixInitialize(&init), 0);
  ASSERT_NE(g_Inet3DPool, nullptr);
  SetLomixDatabaseClose([] { return 20011; });
  g_MPTLoaded = 1;
  EXPECT_EQ(LomixUnInit(), 20011);
  EXPECT_EQ(g_pMPTRender, nullptr);
  EXPECT_EQ(g_Inet3DPool, nullptr);
  EXPECT_EQ(g_pGraphicsManager, nullptr);
  EXPECT_EQ(LomixUnInit(), -25);
}

TEST_F(LomixStartup, FailedGraphicsManagerIsReturnedAndLeavesNone) {
  CRecordingGraphicsManager::Install(20035);
  _LomixInit init;
  init.mode = 2;
  EXPECT_EQ(LomixInitialize(&init), 20035);
  EXPECT_EQ(g_pGraphicsManager, nullptr);
  // What was made before stays until the shut-down.
  EXPECT_NE(g_pMPTRender, nullptr);
  EXPECT_EQ(LomixUnInit(), 0);
  EXPECT_EQ(g_pMPTRender, nullptr);
}

// The primitive entries reach the world's objects manager from the start-up
// to the shut-down; the project's close forgets the raster sources' names.
TEST_F(LomixStartup, PrimitiveEntriesReachTheWorldWhileItLives) {
  _LomixInit init;
  init.mode = 2;
  ASSERT_EQ(LomixInitialize(&init), 0);
  ASSERT_NE(LomixObjects(), nullptr);
  EXPECT_EQ(GetLomixPrimitiveObjects(), LomixObjects());
  CreatePlugHash("first source");
  ASSERT_EQ(gPLUGS_SourceNames.size(), 2u);  // the placeholder and the name
  EXPECT_EQ(LomixProjectClose(), 0);
  EXPECT_EQ(CreatePlugHash("second source"), 1);
  EXPECT_EQ(LomixUnInit(), 0);
  EXPECT_EQ(GetLomixPrimitiveObjects(), nullptr);
  FreeSourceNames();
}

TEST_F(LomixStartup, CapabilityQueries) {
  int bits = 0, supported = 0, mask = -1, id = -1;
  EXPECT_EQ(LomixGetHWSupport(nullptr, &bits, &supported), 0);
  EXPECT_EQ(bits, 16);
  EXPECT_EQ(supported, 1);
  EXPECT_EQ(LomixGetAvailableGraphicLibraries(&mask), 0);
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(CheckMMX(), 1);
  EXPECT_EQ(LomixGetActiveGraphicLib(&id), 0);
  EXPECT_EQ(id, -1);  // no graphics manager: untouched
  _LomixInit init;
  init.mode = 2;
  ASSERT_EQ(LomixInitialize(&init), 0);
  EXPECT_EQ(LomixGetActiveGraphicLib(&id), 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(LomixUnInit(), 0);
}

}  // namespace

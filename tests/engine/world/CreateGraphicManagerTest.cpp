// The world manager's creation of the graphics manager: what it fills into
// the engine's record from the window, the flags it applies, the order of
// initialisation and notification, the error it hands back, and the order in
// which it deletes its managers. The graphics manager is a recording fake.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/lomix/Lomix.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/objects/extradata/ExtraDataManager.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/terrainmod/TerrainGrad.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/render/sky/dome/SkyObj.h"
#include "engine/world/WorldManager.h"
#include "engine/world/WorldManagerAdapters.h"
#include "platform/carbon/PluginWindowInfo.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace orvtest {
namespace {

std::vector<std::string> g_calls;
int g_initializeResult = 0;
std::vector<int> g_initializeBits;

void* const kHandle1 = reinterpret_cast<void*>(0x1111);
void* const kHandle2 = reinterpret_cast<void*>(0x2222);

class RecordingGraphics : public CNullGraphicsManager {
 public:
  RecordingGraphics() { m_TextureDepth = 24; }
  ~RecordingGraphics() override { g_calls.push_back("graphics"); }
  int CreateGraphicEnvFromHandle(void*, int mode, void* first, void* second, void*) override {
    g_calls.push_back("env " + std::to_string(mode));
    *static_cast<void**>(first) = kHandle1;
    *static_cast<void**>(second) = kHandle2;
    return 0;
  }
  int Initialize(void*, int a, int b, int c, int d, int e) override {
    g_calls.push_back("initialize");
    g_initializeBits = {a, b, c, d, e};
    return g_initializeResult;
  }
  int InitParam(_MPTPARAMSTRUCT* block) override {
    g_calls.push_back(block ? "init param block" : "init param 0");
    return CNullGraphicsManager::InitParam(block);
  }
};

CGraphicsManager* MakeRecording(int) { return new RecordingGraphics; }

void RecordInternal(int code, void* data) {
  g_calls.push_back("internal " + std::to_string(code) + (data ? " data" : " none"));
}

class CreateGraphicManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_initializeResult = 0;
    g_initializeBits.clear();
    ResetLomixGlobals();
    SetLomixInternalHandler(&RecordInternal);
    world_.SetGraphicsFactory(&MakeRecording);
  }
  void TearDown() override {
    world_.DeleteGraphicManager();
    CLomixObjectsManager::ResetVisualMakers();
    ResetLomixGlobals();
  }
  CGraphicsManager* Graphics() { return g_pGraphicsManager; }

  CWorldManager world_;
};

TEST_F(CreateGraphicManagerTest, FlagsSetTheFrontClipBaseAndTheSky) {
  struct Case {
    unsigned int flags;
    double frontClip;
    int sky;
  };
  // With a window the record's flags are cleared, after they were read.
  PluginWindowInfo window;
  for (void* given : {static_cast<void*>(nullptr), static_cast<void*>(&window)}) {
    for (const Case& c : {Case{0, 0.0, 1}, Case{0x10, 12.0, 1}, Case{0x20, 0.0, 0}, Case{0x30, 12.0, 0}}) {
      SCOPED_TRACE(::testing::Message() << c.flags << (given ? " with a window" : " without a window"));
      _LomixInit init;
      init.flags = c.flags;
      ASSERT_EQ(world_.CreateGraphicManager(given, 2, &init), 0);
      EXPECT_EQ(Graphics()->m_FrontClipBase, c.frontClip);
      EXPECT_EQ(Graphics()->m_SkyAllowed, c.sky);
    }
  }
}

TEST_F(CreateGraphicManagerTest, InitializeReceivesTheFlagBits) {
  PluginWindowInfo window;
  for (void* given : {static_cast<void*>(nullptr), static_cast<void*>(&window)}) {
    SCOPED_TRACE(given ? "with a window" : "without a window");
    g_initializeBits.clear();
    _LomixInit init;
    init.flags = 0x1 | 0x40 | 0x200;
    ASSERT_EQ(world_.CreateGraphicManager(given, 2, &init), 0);
    EXPECT_EQ(g_initializeBits, (std::vector<int>{1, 0, 1, 0, 1}));
  }
}

TEST_F(CreateGraphicManagerTest, TheWindowTypeDecidesWhatTheRecordReceives) {
  PluginWindowInfo window;
  window.width = 640;
  window.height = 480;
  struct Case {
    int type;
    void* handle;
    void* second;
    int width, height, depth;
  };
  const Case cases[] = {
      {2, kHandle1, kHandle2, 0, 0, 24},  {8, kHandle1, kHandle2, 0, 0, 24},
      {16, kHandle1, kHandle2, 0, 0, 24}, {0x1000, nullptr, &window, 640, 480, 16},
      {4, &window, &window, 7, 9, 5},  // nothing stored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    _LomixInit init;
    init.handle = init.secondHandle = &window;  // what is not stored stays
    init.reserved = 3;
    init.renderWidth = 7;
    init.renderHeight = 9;
    init.pixelDepth = 5;
    init.viewportX = init.viewportY = 4;
    init.mode = 2;
    init.flags = 0x10;
    g_calls.clear();
    ASSERT_EQ(world_.CreateGraphicManager(&window, c.type, &init), 0);
    EXPECT_EQ(init.handle, c.handle);
    EXPECT_EQ(init.secondHandle, c.second);
    EXPECT_EQ(init.reserved, (c.type == 0x1000 || c.type == 4) ? 3 : 0);
    EXPECT_EQ(init.renderWidth, c.width);
    EXPECT_EQ(init.renderHeight, c.height);
    EXPECT_EQ(init.pixelDepth, c.depth);
    const bool env = std::find(g_calls.begin(), g_calls.end(), "env 1") != g_calls.end();
    EXPECT_EQ(env, c.type == 2 || c.type == 8 || c.type == 16);
    // For every window: offsets, mode and flags cleared, stretch 1.
    EXPECT_EQ(init.viewportX, 0);
    EXPECT_EQ(init.viewportY, 0);
    EXPECT_EQ(init.mode, 0);
    EXPECT_EQ(init.flags, 0u);
    EXPECT_EQ(init.stretchX, 1.0);
    EXPECT_EQ(init.stretchY, 1.0);
    // The flags were read before they were cleared.
    EXPECT_EQ(Graphics()->m_FrontClipBase, 12.0);
  }
}

TEST_F(CreateGraphicManagerTest, AnInitializeErrorComesBackUnchanged) {
  g_initializeResult = -20007;
  _LomixInit init;
  EXPECT_EQ(world_.CreateGraphicManager(nullptr, 0, &init), -20007);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"initialize"}));
}

TEST_F(CreateGraphicManagerTest, InitParamComesBeforeTheInternalNotification) {
  _LomixInit init;
  ASSERT_EQ(world_.CreateGraphicManager(nullptr, 0, &init), 0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"initialize", "init param 0", "internal 65536 none"}));
}

TEST_F(CreateGraphicManagerTest, ASecondCallReplacesTheGraphicsManager) {
  _LomixInit init;
  ASSERT_EQ(world_.CreateGraphicManager(nullptr, 0, &init), 0);
  g_calls.clear();
  ASSERT_EQ(world_.CreateGraphicManager(nullptr, 0, &init), 0);
  EXPECT_NE(Graphics(), nullptr);
  EXPECT_EQ(g_calls.front(), "graphics");  // the first one was deleted
}

TEST_F(CreateGraphicManagerTest, DeleteGraphicManagerClearsTheGlobal) {
  _LomixInit init;
  ASSERT_EQ(world_.CreateGraphicManager(nullptr, 0, &init), 0);
  EXPECT_EQ(world_.DeleteGraphicManager(), 0);
  EXPECT_EQ(Graphics(), nullptr);
  EXPECT_EQ(g_calls.back(), "graphics");
}

// Init makes the real types, objects and extra-data managers; the world
// manager deletes them before the graphics manager, and the objects manager
// outlives the registry it was given without touching it.
TEST_F(CreateGraphicManagerTest, InitCreatesTheManagersAndTheDestructorDeletesThemBeforeTheGraphics) {
  {
    CWorldManager world;
    world.SetGraphicsFactory(&MakeRecording);
    _LomixInit init;
    ASSERT_EQ(world.Init(nullptr, 0, &init), 0);
    ASSERT_NE(Graphics(), nullptr);
    g_calls.clear();
  }
  EXPECT_EQ(g_calls, (std::vector<std::string>{"graphics"}));
  EXPECT_EQ(Graphics(), nullptr);
}

// Init installs the sky's maker, so the objects manager it made makes the
// sky; the record's flag 0x20 keeps that sky off.
TEST_F(CreateGraphicManagerTest, InitLetsTheObjectsManagerMakeTheSkyThatTheRecordCanKeepOff) {
  for (const auto& [flags, mode] : {std::pair{0u, 1}, {0x20u, 0}}) {
    SCOPED_TRACE(flags);
    CWorldManager world;
    world.SetGraphicsFactory(&MakeRecording);
    _LomixInit init;
    init.flags = flags;
    ASSERT_EQ(world.Init(nullptr, 0, &init), 0);
    auto* objects = dynamic_cast<CWorldObjects*>(world.GetObjects());
    ASSERT_NE(objects, nullptr);
    auto* sky = dynamic_cast<CSkyObj*>(objects->Get()->CreateVisualObject(kVisualSky));
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->SetSky(1), mode);
  }
}

// Init makes the extra-data manager, which becomes the process's: the engine's
// callbacks reach it, and it has the objects manager's terrain-drawn
// primitives painted; it goes with the world manager (LSan sees a leak).
TEST_F(CreateGraphicManagerTest, InitMakesTheExtraDataManagerThatGoesWithTheWorld) {
  {
    CWorldManager world;
    world.SetGraphicsFactory(&MakeRecording);
    _LomixInit init;
    ASSERT_EQ(world.Init(nullptr, 0, &init), 0);
    ASSERT_NE(world.GetExtraData(), nullptr);
    CExtraDataManager* manager = world.GetExtraData()->Get();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(GetExtraDataManager(), manager);
    EXPECT_EQ(manager->Painter(), nullptr);  // looked up, not made
    auto* objects = dynamic_cast<CWorldObjects*>(world.GetObjects());
    ASSERT_NE(objects, nullptr);
    UvisObj* painted = objects->Get()->CreateVisualObject(kVisualPaintedPrimitives);
    EXPECT_EQ(manager->Painter(), painted);
    // Gradient tables are shared through the world's registry by caption.
    CPesadu* a = CTerrainGrad::CreatePesadu(CTerrainGrad::kDefaultTable);
    CPesadu* b = CTerrainGrad::CreatePesadu(CTerrainGrad::kDefaultTable);
    EXPECT_EQ(a, b);
    CTerrainGrad::ReleasePesadu(a);
    CTerrainGrad::ReleasePesadu(b);
  }
  EXPECT_EQ(GetExtraDataManager(), nullptr);
}

}  // namespace
}  // namespace orvtest

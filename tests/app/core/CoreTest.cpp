// The application object, the controller's reports to the page and the
// event fan-out, driven as the shell drives them: a window record, idle
// calls, page events through a recording sink.
#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/services/AppServices.h"
#include "app/base/settings/Registry.h"
#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/core/OrvandelXModule.h"
#include "app/layers/tree/InfoTree.h"
#include "app/objects/analysis/LineOfSight.h"
#include "app/objects/control/ControlData.h"
#include "app/objects/moveable/ArmyMan.h"
#include "app/objects/store/Army2.h"
#include "app/view/window/RenderWnd.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/streaming/diskcache/DiskCacheInit.h"
#include "platform/carbon/PluginWindowInfo.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/MemoryRegistry.h"
#include "tests/app/base/bridge/RecordingEntries.h"
#include "tests/support/TempDir.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/window/Wnd.h"

namespace core_test {
namespace {

// The page's event object: every call recorded; it may be told to throw.
class RecordingSink : public nsIBVOrvandelEvents {
 public:
  int AddRef() override { return ++refs; }
  int Release() override { return --refs; }
  int OnFrame() override { return Record("OnFrame"); }
  int OnloadFinished() override { return Record("OnloadFinished"); }
  int OnRenderQualityChanged(int q) override { return Record("OnRenderQualityChanged(" + std::to_string(q) + ")"); }
  int OnOrvandelMessage(const char* text, const char* source) override {
    return Record(std::string("OnOrvandelMessage(") + text + "," + source + ")");
  }
  int OnRButtonDown(unsigned f, int x, int y) override { return Record("OnRButtonDown" + Args(f, x, y)); }
  int OnLButtonDown(unsigned f, int x, int y) override { return Record("OnLButtonDown" + Args(f, x, y)); }
  int OnLButtonDblClk(unsigned f, int x, int y) override { return Record("OnLButtonDblClk" + Args(f, x, y)); }

  std::vector<std::string> calls;
  bool throwing = false;
  int refs = 0;

 private:
  static std::string Args(unsigned f, int x, int y) {
    return "(" + std::to_string(f) + "," + std::to_string(x) + "," + std::to_string(y) + ")";
  }
  int Record(const std::string& call) {
    calls.push_back(call);
    if (throwing) throw std::runtime_error("page failed");
    return 0;
  }
};

// A render window that is a window and shown.
class ShownRenderWindow : public IViewServices {
 public:
  ShownRenderWindow() { InstallViewServices(this); }
  ~ShownRenderWindow() override { InstallViewServices(nullptr); }
  bool HasRenderWindow() override { return true; }
  bool IsNativeWindowValid() override { return true; }
};

// The engine answers every start and stop as done, and no message box
// waits for a user.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    entries.Answer({"Initialize", "UnInit", "GetActiveGraphicLib", "IsWorkingWithHW", "SetParam", "MPTUnload",
                    "ProjectClose"},
                   0);
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      boxes.push_back(text ? text : "");
      return 1;
    });
    _Module.SetSite(&sink);
  }
  void TearDown() override {
    _Module.SetSite(nullptr);
    SetMessageBoxPresenter(nullptr);
  }

  orvtest::RecordingEntries entries;
  RecordingSink sink;
  std::vector<std::string> boxes;
  PluginWindowInfo window{};
};

TEST_F(CoreTest, InitInstanceWithoutWindowMakesNothing) {
  COrvandelXApp app;
  EXPECT_EQ(app.InitInstance(nullptr, nullptr), 0);
  EXPECT_EQ(OVGetMain(), nullptr);
  EXPECT_EQ(OVGetRegistry(), nullptr);
  EXPECT_EQ(OvGetMainWnd(), nullptr);
}

TEST_F(CoreTest, SingletonsLiveFromInitGlobalsToExitInstance) {
  COrvandelXApp app;
  app.InitInstance(&window, nullptr);
  EXPECT_EQ(OvGetApp(), &app);
  EXPECT_NE(OVGetMain(), nullptr);
  EXPECT_NE(OVGetLomixGeneral(), nullptr);
  EXPECT_NE(OVGetUrlCache(), nullptr);
  EXPECT_NE(OVGetRegistry(), nullptr);
  EXPECT_EQ(app.InitGlobals(), 0);  // a second time creates nothing
  EXPECT_NE(OvGetSafeControl<CRenderWnd*>(0), nullptr);
  EXPECT_EQ(OvGetSafeControl<CRenderWnd*>(1), nullptr);  // the object tree is not a render window
  EXPECT_NE(OvGetSafeControl<CInfoTree*>(1), nullptr);
  // The render window is the window the platform finds under a point.
  EXPECT_EQ(CWnd::MainRefWnd(), OvGetSafeControl<CRenderWnd*>(0));
  const void* singletons[] = {OVGetRender(), OVGetHud(), OVGetPlane(), OVGetRoute(), OVGetArmy(), OVGetMessageCenter(),
                              OVGetLayerManager(), app.m_pAPI};
  for (const void* singleton : singletons) EXPECT_NE(singleton, nullptr);

  EXPECT_EQ(app.ExitInstance(), 1);
  EXPECT_EQ(OVGetMain(), nullptr);
  EXPECT_EQ(OVGetLomixGeneral(), nullptr);
  EXPECT_EQ(OVGetUrlCache(), nullptr);
  EXPECT_EQ(OVGetRegistry(), nullptr);
  EXPECT_EQ(OvGetMainWnd(), nullptr);
  EXPECT_EQ(CWnd::MainRefWnd(), nullptr);
  const void* gone[] = {OVGetRender(), OVGetHud(), OVGetPlane(), OVGetRoute(), OVGetArmy(), OVGetMessageCenter(),
                        OVGetLayerManager(), app.m_pAPI, __GetControlData(0), __GetControlData(1)};
  for (const void* singleton : gone) EXPECT_EQ(singleton, nullptr);
  EXPECT_EQ(app.UninitGlobals(), 0);  // nothing left to delete
}

// The controller's start reads its settings where they are kept: the
// terrain model quality becomes the engine's terrain quality, the point
// clouds' rendering method goes to the engine's switch, and the terrain
// cache size is read under its current name or migrated from its older one.
TEST_F(CoreTest, StartReadsTheQualityTheCloudMethodAndTheCacheSize) {
  const struct {
    const char* what;
    const char* quality;  // null: not stored
    int method;           // -1: not stored
    int newer, older;     // -1: not stored
    double terrainQuality;
    int cacheSize;
    bool olderLeft;
  } rows[] = {
      {"nothing stored", nullptr, -1, -1, -1, 0, 30, false},
      {"normal", "Normal", 0, -1, -1, 0, 30, false},
      {"high, older size migrates", "High", 1, -1, 500, 50, 500, false},
      {"best, older 15 left alone", "Best", 2, -1, 15, 100, 30, true},
      {"another text, newer size wins", "best", -1, 3000, 700, 0, 2000, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    orvtest::MemoryRegistry memory;
    CRegistry store;
    store.SetPath(REGISTRY_GLOBAL, g_OrvandelGlobals);
    if (row.quality) store.Write(REGISTRY_GLOBAL, "TerrainModelQuality", row.quality);
    if (row.method >= 0) store.Write(REGISTRY_GLOBAL, "CPTRenderingMethod", row.method);
    if (row.newer >= 0) store.Write(REGISTRY_GLOBAL, "TerrainCacheSize1", row.newer);
    if (row.older >= 0) store.Write(REGISTRY_GLOBAL, "TerrainCacheSize", row.older);
    entries.calls.clear();
    COrvandelXApp app;
    app.InitInstance(&window, nullptr);
    ASSERT_NE(OVGetMain(), nullptr);
    EXPECT_EQ(OVGetMain()->m_nTerrainCacheSize, row.cacheSize);
    int value = -1;
    EXPECT_EQ(store.Read(REGISTRY_GLOBAL, "TerrainCacheSize", value), row.olderLeft ? 1 : 0);
    bool qualitySet = false;
    for (const auto& call : entries.Calls("SetParam"))
      if (call.args.size() == 2 && call.args[0] == 0) qualitySet = call.args[1] == row.terrainQuality;
    EXPECT_TRUE(qualitySet);
    const auto method = entries.Calls("CPTSetATIBug");
    ASSERT_EQ(method.size(), row.method >= 0 ? 1u : 0u);
    if (row.method >= 0) {
      EXPECT_EQ(method[0].args, std::vector<double>{double(row.method)});
    }
    app.ExitInstance();
  }
}

// An idle call draws a frame only when a project is open and not loading:
// a frame drawn while a load replaces the world would draw what is being torn
// down. The same open project draws again once its load ends.
TEST_F(CoreTest, IdleWithoutProjectOrWhileLoadingRunsNoFrame) {
  entries.Answer({"MPTOpen", "MPTSetEngineType", "MPTGetGeoCoords", "ProjectOpen", "Render", "ViewRender", "GetParam",
                  "SetAbortCB"},
                 0);
  COrvandelXApp app;
  ASSERT_EQ(app.InitInstance(&window, nullptr), 1);
  app.OnIdle();  // no project: no frame
  EXPECT_EQ(entries.Count("Render"), 0);

  orvtest::TempDir dir;
  const std::string project = dir.file("flat.ovh");
  ASSERT_TRUE(orvtest::WriteFile(project, "[MPT]\nFileName=flat.mpt\n"));
  ASSERT_EQ(OVGetMain()->OnFileOpen(CString(project.c_str())), 1);
  int renders = entries.Count("Render");
  app.OnIdle();
  ASSERT_EQ(entries.Count("Render"), renders + 1) << "an open project draws a frame on idle";

  // While loading the idle call does nothing but raise and lower its
  // counter: the frame does not even begin (a first frame would forget the
  // object under the cursor as its first step).
  CRenderWnd* render = OvGetSafeControl<CRenderWnd*>(0);
  ASSERT_NE(render, nullptr);
  OVGetMain()->m_bLoading = 1;
  render->m_bFirstFrame = 1;
  render->m_nObjectUnderCursor = 7;
  renders = entries.Count("Render");
  for (int i = 0; i < 3; ++i) app.OnIdle();
  EXPECT_EQ(entries.Count("Render"), renders) << "no frame while a project loads";
  EXPECT_EQ(render->m_nObjectUnderCursor, 7u) << "a frame began while a project loads";
  EXPECT_EQ(COrvandelXApp::nKickIdleCounter, 0);

  // From inside a running frame the call returns at once.
  OVGetMain()->m_bLoading = 0;
  COrvandelXApp::nKickIdleCounter = 1;
  app.OnIdle();
  EXPECT_EQ(COrvandelXApp::nKickIdleCounter, 1);
  EXPECT_EQ(entries.Count("Render"), renders);
  COrvandelXApp::nKickIdleCounter = 0;

  app.OnIdle();
  EXPECT_EQ(entries.Count("Render"), renders + 1) << "the load ended: frames again";
  app.ExitInstance();
}

TEST_F(CoreTest, InplaceRefusalCounterNeverGoesBelowZero) {
  COrvandelXApp app;
  app.SetCanInplaceRender(true);
  EXPECT_EQ(app.GetInplaceRefusals(), 0);
  app.SetCanInplaceRender(false);
  app.SetCanInplaceRender(false);
  app.SetCanInplaceRender(true);
  EXPECT_EQ(app.GetInplaceRefusals(), 1);
}

// The process-wide entry forwards a refusal and an allowance as they are to
// the live application object, and closing the main window forgets every
// refusal.
TEST_F(CoreTest, PageRefusalsReachTheAppAndClosingTheWindowClearsThem) {
  OvSetCanInplaceRender(false);  // no application object: nothing happens
  COrvandelXApp app;
  ASSERT_EQ(app.InitInstance(&window, nullptr), 1);
  OvSetCanInplaceRender(false);
  EXPECT_EQ(app.GetInplaceRefusals(), 1);
  OvSetCanInplaceRender(false);
  OvSetCanInplaceRender(true);
  EXPECT_EQ(app.GetInplaceRefusals(), 1);
  OvSetCanInplaceRender(false);
  EXPECT_EQ(app.GetInplaceRefusals(), 2);
  app.UninitMainWindow();
  EXPECT_EQ(app.GetInplaceRefusals(), 0);
  app.ExitInstance();
}

// Two embeds in one process: the second is refused while the first lives,
// and once the first is gone nothing points at it.
TEST_F(CoreTest, SecondApplicationIsRefusedAndFirstLeavesNoDanglingPointer) {
  auto* first = new COrvandelXApp();
  ASSERT_EQ(first->InitInstance(&window, nullptr), 1);
  COrvandelXApp second;
  PluginWindowInfo otherWindow{};
  testing::internal::CaptureStderr();
  EXPECT_EQ(second.InitInstance(&otherWindow, nullptr), COrvandelXApp::kRefused);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "only one Orvandel view per process: this embed is refused"),
            std::string::npos);
  EXPECT_EQ(OvGetApp(), first);
  EXPECT_EQ(second.m_pMain, nullptr);

  first->ExitInstance();
  delete first;
  EXPECT_EQ(OvGetApp(), nullptr);
  second.OnIdle();  // clean: touches nothing of the deleted object
  // The remaining instance may start once the first is gone.
  EXPECT_EQ(second.InitInstance(&otherWindow, nullptr), 1);
  EXPECT_EQ(OvGetApp(), &second);
  second.ExitInstance();
}

TEST_F(CoreTest, QualityReportsReachThePageAsMultiplesOfTen) {
  ShownRenderWindow shown;
  CMain main;
  struct Case {
    int quality;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {87, {"OnRenderQualityChanged(80)"}},
      {100, {"OnRenderQualityChanged(100)"}},
      {5, {"OnRenderQualityChanged(0)"}},
      {57, {"OnRenderQualityChanged(50)"}},
      {-1, {}},
  };
  for (const Case& c : cases) {
    sink.calls.clear();
    main.SetTerrainQualityAndStream(c.quality, 0);
    EXPECT_EQ(sink.calls, c.expected) << c.quality;
  }
}

TEST_F(CoreTest, EventsReachThePageByTheirRules) {
  ShownRenderWindow shown;
  COrvandelXApp app;
  app.InitInstance(&window, nullptr);
  CMain* main = OVGetMain();
  struct Case {
    const char* name;
    bool withSink;
    bool closing;
    bool throwing;
    void (*send)(CMain*);
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"no sink, no call", false, false, false, [](CMain*) { _Module.NotifyOrvandelEvent(2); }, {}},
      {"frame", true, false, false, [](CMain*) { _Module.NotifyOrvandelEvent(2); }, {"OnFrame"}},
      {"load finished", true, false, false, [](CMain*) { _Module.NotifyOrvandelEvent(0); }, {"OnloadFinished"}},
      {"view drawn sends nothing", true, false, false, [](CMain*) { _Module.NotifyOrvandelEvent(5); }, {}},
      {"middle click is nothing", true, false, false,
       [](CMain*) {
         _Module.NotifyOrvandelEventMouse(ORVANDEL_MOUSE_MDOWN, 16, 3, 4, 0);
         _Module.NotifyOrvandelEventMouse(ORVANDEL_MOUSE_MUP, 0, 3, 4, 0);
       },
       {}},
      {"left down", true, false, false,
       [](CMain*) { _Module.NotifyOrvandelEventMouse(ORVANDEL_MOUSE_LDOWN, 1, 10, 20, 0); }, {"OnLButtonDown(1,10,20)"}},
      {"left double click", true, false, false,
       [](CMain*) { _Module.NotifyOrvandelEventMouse(ORVANDEL_MOUSE_LDBLCLK, 1, 5, 6, 0); },
       {"OnLButtonDblClk(1,5,6)"}},
      {"right down", true, false, false,
       [](CMain*) { _Module.NotifyOrvandelEventMouse(ORVANDEL_MOUSE_RDOWN, 2, 7, 8, 0); }, {"OnRButtonDown(2,7,8)"}},
      {"message bar text", true, false, false, [](CMain* m) { m->SetMessageText(CString("Initializing...")); },
       {"OnOrvandelMessage(Initializing...,MessageBarText)"}},
      {"while closing only the quality", true, true, false,
       [](CMain* m) {
         _Module.NotifyOrvandelEvent(2);
         m->SetMessageText(CString("Please Wait... Unloading Data"));
         m->SetTerrainQualityAndStream(100, 0);
       },
       {"OnRenderQualityChanged(100)"}},
      {"page throws: dropped", true, false, true,
       [](CMain* m) {
         _Module.NotifyOrvandelEvent(2);
         m->SetTerrainQualityAndStream(30, 0);
       },
       {"OnFrame", "OnRenderQualityChanged(30)"}},
  };
  for (const Case& c : cases) {
    sink.calls.clear();
    sink.throwing = c.throwing;
    _Module.SetSite(c.withSink ? &sink : nullptr);
    main->m_bClosing = c.closing;
    c.send(main);
    EXPECT_EQ(sink.calls, c.expected) << c.name;
  }
  main->m_bClosing = 0;
  sink.throwing = false;
  app.ExitInstance();
}

TEST_F(CoreTest, FrameEventNeedsAShownRenderWindow) {
  _Module.NotifyOrvandelEvent(2);
  _Module.NotifyOrvandelEventRenderQuality(50);
  EXPECT_TRUE(sink.calls.empty());
}

TEST_F(CoreTest, TerrainCacheSizeIsClamped) {
  CMain main;
  struct Case {
    int size;
    int stored;
  };
  const Case cases[] = {{5000, 2000}, {-1, 0}, {0, 0}, {120, 120}, {0, 120}, {-7, 120}};
  for (const Case& c : cases) {
    main.SetTerrainCacheSize(c.size, CString());
    EXPECT_EQ(main.m_nTerrainCacheSize, c.stored) << c.size;
  }
}

// The disk cache is opened again with the size in force, at the location it
// has or at the one given, only when that names a cache file (".dat").
TEST_F(CoreTest, TerrainCacheSizeReopensTheCacheFileInPlace) {
  orvtest::TempDir dir;
  const std::string cache = dir.file("terrain.dat");
  ASSERT_EQ(LomixDiskCacheOpen(cache.c_str(), 1048576), 0);
  char location[1024 + 1] = {};

  CMain main;
  main.SetTerrainCacheSize(3, CString());
  ASSERT_EQ(LomixDiskCacheGetLocation(location), 0);
  EXPECT_EQ(std::string(location), cache);
  EXPECT_EQ(g_GlobalDiskCacheInit.nSize, 3LL * 1048576);
  main.SetTerrainCacheSize(0, CString());
  EXPECT_EQ(g_GlobalDiskCacheInit.nSize, 3LL * 1048576) << "0 keeps the size in force";

  const std::string other = dir.file("other.dat");
  main.SetTerrainCacheSize(5, CString(other.c_str()));
  ASSERT_EQ(LomixDiskCacheGetLocation(location), 0);
  EXPECT_EQ(std::string(location), other);
  EXPECT_EQ(g_GlobalDiskCacheInit.nSize, 5LL * 1048576);

  main.SetTerrainCacheSize(7, CString(dir.file("notes.txt").c_str()));
  ASSERT_EQ(LomixDiskCacheGetLocation(location), 0);
  EXPECT_EQ(std::string(location), other);
  EXPECT_EQ(g_GlobalDiskCacheInit.nSize, 5LL * 1048576);
  LomixDiskCacheClose();
  ResetGlobalDiskCacheInit();
}

TEST_F(CoreTest, CheckFileReportsAMissingFileOncePerLoad) {
  CMain main;
  CString found;
  const char* existing = "/proc/self/status";
  EXPECT_EQ(main.CheckFile(CString(existing), found, 0), CMain::kFileFound);
  EXPECT_STREQ(found, existing);

  CString empty;
  EXPECT_EQ(main.CheckFile(CString("/no/such/file.png"), empty, 0), CMain::kFileMissing);
  CString given("fallback.png");
  EXPECT_EQ(main.CheckFile(CString("/no/such/file.png"), given, 0), CMain::kFileMissingReported);
  CString emptyAgain;
  EXPECT_EQ(main.CheckFile(CString("/no/such/other.png"), emptyAgain, 0), CMain::kFileMissingReported);
}

// The platform has no shell, no registered browser and no displays: opening
// a document reports failure whichever way is asked, and the full-screen
// rectangle stays empty. A message the render window does not consume is
// passed on unchanged.
TEST_F(CoreTest, PlatformInertServicesReportNothingDone) {
  COrvandelXApp app;
  ASSERT_EQ(app.InitInstance(&window, nullptr), 1);
  for (bool fallBack : {false, true})
    for (bool skipShell : {false, true})
      EXPECT_FALSE(app.ShellExecute("http://127.0.0.1/", fallBack, skipShell)) << fallBack << skipShell;
  EXPECT_FALSE(app.ShellExecute(nullptr, true, false));
  EXPECT_EQ(g_FullScreenRect.right - g_FullScreenRect.left, 0);
  EXPECT_EQ(g_FullScreenRect.bottom - g_FullScreenRect.top, 0);
  MSG message{nullptr, 6, 1, (20 << 16) | 10};
  EXPECT_EQ(app.PreTranslateMessage(&message), 1);
  EXPECT_EQ(message.message, 6u);
  EXPECT_EQ(message.lParam, (20 << 16) | 10);
  EXPECT_EQ(app.PreTranslateMessage(nullptr), 1);
  app.ExitInstance();
}

// An object whose client data annotates another names the store entry it
// points at; the application's tree seam finds that entry by its unique
// text and hands it the annotating object's identity through the entry's
// own SetLinkedObjectID: a light entry keeps it, a placeable object not.
TEST_F(CoreTest, ClientDataAnnotationLinksBackToTheStoreEntry) {
  COrvandelXApp app;
  ASSERT_EQ(app.InitInstance(&window, nullptr), 1);
  auto* annotated = new CLineOfSight();
  ASSERT_NE(OVGetArmy()->AddToArmy(annotated, nullptr), IArmyMan::kNoObject);
  auto* light = new CArmyMan();
  light->SetSerialNumber();
  ASSERT_NE(OVGetArmy()->AddToArmy(light, nullptr), IArmyMan::kNoObject);
  for (IArmyMan* entry : {static_cast<IArmyMan*>(annotated), static_cast<IArmyMan*>(light)}) {
    const CString target = entry->GetSerialNumPtr()->GetUniqSerial();
    ASSERT_FALSE(target.IsEmpty());
    CLineOfSight annotation;
    annotation.SetSerialNumber();
    annotation.SetClientData(CString("<FieldsData AnnotationID=\"") + target + "\">", CString());
    EXPECT_EQ(std::string(annotation.GetLinkedObjectID()), std::string(target));
    const std::string expected = entry == light ? std::string(annotation.GetUniqSerial()) : std::string();
    EXPECT_EQ(std::string(entry->GetLinkedObjectID()), expected);
  }
  app.ExitInstance();
}

}  // namespace
}  // namespace core_test

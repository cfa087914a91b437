// The terrain bridge over a recording table of engine entries (no engine
// started): which entries and ids each operation reaches, which failures are
// shown, the frame's guards, the terrain open's choice of engine type and
// network flag, the height query's extent and object flags.
#include "app/base/bridge/LomixGeneral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/base/bridge/DefaultLabel.h"
#include "app/base/shared/ComMethodCall.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/bridge/RecordingEntries.h"

namespace {

using orvtest::RecordingEntries;

// Runs the bridge against replaced engine entries. The bridge keeps state in statics such as
// m_bTerrainLoaded, so it is reset on both sides of each test, and failure boxes are collected in
// shown.
class LomixGeneralTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CLomixGeneral::ResetForTests();
    CComMethodCall::ResetForTests();
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text);
      return 0;
    });
  }
  void TearDown() override {
    SetMessageBoxPresenter(nullptr);
    // Needed for tests that install a table local to their own body and leave its removal to this
    // call.
    SetLomixEntries(nullptr);
    CLomixGeneral::ResetForTests();
  }

  orvtest::FakeAppServices app;
  orvtest::FakeViewServices view;
  std::vector<std::string> shown;
};

// A getter and setter pair held as member pointers, so one loop can check that both use the same
// parameter id.
struct tParamRow {
  const char* name;
  int id;
  int (CLomixGeneral::*get)(double*);
  int (CLomixGeneral::*set)(double);
};

// Builds a row from the common part of the method names: ORV_PARAM(Quality, 0) gives "Quality", 0,
// GetTerrainQuality and SetTerrainQuality. Renaming one method of a pair therefore stops this from
// compiling.
#define ORV_PARAM(name, id) {#name, id, &CLomixGeneral::GetTerrain##name, &CLomixGeneral::SetTerrain##name}

// Reads and writes fail with different codes, 20011 and 20013, so each returned value can be
// traced to its own entry. The read must come back without a box, the write with exactly one.
TEST_F(LomixGeneralTest, NamedParametersReachTheirIdsAndOnlyWriteFailuresAreShown) {
  const tParamRow rows[] = {
      ORV_PARAM(Quality, 0),          ORV_PARAM(SkyColor, 1),          ORV_PARAM(SkyFront, 2),
      ORV_PARAM(SkyAlpha, 3),         ORV_PARAM(YDivision, 4),         ORV_PARAM(ImagineDepth, 7),
      ORV_PARAM(MaxDepth, 8),         ORV_PARAM(HorizonDist, 10),      ORV_PARAM(MetersPerPixel, 13),
      ORV_PARAM(CorrectClip, 15),     ORV_PARAM(DiskCache, 20),        ORV_PARAM(Atmosphere, 21),
      ORV_PARAM(ActualTransferRate, 23), ORV_PARAM(ResolutionPercent, 24), ORV_PARAM(FogColor, 26),
  };
  CLomixGeneral bridge;
  for (const tParamRow& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingEntries entries;
    entries.answers["GetParam"] = 20011;
    entries.answers["SetParam"] = 20013;
    shown.clear();
    double value = 5;
    EXPECT_EQ((bridge.*row.get)(&value), 20011);
    EXPECT_TRUE(shown.empty()) << "a failed read is shown";
    // The failed read must leave the bridge not silent, or the failure of the write that follows
    // would go unseen.
    EXPECT_EQ(bridge.IsSilent(), 0);
    EXPECT_EQ((bridge.*row.set)(0.25), 20013);
    EXPECT_EQ(shown.size(), 1u) << "a failed write is not shown";
    ASSERT_EQ(entries.Count("GetParam"), 1);
    EXPECT_EQ(entries.Calls("GetParam")[0].args[0], row.id);
    ASSERT_EQ(entries.Count("SetParam"), 1);
    EXPECT_EQ(entries.Calls("SetParam")[0].args, (std::vector<double>{double(row.id), 0.25}));
  }
}

// What counts here is the path named by the application, not m_bTerrainLoaded, which is never set
// in this test. Without a path the call returns -1 but still fills in 1024 and leaves the engine
// alone; with one it reads parameter 27.
TEST_F(LomixGeneralTest, TheHorizonLimitWithoutADatabaseNamed) {
  RecordingEntries entries;
  entries.answers["GetParam"] = 0;
  CLomixGeneral bridge;
  double value = 0;
  EXPECT_EQ(bridge.GetMPTMaxHorizonDist(&value), -1);
  EXPECT_EQ(value, 1024.0);
  EXPECT_EQ(entries.Count("GetParam"), 0);
  app.terrainPath = "/data/x.mpt";
  EXPECT_EQ(bridge.GetMPTMaxHorizonDist(&value), 0);
  ASSERT_EQ(entries.Count("GetParam"), 1);
  EXPECT_EQ(entries.Calls("GetParam")[0].args[0], 27);
}

// One height query. The wanted flags and kinds are compared only when the engine is asked, and
// wantObjectCleared only when an object output is passed.
struct tHeightRow {
  const char* name;
  bool loaded;
  double x, y;
  int objectFlags;
  bool withObject;
  bool wantCall;
  double wantFlags, wantKinds;  // as the engine is asked
  bool wantObjectCleared;
};

// Outside the extent, or without terrain, the query succeeds with height 0.0 and no engine call;
// the border itself counts as inside. Object flag 1 reaches the engine as 5 while 2 stays 2, and
// kinds are 95 with an object output and 0 without. With flags 0 the object output is set to null
// whether or not the engine was asked.
TEST_F(LomixGeneralTest, HeightsAskTheEngineInsideTheExtentWithTheObjectFlags) {
  std::snprintf(view.extent.units, sizeof view.extent.units, "Meters");
  view.extent.x1 = 0;
  view.extent.y1 = 0;
  view.extent.x2 = 1024;
  // World y falls towards the south, so y2 is below y1: -1024 lies on the border and -1024.5 is
  // outside. A range check that expects y1 to be the smaller value would reject the whole map.
  view.extent.y2 = -1024;
  const tHeightRow rows[] = {
      {"no terrain", false, 500, -500, 0, false, false, 0, 0, false},
      {"west of the extent", true, -0.5, -500, 0, true, false, 0, 0, true},
      {"south of the extent, objects wanted", true, 500, -1024.5, 1, true, false, 0, 0, false},
      {"on the border", true, 1024, 0, 0, false, true, 0, 0, false},
      {"a coordinate that is not a number", true, std::nan(""), -5, 0, false, false, 0, 0, false},
      {"objects wanted: flags 5, kinds 95", true, 500, -500, 1, true, true, 5, 95, false},
      {"other flags pass as given", true, 500, -500, 2, true, true, 2, 95, false},
      {"flags without an object output: kinds 0", true, 500, -500, 1, false, true, 5, 0, false},
      {"no flags: the object is cleared after", true, 500, -500, 0, true, true, 0, 0, true},
  };
  CLomixGeneral bridge;
  // The row with a NaN coordinate guards the form of the range check. Comparisons such as x < x1
  // and x > x2 are both false for NaN, so a check that only looks for being outside would pass it
  // on to the engine.
  for (const tHeightRow& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingEntries entries;
    entries.answers["MPTGetHeight"] = -23;  // the engine's failure is never shown
    CLomixGeneral::m_bTerrainLoaded = row.loaded;
    shown.clear();
    // The viewpoint holds the height between x and y, so the row's y goes third.
    _MPTVIEWPOINT at{row.x, 0, row.y, 0, 0, 0};
    // Neither 77 nor the marker's address is an expected result, so a 0.0 height or a null object
    // proves that the bridge wrote it.
    double height = 77;
    int marker = 0;
    void* object = &marker;
    const int rc = bridge.GetTerrainHeight(&at, &height, 0, 0, nullptr, row.objectFlags,
                                           row.withObject ? &object : nullptr);
    EXPECT_TRUE(shown.empty());
    if (!row.wantCall) {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(height, 0.0);
      EXPECT_EQ(entries.Count("MPTGetHeight"), 0);
    } else {
      EXPECT_EQ(rc, -23);
      ASSERT_EQ(entries.Count("MPTGetHeight"), 1);
      const std::vector<double> args = entries.Calls("MPTGetHeight")[0].args;
      EXPECT_EQ(args[5], row.wantFlags);
      EXPECT_EQ(args[6], row.wantKinds);
    }
    if (row.withObject) {
      EXPECT_EQ(object == nullptr, row.wantObjectCleared);
    }
  }
}

// Render has three outcomes: kNoTerrain before any terrain is loaded, 0 when called from inside a
// running frame, and otherwise the engine's own code, returned without a box.
TEST_F(LomixGeneralTest, RenderNeedsTerrainNeverNestsAndShowsNoFailure) {
  RecordingEntries entries;
  entries.answers["Render"] = 20007;
  entries.answers["IsWorkingWithHW"] = 0;
  CLomixGeneral bridge;
  EXPECT_EQ(bridge.Render(nullptr, nullptr), CLomixGeneral::kNoTerrain);
  EXPECT_EQ(entries.Count("Render"), 0);
  CLomixGeneral::m_bTerrainLoaded = 1;
  int nested = -1;
  // The hook runs while the engine's Render entry is being called, so this call re-enters the
  // bridge in mid frame. Starting nested at -1 makes the later 0 proof that the hook ran, and the
  // single recorded Render shows that the inner call stopped at the guard.
  entries.hooks["Render"] = [&] { nested = bridge.Render(nullptr, nullptr); };
  _MPTVIEWPOINT camera{1, 2, 3, 4, 5, 6};
  EXPECT_EQ(bridge.Render(&camera, nullptr), 20007);
  EXPECT_EQ(nested, 0);
  ASSERT_EQ(entries.Count("Render"), 1);
  EXPECT_EQ(entries.Calls("Render")[0].args[2], 2.0) << "the smallest near clip";
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(bridge.IsSilent(), 0);
  // The guard clears on every way out, an exception included.
  entries.hooks["Render"] = [] { throw std::runtime_error("Abort Load"); };
  EXPECT_THROW(bridge.Render(&camera, nullptr), std::runtime_error);
  EXPECT_EQ(CLomixGeneral::bInRebder, 0);
  entries.hooks.clear();
  // Getting 20007 again, and not the 0 of a nested call, shows that frames reach the engine after
  // the exception.
  EXPECT_EQ(bridge.Render(&camera, nullptr), 20007);
}

// A present needs a render window, a valid native window and a loaded terrain. Waiting for the
// first frame holds back only calls from a paint, since the frame itself must be able to present
// and end the wait. The HUD and tooltip are drawn once with each present and not at all without
// one.
TEST_F(LomixGeneralTest, DrawViewPresentsOnlyForALiveWindowWithTerrain) {
  const struct {
    const char* name;
    bool window, valid, waits, loaded;
    int fromPaint;
    bool wantPresent;
  } rows[] = {
      {"a frame", true, true, false, true, 0, true},
      {"a frame while the first is awaited", true, true, true, true, 0, true},
      {"a paint while the first frame is awaited", true, true, true, true, 1, false},
      {"a paint after the first frame", true, true, false, true, 1, true},
      {"no render window", false, true, false, true, 0, false},
      {"a window no longer valid", true, false, false, true, 0, false},
      {"no terrain", true, true, false, false, 0, false},
  };
  CLomixGeneral bridge;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingEntries entries;
    entries.answers["ViewRender"] = 0;
    view.renderWindow = row.window;
    view.nativeValid = row.valid;
    view.waitsForFirstFrame = row.waits;
    // The view is shared by all rows, so its draw counters start again for each.
    view.hudDraws = view.toolTipDraws = 0;
    CLomixGeneral::m_bTerrainLoaded = row.loaded;
    bridge.DrawView(row.fromPaint);
    EXPECT_EQ(entries.Count("ViewRender"), row.wantPresent ? 1 : 0);
    EXPECT_EQ(view.hudDraws, row.wantPresent ? 1 : 0);
    EXPECT_EQ(view.toolTipDraws, row.wantPresent ? 1 : 0);
  }
}

// What the fake open answers: its code and the engine types it offers.
int g_openCode = 0, g_openTypes = 0, g_setTypeCode = 0;
// What the replaced entries were asked, in order. These are globals because the table holds plain
// function pointers, whose lambdas cannot capture.
std::vector<int> g_typesSet;
std::vector<std::pair<int, double>> g_paramsSet;

// One terrain open. The types value is a bit mask of what the database offers: 1, 2, or 3 for
// both.
struct tOpenRow {
  const char* name;
  int openCode, types;
  bool accepted, requested;
  int displayMethod;
  int setTypeCode;
  int wantCode;
  int wantType;  // 0: no type set
  bool wantLoaded;
};

// With both types offered, type 2 is set if polygonal is accepted or requested and the display
// method is not 2; otherwise type 1 is set. With one type offered that one is set whatever is
// wanted, and with none it is type 2. A failed open sets no type, and a refused type leaves the
// terrain unloaded with the refusal as the result.
TEST_F(LomixGeneralTest, OpeningChoosesTheEngineTypeAndAlwaysResetsTheResolution) {
  const tOpenRow rows[] = {
      {"both types, polygonal wanted", 0, 3, true, false, 0, 0, 0, 2, true},
      {"both types, polygonal only requested", 0, 3, false, true, 0, 0, 0, 2, true},
      {"both types, display method 2", 0, 3, true, false, 2, 0, 0, 1, true},
      {"both types, polygonal not wanted", 0, 3, false, false, 0, 0, 0, 1, true},
      {"type 1 only, polygonal wanted", 0, 1, true, false, 0, 0, 0, 1, true},
      {"type 2 only, polygonal not wanted", 0, 2, false, false, 0, 0, 0, 2, true},
      {"no type offered", 0, 0, false, false, 0, 0, 0, 2, true},
      {"the engine type refused", 0, 3, true, false, 0, 20011, 20011, 2, false},
      {"the open fails", 20011, 3, true, false, 0, 0, 20011, 0, false},
  };
  // Only the entries replaced below are faked; the rest stay as LomixEngineEntries() gives them.
  // If the open starts to use another entry, it needs a fake here too, as no engine is running.
  tLomixEntries table = LomixEngineEntries();
  table.MPTOpen = [](const char*, int* types) {
    *types = g_openTypes;
    return g_openCode;
  };
  table.MPTSetEngineType = [](int type) {
    g_typesSet.push_back(type);
    return g_setTypeCode;
  };
  table.MPTGetGeoCoords = [](_MPTGEOCOORD*) { return 0; };
  table.SetParam = [](int id, double value) {
    g_paramsSet.push_back({id, value});
    return 0;
  };
  SetLomixEntries(&table);
  for (const tOpenRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the loaded mark and other static state of the previous row, which a new bridge object
    // alone would not do.
    CLomixGeneral::ResetForTests();
    CLomixGeneral bridge;
    g_openCode = row.openCode;
    g_openTypes = row.types;
    g_setTypeCode = row.setTypeCode;
    g_typesSet.clear();
    g_paramsSet.clear();
    shown.clear();
    app.polygonalAccepted = row.accepted;
    app.polygonalRequested = row.requested;
    view.displayMethod = row.displayMethod;
    EXPECT_EQ(bridge.LoadTerrainFile("/data/cells.mpt"), row.wantCode);
    EXPECT_EQ(g_typesSet, row.wantType ? std::vector<int>{row.wantType} : std::vector<int>{});
    EXPECT_EQ(CLomixGeneral::m_bTerrainLoaded, row.wantLoaded ? 1 : 0);
    // Until a terrain is loaded the bridge answers type 2, so the failed rows expect 2 whatever
    // they asked for.
    EXPECT_EQ(bridge.GetEngineType(), row.wantLoaded ? row.wantType : 2);
    // Exactly one write of 1.0 to parameter 24, the resolution percent, is expected in each row,
    // the failed opens included.
    EXPECT_EQ(g_paramsSet, (std::vector<std::pair<int, double>>{{24, 1.0}}));
    EXPECT_EQ(shown.size(), row.wantCode != 0 ? 1u : 0u);
  }
  // A server name whose open fails still sets the network flag, which is
  // answered only while a terrain is loaded; an abandoned open returns at
  // once.
  CLomixGeneral bridge;
  g_openCode = 20011;
  g_paramsSet.clear();
  bridge.LoadTerrainFile("quorr://127.0.0.1:8123/x.mpt");
  EXPECT_EQ(bridge.IsNetworkMPT(), 0);
  // The mark is set by hand because no open succeeded; the answer 1 can then come only from the
  // flag that the failed server open left behind.
  CLomixGeneral::m_bTerrainLoaded = 1;
  EXPECT_EQ(bridge.IsNetworkMPT(), 1);
  CLomixGeneral::m_bTerrainLoaded = 0;
  // Code -41 differs from an ordinary failure such as 20011: the resolution is not reset either.
  // The last row left both types on offer, so the empty type list below is due to the early
  // return.
  g_openCode = -41;
  g_paramsSet.clear();
  g_typesSet.clear();
  shown.clear();
  EXPECT_EQ(bridge.LoadTerrainFile("/data/cells.mpt"), -41);
  EXPECT_TRUE(g_paramsSet.empty());
  EXPECT_TRUE(g_typesSet.empty());
  EXPECT_EQ(shown.size(), 1u) << "the abandoned open passes the funnel";
}

// Init returns 1 only when it really starts the engine; a second call returns 0 without another
// Initialize. Close returns 0 both times but reaches UnInit once.
TEST_F(LomixGeneralTest, StartingFillsTheInitRecordOnceAndStoppingTwiceStopsOnce) {
  RecordingEntries entries;
  entries.Answer({"Initialize", "UnInit", "IsWorkingWithHW", "MPTSetTerrainTextureMorph"}, 0);
  // Any value other than 1.0 would do, so that the reset by Init can be seen.
  view.stretchX = 1.7;
  CLomixGeneral bridge;
  EXPECT_EQ(bridge.Init(nullptr), 1);
  EXPECT_EQ(bridge.Init(nullptr), 0);
  EXPECT_EQ(entries.Count("Initialize"), 1);
  EXPECT_EQ(view.stretchX, 1.0) << "the polygonal engine resets the stretch";
  EXPECT_EQ(bridge.GetInitRecord().flags, CLomixGeneral::kInitPolygonal);
  EXPECT_EQ(bridge.GetInitRecord().mode, 2);
  EXPECT_EQ(bridge.GetInitRecord().stretchY, 1.0);
  ASSERT_EQ(entries.Count("MPTSetTerrainTextureMorph"), 1);
  EXPECT_EQ(entries.Calls("MPTSetTerrainTextureMorph")[0].args[0], 1) << "the morph is on without a setting";
  EXPECT_EQ(bridge.Close(), 0);
  EXPECT_EQ(bridge.Close(), 0);
  EXPECT_EQ(entries.Count("UnInit"), 1);
  // Forcing the software renderer without the polygonal engine: mode 1.
  app.polygonalAccepted = false;
  // Set before Init, which fills the record that is read afterwards. Reusing the same bridge also
  // checks that it can start again after Close, with the record filled anew: mode goes from 2 to
  // 1.
  bridge.SetForceHel(1);
  EXPECT_EQ(bridge.Init(nullptr), 1);
  EXPECT_EQ(bridge.GetInitRecord().flags, CLomixGeneral::kInitSoftware);
  EXPECT_EQ(bridge.GetInitRecord().mode, 1);
  bridge.Close();
}

// Opening a project makes the shared g_DefaultLabel if there is none, and closing it destroys the
// label and sets the pointer to null. Closing without a label must still reach the engine's
// ProjectClose.
TEST_F(LomixGeneralTest, TheDefaultLabelLivesFromProjectOpenToProjectClose) {
  RecordingEntries entries;
  entries.Answer({"ProjectOpen", "ProjectClose", "LabelSetVisible", "LabelRemove"}, 0);
  CLomixGeneral bridge;
  // Without a label only the engine's project closes.
  EXPECT_EQ(bridge.LomixCloseProject(), 0);
  EXPECT_EQ(entries.Count("LabelRemove"), 0);
  // The engine refuses the label here: the default label then stands for
  // no engine label, and still lives until the project closes.
  entries.answers["LabelAddText"] = 20003;
  EXPECT_EQ(bridge.LomixOpenProject("p"), 0);
  ASSERT_NE(g_DefaultLabel, nullptr);
  // Kept so that the second open can be shown to leave the same object in place, not replace it.
  IDefaultLabel* first = g_DefaultLabel;
  EXPECT_EQ(bridge.LomixOpenProject("p"), 0);
  EXPECT_EQ(g_DefaultLabel, first) << "made once";
  EXPECT_EQ(bridge.LomixCloseProject(), 0);
  EXPECT_EQ(g_DefaultLabel, nullptr);
  // One close came before any label existed and one after. LabelRemove stays at 0 because the
  // engine refused the label, so there was no engine instance to remove.
  EXPECT_EQ(entries.Count("ProjectClose"), 2);
  EXPECT_EQ(entries.Count("LabelRemove"), 0);
}

}  // namespace

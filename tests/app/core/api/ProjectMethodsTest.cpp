// The page interface's call guard and result convention, its settings,
// project and tree-item methods, driven on the application core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/base/units/Units.h"
#include "app/core/api/OvAPI.h"
#include "app/layers/tree/InfoTree.h"
#include "app/layers/tree/MyTreeCtrl.h"
#include "app/locations/Locations.h"
#include "app/objects/labels/TextLabel2.h"
#include "app/objects/Vehicle3.h"
#include "app/primitives/base/Primitive2.h"
#include "app/view/Hud.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/streaming/diskcache/DiskCacheInit.h"
#include "tests/app/core/api/ApiFixture.h"
#include "tests/support/TempHome.h"
#include "wximpl/resource/Resource.h"

namespace {

// A shape that keeps its appearance and draws nothing of its own.
class QuietShape : public CPrimitive2 {
 public:
  CString GetType() override { return CString("Shape"); }
  void CalcBasePoints(double*) override {}
};

using orvtest::ApiFixture;

// Adds the tree helpers and a units probe to the shared fixture. The tests put their own local
// objects into the tree and then drive the page interface with the resulting handles as plain
// integers.
class ProjectMethods : public ApiFixture {
 protected:
  // Looked up anew at each call and dereferenced at once, so it may be called only while control 1
  // exists.
  CInfoTree& Tree() { return *OvGetSafeControl<CInfoTree*>(1); }
  // The object's item under parent, named as given; its handle as the page
  // sees it.
  long AddItem(const char* name, HTREEITEM parent, CTreeData* data) {
    // Set before the item is added, so the item has its name from the start;
    // MadeUpItemHandlesChangeNothing later finds one by the path made of such names.
    data->m_strDescription = CString(name);
    return static_cast<long>(Tree().Add(data, 1, 1, parent));
  }
  // Reads the mode through its setter, which returns the value it displaces. With kConvertLLToFake
  // in force, the first call puts 0 in and returns kConvertLLToFake, and the second puts that
  // back, so probing leaves the mode as it was.
  static int CurrentConversion() {
    const int current = CUnits::SetUseConversion(0);
    CUnits::SetUseConversion(current);
    return current;
  }
};

// Runs one page call for each outcome and checks the result code, the box and the error text
// together, because the three vary separately: both failing loads return kOvCallError, yet only
// the one with display switched on shows a box.
TEST_F(ProjectMethods, ResultsFollowTheConvention) {
  const std::string missing = dir.file("missing.ovh");
  struct Row {
    const char* name;
    int display;
    OvResult want;
    bool boxShown;
    bool errorText;
  };
  const Row rows[] = {
      {"no message", 0, kOvOk, false, false},
      {"a failing load, errors not displayed", 0, kOvCallError, false, true},
      {"a failing load, errors displayed", 1, kOvCallError, true, true},
      {"a precondition: no terrain", 1, kOvRefused, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The boxes collect over the whole test. Without this the box of the third row would still be
    // there when the fourth expects none.
    boxes.clear();
    api->SetDisplayErrorMessages(row.display);
    OvResult result = 0;
    // The wanted result picks the call that has to produce it: a parameter number nobody handles
    // succeeds, a load of a file that was never written fails inside the call, and a speed without
    // a terrain is turned away by the precondition.
    if (row.want == kOvOk)
      result = api->SetParam(4711, CString("x"));
    else if (row.want == kOvCallError)
      result = api->LoadEx(CString(missing.c_str()), CString(), CString(), 0);
    else
      result = api->SetSpeed(10);
    EXPECT_EQ(result, row.want);
    EXPECT_EQ(!boxes.empty(), row.boxShown);
    // The refused row follows one that left an error text, so its empty text shows that an earlier
    // call's error does not linger and that a refusal writes none.
    EXPECT_EQ(!CComMethodCall::m_LastError.IsEmpty(), row.errorText);
    // The count has to return to 0 on the failing paths too, or the next row would run as a nested
    // call.
    EXPECT_EQ(CComMethodCall::m_nCallInProgress, 0);
    EXPECT_EQ(CComMethodCall::m_bXMode, 1);
  }
}

TEST_F(ProjectMethods, AFailedTerrainOpenIsTheCallsError) {
  // The project file exists, so the load gets as far as opening the terrain, where the engine
  // entry is made to answer -27.
  entries.Answer({"MPTOpen"}, -27);
  api->SetDisplayErrorMessages(0);
  const std::string project = WriteProject("p.ovh", "[MPT]\nFileName=flat.mpt\n");
  EXPECT_EQ(api->LoadEx(CString(project.c_str()), CString(), CString(), 0), kOvCallError);
  EXPECT_TRUE(boxes.empty());
  // With display off, this text is the only place where the reason of the failure can be read.
  EXPECT_STREQ(CComMethodCall::m_LastError, "The terrain database does not exist.");
}

TEST_F(ProjectMethods, NestedGuardsCountBothAndRestoreUnitsInReverse) {
  // Known starting values: a guard puts back what it found, and the last two checks compare
  // against exactly these.
  CUnits::SetUseConversion(kConvertNone);
  CUnits::SetUseSourceCS(-1);
  {
    // The arguments are the error display, the conversion and the source CS, as the checks below
    // read them back.
    CComMethodCall outer(1, kConvertLLToFake, 7);
    EXPECT_EQ(CurrentConversion(), kConvertLLToFake);
    {
      CComMethodCall inner(0, kConvertFakeToLL, 9);
      EXPECT_EQ(CComMethodCall::m_nCallInProgress, 2);
      EXPECT_EQ(CComMethodCall::m_bDisplayError, 0);
      EXPECT_EQ(CurrentConversion(), kConvertFakeToLL);
    }
    // Closing the inner guard brings back the outer one's conversion, not kConvertNone. Each guard
    // remembers only what it found on opening, so guards must close in the reverse order, which
    // nested scopes ensure.
    EXPECT_EQ(CComMethodCall::m_nCallInProgress, 1);
    EXPECT_EQ(CurrentConversion(), kConvertLLToFake);
    // The setter returns the previous value, so getting 7 shows that the inner guard's 9 is gone.
    // Since 7 is also the value written, the probe changes nothing for the outer guard.
    const long source = CUnits::SetUseSourceCS(7);
    EXPECT_EQ(source, 7);
  }
  EXPECT_EQ(CComMethodCall::m_nCallInProgress, 0);
  EXPECT_EQ(CurrentConversion(), kConvertNone);
  EXPECT_EQ(CUnits::SetUseSourceCS(-1), -1);
}

using ProjectMethodsDeathTest = ProjectMethods;

// googletest runs suites whose names end in DeathTest ahead of the others, before other tests can
// have started threads.
TEST_F(ProjectMethodsDeathTest, AGuardClosingBelowZeroEndsTheProcess) {
  // In this style the child process starts the test program afresh and runs this test from its
  // beginning, fixture included, instead of going on from a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The guard has raised the count to 1. Forcing it to 0 makes the destructor at the end of the
  // block go below zero, and the process must then end with code 255 and this text on its error
  // output.
  EXPECT_EXIT(
      {
        CComMethodCall call(1, -1, -1);
        CComMethodCall::m_nCallInProgress = 0;
      },
      ::testing::ExitedWithCode(255), "ASSERT ERROR on COMMethodCall:53");
}

// The page chooses only the name of the cache file; the file is opened in
// the user's cache folder, never where the page's path points.
TEST_F(ProjectMethods, TheCacheFileStaysInTheUsersCacheFolder) {
  // Taken before UseTempHome changes the home; saved any later, the environment would already be
  // the temporary one.
  orvtest::SavedEnvironment saved;
  orvtest::TempDir home;
  ASSERT_TRUE(orvtest::UseTempHome(home.file("home")));
  const std::string elsewhere = dir.file("x");
  // The folder the page points to really exists, so a file missing there at the end cannot be put
  // down to a missing folder.
  std::filesystem::create_directories(elsewhere);
  const std::string pagePath = elsewhere + "/other.dat";

  // Asked for only after the home has moved, so that the folder is the one in the temporary home.
  const std::string folder(static_cast<const char*>(GetCacheDataPath()));
  ASSERT_FALSE(folder.empty());
  char before[1024 + 1] = {};
  ASSERT_EQ(LomixDiskCacheGetLocation(before), 0);
  const long long sizeBefore = g_GlobalDiskCacheInit.nSize;
  // The call reports success although no cache is opened; only the location, the size and the
  // missing file tell that nothing happened.
  EXPECT_EQ(api->SetParam(COvAPI::kParamCachePath, CString(pagePath.c_str())), kOvOk);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / "other.dat")) << "no size yet: nothing opens";
  char untouched[1024 + 1] = {};
  ASSERT_EQ(LomixDiskCacheGetLocation(untouched), 0);
  EXPECT_STREQ(untouched, before) << "a path before any size leaves the disk cache where it was";
  EXPECT_EQ(g_GlobalDiskCacheInit.nSize, sizeBefore);

  EXPECT_EQ(api->SetParam(COvAPI::kParamCacheSize, CString("50")), kOvOk);
  // The path has to be sent again, as the one given before the size had no effect.
  EXPECT_EQ(api->SetParam(COvAPI::kParamCachePath, CString(pagePath.c_str())), kOvOk);
  char location[1024 + 1] = {};
  ASSERT_EQ(LomixDiskCacheGetLocation(location), 0);
  EXPECT_EQ(std::filesystem::path(location), std::filesystem::path(folder) / "other.dat");
  // The size is counted in units of 1048576 bytes: "50" becomes 52428800.
  EXPECT_EQ(g_GlobalDiskCacheInit.nSize, 50LL * 1048576);
  EXPECT_FALSE(std::filesystem::exists(pagePath));
  // The cache and CacheSize outlive the test. They are reset here because a size left at 50 would
  // spoil the check above that a path without a size opens nothing.
  LomixDiskCacheClose();
  COvAPI::CacheSize = 0;
}

TEST_F(ProjectMethods, UnknownParametersDoNothingAndHudLayersArrive) {
  // Without a stored "HudLayers" the display starts with the control shown.
  EXPECT_EQ(OVGetHud()->m_nHudLayers, CHud::kLayerControl);
  EXPECT_EQ(api->SetParam(999, CString("5")), kOvOk);
  EXPECT_EQ(OVGetHud()->m_nHudLayers, CHud::kLayerControl);
  EXPECT_EQ(api->SetParam(COvAPI::kParamHudLayers, CString("6")), kOvOk);
  EXPECT_EQ(OVGetHud()->m_nHudLayers, 6);
  // Starts at -1, so a 0 can only have been written by the call.
  int display = -1;
  api->SetDisplayErrorMessages(0);
  EXPECT_EQ(api->GetDisplayErrorMessages(&display), kOvOk);
  EXPECT_EQ(display, 0);
}

TEST_F(ProjectMethods, ALoadNowAndALoadAtTheNextIdleCall) {
  const std::string project = WriteProject("flat.ovh", "[MPT]\nFileName=flat.mpt\n");
  EXPECT_EQ(api->LoadEx(CString(project.c_str()), CString(), CString(), 0), kOvOk);
  EXPECT_STREQ(OVGetMain()->m_strTerrainPath, "flat.mpt");

  // The first load left a path and events behind. They are cleared so that whatever shows up below
  // comes from the second load.
  OVGetMain()->CloseAll(0);
  OVGetMain()->m_strTerrainPath = CString();
  sink.events.clear();
  EXPECT_EQ(api->LoadEx(CString(project.c_str()), CString(), CString(), 1), kOvOk);
  EXPECT_TRUE(OVGetMain()->m_strTerrainPath.IsEmpty()) << "nothing opens during the call";
  // The idle call performs the load and empties the pending path, so that the next idle call does
  // not load the project again.
  app.OnIdle();
  EXPECT_STREQ(OVGetMain()->m_strTerrainPath, "flat.mpt");
  EXPECT_TRUE(app.m_strPendingLoadPath.IsEmpty());
  // The event is looked for only after a second idle call, so the test holds whether it comes with
  // the load or one call later.
  app.OnIdle();
  EXPECT_NE(std::find(sink.events.begin(), sink.events.end(), "OnloadFinished"), sink.events.end());
}

TEST_F(ProjectMethods, AnAsynchronousLoadThatFailsIsShownLikeAnyLoad) {
  api->SetDisplayErrorMessages(0);
  // The missing file goes unnoticed here, because with a last argument of 1 the result only tells
  // that the load was accepted.
  EXPECT_EQ(api->LoadEx(CString(dir.file("missing.ovh").c_str()), CString(), CString(), 1), kOvOk);
  EXPECT_TRUE(boxes.empty());
  app.OnIdle();
  EXPECT_EQ(boxes.size(), 1u) << "outside a page call the failure reaches the user";
}

TEST_F(ProjectMethods, LayersImportUnderTheRootOrAGroup) {
  OpenProject();
  const std::string layer = WriteProject("roads.ovh", "[EXTENSION]\n[OBJECTS]\n");
  EXPECT_EQ(api->LoadFlyLayer(CString(layer.c_str()), 0), kOvOk);
  long top = 0;
  // The layer's item is named after the file without its extension: roads.ovh becomes "roads".
  EXPECT_EQ(api->FindItem(CString("roads"), &top), kOvOk);
  EXPECT_NE(top, 0);
  EXPECT_EQ(api->LoadFlyLayer(CString(layer.c_str()), top), kOvOk);
  long nested = 0;
  EXPECT_EQ(api->FindItem(CString("roads\\roads"), &nested), kOvOk);
  EXPECT_NE(nested, 0);
  EXPECT_NE(nested, top);
  // Starts at 5 to show that a search without a match writes 0 and still counts as a successful
  // call.
  long none = 5;
  EXPECT_EQ(api->FindItem(CString("rivers"), &none), kOvOk);
  EXPECT_EQ(none, 0);
}

TEST_F(ProjectMethods, DeletingAndShowingTreeItems) {
  CVehicle3 vehicle(1, 0);
  const HTREEITEM group = Tree().AddGroup("group", TVI_ROOT, 0, 0);
  const HTREEITEM item = static_cast<HTREEITEM>(AddItem("truck", group, &vehicle));
  // Selected first, so that the cleared selection after deleting item 0 can be seen.
  Tree().m_TreeCtrl.SelectItem(item);
  EXPECT_EQ(api->DeleteItem(0), kOvOk);
  EXPECT_TRUE(Tree().IsTreeItem(item)) << "item 0 deletes nothing";
  EXPECT_EQ(Tree().m_TreeCtrl.GetSelectedItem(), 0u) << "but clears the selection";
  EXPECT_EQ(api->DeleteItem(4242), kOvCallError);
  EXPECT_EQ(api->SetVisibility(long(item), 0), kOvOk);
  EXPECT_EQ(vehicle.m_bShown, 0);
  // Deleting the group takes the item below it along, so the visibility check has to come earlier.
  EXPECT_EQ(api->DeleteItem(long(group)), kOvOk);
  EXPECT_FALSE(Tree().IsTreeItem(item));
}

// Integers a page makes up, and handles of deleted items, name no item:
// deleting, showing and finding with them changes nothing and reads
// nothing through them.
TEST_F(ProjectMethods, MadeUpItemHandlesChangeNothing) {
  CVehicle3 vehicle(1, 0);
  const HTREEITEM group = Tree().AddGroup("group", TVI_ROOT, 0, 0);
  const long item = AddItem("truck", group, &vehicle);
  const HTREEITEM gone = Tree().AddGroup("gone", TVI_ROOT, 0, 0);
  EXPECT_EQ(api->DeleteItem(long(gone)), kOvOk);
  // Next to the deleted handle stand small and extreme numbers and -0x10000 to -0xFFFE, which
  // Win32 uses as the tree constants TVI_ROOT, TVI_FIRST and TVI_LAST.
  std::vector<long> values{long(gone), -0x10000, -0xFFFF, -0xFFFE, 1, -1, 0x7FFFFFFF};
  // A fixed seed gives the same numbers in each run, so a failing value can be found again.
  std::mt19937 random(96);
  for (int i = 0; i < 20000; ++i) values.push_back(static_cast<std::int32_t>(random()));
  const std::size_t count = Tree().m_TreeCtrl.GetCount();
  for (long value : values) {
    // A random number may happen to equal one of the two live handles, and deleting that one would
    // be correct.
    if (value == item || value == long(group)) continue;
    ASSERT_EQ(api->DeleteItem(value), kOvCallError) << value;
    // Hiding an unknown item is quietly accepted while deleting one is an error, so only the
    // checks after the loop show that nothing was hidden.
    ASSERT_EQ(api->SetVisibility(value, 0), kOvOk);
  }
  EXPECT_EQ(Tree().m_TreeCtrl.GetCount(), count);
  EXPECT_EQ(vehicle.m_bShown, 1);
  long found = 0;
  EXPECT_EQ(api->FindItem(CString("group\\truck"), &found), kOvOk);
  EXPECT_EQ(found, item);
}

TEST_F(ProjectMethods, BackgroundOpacityByKind) {
  QuietShape shape;
  CTextLabel2 label;
  CVehicle3 vehicle(1, 0);
  class PlainTreeData : public CTreeData {
   public:
    PlainTreeData() : CTreeData(0) {}
    int LoadMenu(CMenu*) override { return 0; }
    int GetIconIndex() override { return 0; }
  } other;
  struct Row {
    const char* name;
    CTreeData* data;
    double want;  // what GetBgAlpha gives after SetBgAlpha(0.25)
  };
  // The last object takes the call without an error but has no background to change, so it still
  // reads as fully opaque, 1.0.
  const Row rows[] = {{"shape", &shape, 0.25}, {"text label", &label, 0.25}, {"vehicle", &vehicle, 0.25},
                      {"other object", &other, 1.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const long item = AddItem(row.name, TVI_ROOT, row.data);
    EXPECT_EQ(api->SetBgAlpha(item, 0.25), kOvOk);
    double opacity = -1;
    EXPECT_EQ(api->GetBgAlpha(item, &opacity), kOvOk);
    EXPECT_DOUBLE_EQ(opacity, row.want);
  }
  // Read from the objects themselves, so a value merely remembered by the interface would not
  // pass.
  EXPECT_DOUBLE_EQ(shape.m_FillOpacity, 0.25);
  EXPECT_DOUBLE_EQ(label.GetFillOpacity(), 0.25);
  double opacity = -1;
  EXPECT_EQ(api->GetBgAlpha(0, &opacity), kOvOk);
  EXPECT_DOUBLE_EQ(opacity, 1.0);
}

TEST_F(ProjectMethods, DrawingOrderIsWholeAndNotANumberIsRefused) {
  QuietShape shape;
  const long item = AddItem("shape", TVI_ROOT, &shape);
  const struct {
    double order, want;
  } rows[] = {{2.7, 2.0}, {-2.7, -2.0}, {1e300, 1e300}};
  // The fraction is cut off toward zero: -2.7 gives -2, where rounding down would give -3. 1e300
  // lies beyond the integer types, so the cut must not pass through one.
  for (const auto& row : rows) {
    EXPECT_EQ(api->SetImageryOrder(item, row.order), kOvOk);
    double order = 0;
    EXPECT_EQ(api->GetImageryOrder(item, &order), kOvOk);
    EXPECT_DOUBLE_EQ(order, row.want) << row.order;
  }
  EXPECT_EQ(api->SetImageryOrder(item, std::nan("")), kOvRefused);
  EXPECT_EQ(api->SetBgAlpha(item, -INFINITY), kOvRefused);
  // Still the value of the last row: the refused calls changed nothing.
  EXPECT_DOUBLE_EQ(shape.m_Order, 1e300);
}

TEST_F(ProjectMethods, ObjectIdsGoToThePageInItsOwnMemory) {
  // A saved location joins the tree at the top itself.
  CLocationData* location = OVGetLocations()->Add(1, 2, 3, 0, -45, 100, 3, nullptr, CString());
  const long item = static_cast<long>(TreeHandleFromPointer(location->m_hNode));
  ASSERT_NE(item, 0);
  char* text = nullptr;
  EXPECT_EQ(api->GetLomixObjectID(item, &text), kOvOk);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), std::string(location->GetUniqSerial()));
  // One text was handed out for one successful call; the same count at the end shows that failing
  // calls hand out none.
  EXPECT_EQ(orvtest::g_pageTexts, 1);
  // The caller owns the text and releases it with free.
  std::free(text);
  text = nullptr;
  EXPECT_EQ(api->GetLomixObjectID(0, &text), kOvCallError);
  EXPECT_EQ(api->GetLomixObjectID(999999, &text), kOvCallError);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(orvtest::g_pageTexts, 1);
}

}  // namespace

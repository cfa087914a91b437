// Closing a project that holds objects at the top level of the object tree,
// in groups and attached to each other, by every road that closes one: the
// controller's close, opening another project, a failed open and the
// application's shut-down. The store destroys its objects before the tree
// empties, so each object is destroyed once, none is left behind and
// nothing touches a destroyed one (the sanitizer builds see to the last).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/layers/tree/InfoTree.h"
#include "app/objects/store/Army2.h"
#include "app/objects/store/ObjectFactory.h"
#include "app/objects/tree/TreeData.h"
#include "app/view/window/RenderWnd.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "platform/carbon/PluginWindowInfo.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/bridge/RecordingEntries.h"
#include "tests/app/objects/store/StoreFamilies.h"
#include "tests/support/TempDir.h"
#include "wximpl/window/Wnd.h"

namespace project_close_test {
namespace {

using orvtest::StoreObject;

// Two groups, one inside the other; objects at the top level (no tree
// part, or a group line the section lacks), in each group, and one attached
// to another; saved locations beside them.
const char* kProject =
    "[MPT]\nFileName=flat.mpt\n"
    "[INFO_TREE]\n"
    "Container = 0 <{><}> 0\n"
    "NameIndex = (INDEX) 3\n"
    "0 = -1 <{>Sites<}> 0\n"
    "1 = 0 <{>North<}> 0\n"
    "[STATIC_3D_OBJECTS]\n"
    "0 = top (SN) 11 (Dscrip) <{>Top<}>\n"
    "1 = away (InTr2) 40 0 1 (SN) 12 (Dscrip) <{>Away<}>\n"
    "2 = grouped (InTr2) 0 1 1 (SN) 13 (Dscrip) <{>Grouped<}>\n"
    "3 = nested (InTr2) 1 1 1 (SN) 14 (Dscrip) <{>Nested<}>\n"
    "4 = follower (AO) 1 13 0 0 0 (InTr2) 1 2 1 (SN) 15 (Dscrip) <{>Follower<}>\n"
    "[LOCATIONS]\n"
    "Location0 = (Lct) 1 2 3 0 -10 100 (InTr2) 1 1 1 (Dscrip) <{>Hill<}>\n"
    "Location1 = (Lct) 7 8 9 0 -10 100 (Dscrip) <{>Camp<}>\n";

class ProjectCloseTest : public testing::Test {
 protected:
  void SetUp() override {
    entries.Answer({"Initialize", "UnInit", "GetActiveGraphicLib", "IsWorkingWithHW", "SetParam", "GetParam", "MPTOpen",
                    "MPTSetEngineType", "MPTGetGeoCoords", "MPTUnload", "ProjectOpen", "ProjectClose", "Render",
                    "ViewRender", "SetAbortCB"},
                   0);
    SetMessageBoxPresenter([](const char*, const char*, long) { return 1; });
  }
  void TearDown() override {
    ResetObjectFactory();
    SetMessageBoxPresenter(nullptr);
  }
  std::string Project(const std::string& name, const std::string& text) {
    const std::string path = dir.file(name + ".ovh");
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static CInfoTree* Tree() { return OvGetSafeControl<CInfoTree*>(1); }
  // The descriptions of the tree's objects, depth first.
  static std::string TreeObjects() {
    std::string names;
    CMyTreeCtrl& control = Tree()->m_TreeCtrl;
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM node) {
      for (; node; node = control.GetNextSiblingItem(node)) {
        if (CTreeData* data = Tree()->GetTreeData(node)) names += std::string(data->m_strDescription) + " ";
        walk(control.GetChildItem(node));
      }
    };
    walk(control.GetRootItem());
    return names;
  }

  orvtest::RecordingEntries entries;
  PluginWindowInfo window{};
  orvtest::TempDir dir;
};

TEST_F(ProjectCloseTest, EveryRoadDestroysEachObjectOnce) {
  const struct {
    const char* name;
    std::function<void(COrvandelXApp&)> close;
  } roads[] = {
      {"the controller's close", [](COrvandelXApp&) { OVGetMain()->CloseAll(0); }},
      {"opening another project",
       [this](COrvandelXApp&) {
         EXPECT_EQ(OVGetMain()->OnFileOpen(CString(Project("other", "[MPT]\nFileName=other.mpt\n").c_str())), 1);
       }},
      {"a failed open",
       [this](COrvandelXApp&) {
         EXPECT_EQ(OVGetMain()->OnFileOpen(CString(Project("broken", "[MPT]\nDataCopyright=x\n").c_str())), 0);
       }},
      {"the shut-down", [](COrvandelXApp& app) { app.ExitInstance(); }},
      {"the application destroyed without its exit", nullptr},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    ASSERT_EQ(StoreObject::Live(), 0);
    {
      COrvandelXApp app;
      ASSERT_EQ(app.InitInstance(&window, nullptr), 1);
      // The counting families, in place of those the application registers.
      orvtest::RegisterStoreFamilies();
      ASSERT_EQ(OVGetMain()->OnFileOpen(CString(Project("site", kProject).c_str())), 1);
      ASSERT_EQ(StoreObject::Live(), 5);
      // Sites holds North (Nested, Hill, Follower) and Grouped; Camp, Top
      // and Away stand at the top level.
      EXPECT_EQ(TreeObjects(), "Nested Hill Follower Grouped Camp Top Away ");
      EXPECT_EQ(OVGetArmy()->GetListCount(LIST_ATTACHED), 1);
      if (road.close) {
        road.close(app);
        EXPECT_EQ(StoreObject::Live(), 0);
        if (OVGetMain()) {
          EXPECT_EQ(TreeObjects(), "") << "no node names a destroyed object";
          EXPECT_EQ(OVGetArmy()->GetListCount(LIST_ATTACHED), 0);
        }
        app.ExitInstance();
      }
    }
    EXPECT_EQ(StoreObject::Live(), 0);
  }
}

// The close runs inside one batch of terrain redraws, so that the shapes
// painted into the terrain are redrawn once for the whole close instead of
// once each; the batch is closed again when the close ends.
TEST_F(ProjectCloseTest, TheCloseBatchesTheTerrainRedrawsOfItsObjects) {
  COrvandelXApp app;
  ASSERT_EQ(app.InitInstance(&window, nullptr), 1);
  orvtest::RegisterStoreFamilies();
  ASSERT_EQ(OVGetMain()->OnFileOpen(CString(Project("site", kProject).c_str())), 1);
  ASSERT_EQ(g_nLockRef, 0);
  std::vector<int> batchesOpen;
  StoreObject::OnDestroy() = [&batchesOpen] { batchesOpen.push_back(g_nLockRef); };
  OVGetMain()->CloseAll(0);
  StoreObject::OnDestroy() = nullptr;
  EXPECT_EQ(batchesOpen, std::vector<int>(5, 1)) << "every object goes inside the close's one batch";
  EXPECT_EQ(g_nLockRef, 0) << "the batch ends with the close";
  app.ExitInstance();
}

// The database a project names is the open one only when the file system
// would open the same file: here names that differ in case name different
// files, so a project naming FLAT.mpt does not silently keep flat.mpt.
TEST_F(ProjectCloseTest, ADatabaseNamedInAnotherCaseIsNotTheOpenOne) {
  COrvandelXApp app;
  ASSERT_EQ(app.InitInstance(&window, nullptr), 1);
  orvtest::RegisterStoreFamilies();
  ASSERT_EQ(OVGetMain()->OnFileOpen(CString(Project("site", kProject).c_str())), 1);
  ASSERT_EQ(std::string(OVGetMain()->m_strTerrainPath), "flat.mpt");
  const size_t unloadsBefore = entries.Calls("MPTUnload").size();
  EXPECT_EQ(OVGetMain()->OnFileOpen(CString(Project("upper", "[MPT]\nFileName=FLAT.mpt\n").c_str())), 1);
  EXPECT_EQ(std::string(OVGetMain()->m_strTerrainPath), "FLAT.mpt");
  EXPECT_GT(entries.Calls("MPTUnload").size(), unloadsBefore) << "the open database is unloaded first";
  // The very same name keeps the open database.
  const size_t unloadsSame = entries.Calls("MPTUnload").size();
  EXPECT_EQ(OVGetMain()->OnFileOpen(CString(Project("again", "[MPT]\nFileName=FLAT.mpt\n").c_str())), 1);
  EXPECT_EQ(entries.Calls("MPTUnload").size(), unloadsSame);
  app.ExitInstance();
}

// A close during a drag (the render window holds the mouse capture) lets
// the capture go; a capture that another window holds stays with it.
TEST_F(ProjectCloseTest, TheCloseReleasesTheRenderWindowsCapture) {
  COrvandelXApp app;
  ASSERT_EQ(app.InitInstance(&window, nullptr), 1);
  orvtest::RegisterStoreFamilies();
  CWnd* render = OvGetSafeControl<CRenderWnd*>(0);
  ASSERT_NE(render, nullptr);
  ASSERT_EQ(OVGetMain()->OnFileOpen(CString(Project("site", kProject).c_str())), 1);
  render->SetCapture();
  OVGetMain()->CloseAll(0);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);

  ASSERT_EQ(OVGetMain()->OnFileOpen(CString(Project("site", kProject).c_str())), 1);
  CWnd other;
  other.SetCapture();
  OVGetMain()->CloseAll(0);
  EXPECT_EQ(CWnd::GetCapture(), &other);
  ReleaseCapture();
  app.ExitInstance();
}

}  // namespace
}  // namespace project_close_test

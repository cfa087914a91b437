// Whole projects through the controller, in the text and the packed form:
// the tree section builds the groups before the saved locations load, and
// every location takes its place under the group its "InTr2" part names,
// also when the project is imported under a base group.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/core/OrvandelXModule.h"
#include "app/layers/groups/GroupData.h"
#include "app/layers/tree/InfoTree.h"
#include "app/objects/tree/TreeData.h"
#include "platform/carbon/PluginWindowInfo.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/bridge/RecordingEntries.h"
#include "tests/support/TempDir.h"
#include "tools/project/flypack/FlyPack.h"

namespace {

// The form decides how a project reaches the disk: Text is written as it stands with the ending
// .ovh, Packed goes through flypack::Pack first and ends in .fly. Each test runs once per form and
// expects the same tree from both.
enum class Form { Text, Packed };

const char* kProject =
    "[MPT]\nFileName=flat.mpt\n"
    "[INFO_TREE]\n"
    "Container = 0 <{><}> 0\n"
    "NameIndex = (INDEX) 3\n"
    "0 = -1 <{>Sites<}> 0 (Grp) 1 255\n"
    "1 = 0 <{>North<}> 0 (Grp2) 10 20 30 400 0 -45 2\n"
    "2 = -1 <{>Routes<}> 0\n"
    "[LOCATIONS]\n"
    "Location0 = (Lct) 1 2 3 0 -10 100 (InTr2) 1 1 1 (Dscrip) <{>Hill<}>\n"
    "Location1 = (Lct) 4 5 6 0 -10 100 (InTr2) 2 1 1 (Dscrip) <{>Pass<}>\n"
    "Location2 = (Lct) 7 8 9 0 -10 100 (InTr2) 0 1 1 (Dscrip) <{>Camp<}>\n"
    "Location3 = (Lct) 7 8 9 0 -10 100 (InTr2) 1 0 1 (Dscrip) <{>Lake<}>\n"
    "Location4 = (Lct) 7 8 9 0 -10 100 (InTr2) 40 0 1 (Dscrip) <{>Away<}>\n";

class ProjectGroupsTest : public testing::TestWithParam<Form> {
 protected:
  void SetUp() override {
    entries.Answer({"Initialize", "UnInit", "GetActiveGraphicLib", "IsWorkingWithHW", "SetParam", "GetParam", "MPTOpen",
                    "MPTSetEngineType", "MPTGetGeoCoords", "MPTUnload", "ProjectOpen", "ProjectClose", "Render",
                    "ViewRender", "SetAbortCB"},
                   0);
    // Boxes are collected instead of shown, so a test can demand that none appeared. The lambda
    // holds this fixture's address, which is why TearDown has to remove it.
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      boxes.push_back(text ? text : "");
      return 1;
    });
    ASSERT_EQ(app.InitInstance(&window, nullptr), 1);
  }
  void TearDown() override {
    // The application shuts down while the presenter is still installed, so a box raised on the
    // way out is caught too.
    app.ExitInstance();
    SetMessageBoxPresenter(nullptr);
  }
  std::string Project(const std::string& name, const std::string& text) {
    std::string bytes = text;
    if (GetParam() == Form::Packed) {
      EXPECT_TRUE(flypack::Pack(text, flypack::tOptions{}, bytes));
    }
    const std::string path = dir.file(name + (GetParam() == Form::Packed ? ".fly" : ".ovh"));
    // Binary mode keeps the packed bytes unchanged. The temporary stream closes at the end of this
    // statement, so the project is complete on disk before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The tree is looked up as control 1 and dereferenced unchecked, so this works only between
  // InitInstance and ExitInstance.
  CInfoTree& Tree() { return *OvGetSafeControl<CInfoTree*>(1); }
  // The names of the objects directly under the group at path, in order.
  std::vector<std::string> ObjectsUnder(const char* path) {
    std::vector<std::string> names;
    const HTREEITEM group = Tree().FindItem(CString(path));
    // A missing group yields a one-entry marker with its path, so it can't be mistaken for a group
    // that is empty.
    if (!group) return {"<no group " + std::string(path) + ">"};
    // Only direct children are visited, and items without tree data are left out. For Sites that
    // skips the group North and gives just Camp.
    for (HTREEITEM node = Tree().m_TreeCtrl.GetChildItem(group); node;
         node = Tree().m_TreeCtrl.GetNextSiblingItem(node))
      if (CTreeData* data = Tree().GetTreeData(node)) names.emplace_back(static_cast<const char*>(data->m_strDescription));
    return names;
  }

  // The entries, the boxes and the window are declared before the application, so they are
  // destroyed after it.
  orvtest::RecordingEntries entries;
  std::vector<std::string> boxes;
  PluginWindowInfo window{};
  COrvandelXApp app;
  orvtest::TempDir dir;
};

TEST_P(ProjectGroupsTest, LocationsLandUnderTheGroupsTheirRecordsName) {
  ASSERT_EQ(OVGetMain()->OnFileOpen(CString(Project("site", kProject).c_str())), 1);
  EXPECT_TRUE(boxes.empty());
  // The order is not that of the records: Hill is Location0 and Lake is Location3, but Lake has 0
  // as its second InTr2 number and Hill has 1.
  EXPECT_EQ(ObjectsUnder("Sites\\North"), (std::vector<std::string>{"Lake", "Hill"}));
  EXPECT_EQ(ObjectsUnder("Routes"), std::vector<std::string>{"Pass"});
  EXPECT_EQ(ObjectsUnder("Sites"), std::vector<std::string>{"Camp"});
  // A record naming a line the section lacks stands at the top level.
  bool away = false;
  for (HTREEITEM node = Tree().m_TreeCtrl.GetRootItem(); node; node = Tree().m_TreeCtrl.GetNextSiblingItem(node))
    if (CTreeData* data = Tree().GetTreeData(node)) away = away || data->m_strDescription == "Away";
  EXPECT_TRUE(away);
  CGroupData* sites = Tree().GetGroupData(Tree().FindItem(CString("Sites")));
  ASSERT_NE(sites, nullptr);
  // The lock comes from the 1 after Grp in the Sites line, and the distance below is the fourth
  // number after Grp2 in North's line.
  EXPECT_EQ(sites->IsLocked(), 1);
  EXPECT_EQ(Tree().GetGroupData(Tree().FindItem(CString("Sites\\North")))->GetOwnLocation().m_Spot.m_dDistance, 400);
}

TEST_P(ProjectGroupsTest, AnImportedLayerFileKeepsItsGroupsUnderItsBaseGroup) {
  ASSERT_EQ(OVGetMain()->OnFileOpen(CString(Project("site", kProject).c_str())), 1);
  // The text is cut at the tree section, so the imported layer has groups and locations but no
  // terrain section.
  CString layer(Project("layer", std::string(kProject).substr(std::string(kProject).find("[INFO_TREE]"))).c_str());
  // The import returns the item of a new base group, named layer after the imported project. It is
  // checked to be positive before it is used as a handle.
  const long base = OVGetMain()->ImportFlyPlugIn(0, layer);
  ASSERT_GT(base, 0);
  EXPECT_TRUE(boxes.empty());
  // The line numbers in the records count within the imported section. Number 1 finds the imported
  // North, although the open project has a North with the same number.
  EXPECT_EQ(ObjectsUnder("layer\\Sites\\North"), (std::vector<std::string>{"Lake", "Hill"}));
  EXPECT_EQ(ObjectsUnder("layer\\Routes"), std::vector<std::string>{"Pass"});
  // Away still names a line that doesn't exist, but in an import it falls back to the base group
  // and not to the top level of the tree.
  EXPECT_EQ(ObjectsUnder("layer"), std::vector<std::string>{"Away"});
  EXPECT_EQ(Tree().GetGroupData(static_cast<HTREEITEM>(base))->GetLockedGroupIconIndex(), 19);
  // The project's own groups stay as they were.
  EXPECT_EQ(ObjectsUnder("Sites\\North"), (std::vector<std::string>{"Lake", "Hill"}));
}

INSTANTIATE_TEST_SUITE_P(Forms, ProjectGroupsTest, testing::Values(Form::Text, Form::Packed),
                         [](const testing::TestParamInfo<Form>& info) {
                           // The suffix becomes part of the test's name, so a failure shows which
                           // of the two forms it belongs to.
                           return info.param == Form::Text ? std::string("Text") : std::string("Packed");
                         });

}  // namespace

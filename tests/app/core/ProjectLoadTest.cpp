// Project loads through the controller, in the text form and the packed
// form of each project: what opens, what closes, which single warning the
// user sees and what reaches the page. The engine answers through a
// recording table, so every database open is seen with its path.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/base/shared/ComMethodCall.h"
#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/core/OrvandelXModule.h"
#include "app/layers/groups/GroupData.h"
#include "app/layers/groups/LayerXML.h"
#include "app/layers/tree/InfoTree.h"
#include "app/layers/messages/MessageCenter.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/tree/HotLinkData.h"
#include "app/objects/tree/TreeData.h"
#include "app/view/camera/Plane.h"
#include "platform/carbon/PluginWindowInfo.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/bridge/RecordingEntries.h"
#include "tests/support/TempDir.h"
#include "tools/project/flypack/FlyPack.h"
#include "wximpl/xml/XMLNode.h"

namespace project_load_test {
namespace {

class MessageSink : public nsIBVOrvandelEvents {
 public:
  int AddRef() override { return 1; }
  int Release() override { return 0; }
  int OnFrame() override {
    events.push_back("OnFrame");
    return 0;
  }
  int OnloadFinished() override {
    events.push_back("OnloadFinished");
    return 0;
  }
  int OnRenderQualityChanged(int quality) override {
    events.push_back("Quality" + std::to_string(quality));
    return 0;
  }
  int OnOrvandelMessage(const char* text, const char* source) override {
    messages.push_back(std::string(text) + "|" + source);
    return 0;
  }
  int OnRButtonDown(unsigned, int, int) override { return 0; }
  int OnLButtonDown(unsigned, int, int) override { return 0; }
  int OnLButtonDblClk(unsigned, int, int) override { return 0; }
  bool Saw(const std::string& message) const {
    for (const std::string& m : messages)
      if (m == message) return true;
    return false;
  }
  std::vector<std::string> messages;
  std::vector<std::string> events;
};

enum class Form { Text, Packed };

class ProjectLoadTest : public ::testing::TestWithParam<Form> {
 protected:
  void SetUp() override {
    entries.Answer({"Initialize", "UnInit", "GetActiveGraphicLib", "IsWorkingWithHW", "SetParam", "GetParam",
                    "MPTOpen", "MPTSetEngineType", "MPTGetGeoCoords", "MPTUnload", "ProjectOpen", "ProjectClose", "Render",
                    "ViewRender", "SetAbortCB"},
                   0);
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      boxes.push_back(text ? text : "");
      return 1;
    });
    _Module.SetSite(&sink);
    ASSERT_EQ(app.InitInstance(&window, nullptr), 1);
  }
  void TearDown() override {
    app.ExitInstance();
    _Module.SetSite(nullptr);
    SetMessageBoxPresenter(nullptr);
  }

  // Writes the project in the form under test: "name.ovh" as text, or
  // "name.fly" packed with the given format.
  std::string Project(const std::string& name, const std::string& text, int format = 1) {
    if (GetParam() == Form::Text) {
      std::string path = dir.file(name + ".ovh");
      std::ofstream(path, std::ios::binary) << text;
      return path;
    }
    std::string packed;
    flypack::tOptions options;
    options.format = format;
    EXPECT_TRUE(flypack::Pack(text, options, packed));
    std::string path = dir.file(name + ".fly");
    std::ofstream(path, std::ios::binary) << packed;
    return path;
  }
  CMain& Main() { return *OVGetMain(); }
  int Open(const std::string& path) { return Main().OnFileOpen(CString(path.c_str())); }
  std::vector<std::string> Opened() const {
    std::vector<std::string> out;
    for (const auto& call : entries.Calls("MPTOpen")) out.push_back(call.texts.empty() ? "" : call.texts[0]);
    return out;
  }

  orvtest::RecordingEntries entries;
  MessageSink sink;
  std::vector<std::string> boxes;
  PluginWindowInfo window{};
  COrvandelXApp app;
  orvtest::TempDir dir;
};

const char* kFlat = "[MPT]\nFileName=flat.mpt\nDataCopyright=Survey 2026\nDescription=Flat land\n[DESCRIPTION]\nStartMessage=7\n";
const char* kOther = "[MPT]\nFileName=other.mpt\n";

TEST_P(ProjectLoadTest, ProjectNamingADatabaseOpensIt) {
  ASSERT_EQ(Open(Project("flat", kFlat)), 1);
  EXPECT_STREQ(Main().m_strTerrainPath, "flat.mpt");
  EXPECT_EQ(Opened(), std::vector<std::string>{"flat.mpt"});
  EXPECT_EQ(entries.Count("ProjectOpen"), 1);
  EXPECT_STREQ(Main().m_strDescription, "Flat land");
  EXPECT_EQ(Main().m_nStartMessage, 7);
  // The start message is offered only when the project holds it; this one
  // has no message 7.
  EXPECT_FALSE(sink.Saw("0_7|0_0"));
  EXPECT_TRUE(sink.Saw("\r\nInitializing...|MessageBarText"));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Main().m_bLoading, 0);
}

// A project message read from the object sections: the end of the load
// offers it as the start message, and a hot link that names it shows it.
TEST_P(ProjectLoadTest, StartMessageFromTheObjectSectionsReachesThePage) {
  const std::string project =
      std::string(kFlat) + "[INDEPENDENT_OBJECTS]\n0 = 5000 0 3 0 0 0 (TX) <{>Start<}> (SN) 7\n";
  ASSERT_EQ(Open(Project("messages", project)), 1);
  EXPECT_EQ(Main().m_nStartMessage, 7);
  EXPECT_TRUE(sink.Saw("0_7|0_0"));
  sink.messages.clear();
  CHotLink link(1);
  link.Load(CString("(Msg) 7 (SN) 41"));
  link.m_nInstance = 0;
  EXPECT_EQ(link.RunHotLink(), 1);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].rfind("0_7|", 0), 0u) << sink.messages[0];
}

// Idle calls draw one frame each once the project is open: the page hears
// of every frame, and of the end of loading once, after the first frame.
TEST_P(ProjectLoadTest, IdleCallsDrawFramesAndLoadingFinishesOnce) {
  app.OnIdle();  // no project: no frame
  EXPECT_EQ(entries.Count("Render"), 0);
  ASSERT_EQ(Open(Project("flat", kFlat)), 1);
  EXPECT_TRUE(sink.events.empty());  // nothing before the first frame
  // Going home renders the home view at once, before the first frame.
  EXPECT_EQ(entries.Count("Render"), 1);
  for (int i = 0; i < 3; ++i) app.OnIdle();
  EXPECT_EQ(entries.Count("Render"), 4);
  // Every frame renders the camera's viewpoint record.
  ASSERT_NE(OVGetPlane(), nullptr);
  const double record = double(reinterpret_cast<uintptr_t>(OVGetPlane()->GetViewPoint()));
  for (const orvtest::tLomixCall& call : entries.Calls("Render")) EXPECT_EQ(call.args.at(0), record);
  EXPECT_EQ(sink.events, (std::vector<std::string>{"OnFrame", "OnloadFinished", "Quality0", "OnFrame", "Quality0",
                                                   "OnFrame", "Quality0"}));
  // Reopening makes the next frame the first of a project again.
  sink.events.clear();
  ASSERT_EQ(Open(Project("flat", kFlat)), 1);
  app.OnIdle();
  EXPECT_EQ(sink.events, (std::vector<std::string>{"OnFrame", "OnloadFinished", "Quality0"}));
}

// Reopening: the same project (or another naming the same database) keeps
// the database; a project naming another one unloads it first.
TEST_P(ProjectLoadTest, ReopeningKeepsTheDatabaseOnlyWhenTheSameIsNamed) {
  const std::string flat = Project("flat", kFlat);
  ASSERT_EQ(Open(flat), 1);
  ASSERT_EQ(Open(flat), 1);
  EXPECT_EQ(entries.Count("MPTUnload"), 0);
  EXPECT_EQ(Opened().size(), 1u);
  EXPECT_FALSE(sink.Saw("Unloading Terrain...|MessageBarText"));

  ASSERT_EQ(Open(Project("flattoo", "[MPT]\nFileName=flat.mpt\n")), 1);  // the same, from another project
  EXPECT_EQ(entries.Count("MPTUnload"), 0);

  ASSERT_EQ(Open(Project("other", kOther)), 1);
  EXPECT_TRUE(sink.Saw("Unloading Terrain...|MessageBarText"));
  EXPECT_EQ(entries.Count("MPTUnload"), 1);
  EXPECT_EQ(Opened(), (std::vector<std::string>{"flat.mpt", "other.mpt"}));
  EXPECT_STREQ(Main().m_strTerrainPath, "other.mpt");
}

// A malformed "Container" line (of the tree section or the render window's)
// costs that line only: one warning names it, every group and location of
// the project loads, and the page still hears that loading finished.
TEST_P(ProjectLoadTest, AMalformedContainerLineIsLeftOutAndTheRestLoads) {
  const std::string project = std::string(kFlat) +
                              "[RENDER_WINDOW]\nContainer = 2 <{>3D\n"
                              "[INFO_TREE]\nContainer = x <{>Tree<}> 0\nNameIndex = (INDEX) 3\n"
                              "0 = -1 <{>Sites<}> 0\n1 = 0 <{>North<}> 0\n"
                              "[LOCATIONS]\n"
                              "Location0 = (Lct) 1 2 3 0 -10 100 (InTr2) 1 1 1 (Dscrip) <{>Hill<}>\n";
  ASSERT_EQ(Open(Project("container", project)), 1);
  ASSERT_EQ(boxes.size(), 2u);
  const std::string both = boxes[0] + "|" + boxes[1];
  EXPECT_NE(both.find("\"Container = 2 <{>3D\""), std::string::npos) << both;
  EXPECT_NE(both.find("\"Container = x <{>Tree<}> 0\""), std::string::npos) << both;
  CInfoTree& tree = *OvGetSafeControl<CInfoTree*>(1);
  EXPECT_EQ(tree.m_nNameIndex, 3) << "the lines after it are read";
  const HTREEITEM north = tree.FindItem(CString("Sites\\North"));
  ASSERT_NE(north, 0u);
  const HTREEITEM hill = tree.m_TreeCtrl.GetChildItem(north);
  ASSERT_NE(tree.GetTreeData(hill), nullptr);
  EXPECT_STREQ(tree.GetTreeData(hill)->m_strDescription, "Hill");
  app.OnIdle();
  EXPECT_EQ(sink.events, (std::vector<std::string>{"OnFrame", "OnloadFinished", "Quality0"}));
}

// Projects that fail: the one warning the user sees, and nothing left open.
TEST_P(ProjectLoadTest, FailedLoadsShowOneWarningAndCloseEverything) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"no MPT section", "[DESCRIPTION]\nStartMessage=3\n", {"The project could not be loaded."}},
      {"MPT without FileName", "[MPT]\nDataCopyright=x\n", {"No project could be read."}},
  };
  for (const Case& c : cases) {
    Main().OnFileOpen(CString(Project("flat", kFlat).c_str()));
    ASSERT_FALSE(Main().m_strTerrainPath.IsEmpty()) << c.name;
    boxes.clear();
    int unloads = entries.Count("MPTUnload");
    EXPECT_EQ(Open(Project("broken", c.text)), 0) << c.name;
    EXPECT_EQ(boxes, c.boxes) << c.name;
    EXPECT_TRUE(Main().m_strTerrainPath.IsEmpty()) << c.name;
    EXPECT_EQ(entries.Count("MPTUnload"), unloads + 1) << c.name;
    EXPECT_EQ(Main().m_nStartMessage, -1) << c.name;
    EXPECT_EQ(Main().m_bLoading, 0) << c.name;
  }
}

// A database that does not open: the message by the engine's code, once,
// or none for an abandoned open.
TEST_P(ProjectLoadTest, DatabaseFailuresShowTheirMessage) {
  struct Case {
    int code;
    const char* database;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {-30, "flat.mpt", {"The terrain database cannot be opened; the file may be damaged."}},
      {-27, "flat.mpt", {"The terrain database does not exist."}},
      {-5, "set.mps", {"The terrain database set could not be opened."}},
      {-5, "flat.mpt", {"The terrain database could not be opened."}},
      {-41, "flat.mpt", {}},
      {40054, "flat.mpt", {}},
  };
  for (const Case& c : cases) {
    entries.Answer({"MPTOpen"}, c.code);
    boxes.clear();
    std::string text = std::string("[MPT]\nFileName=") + c.database + "\n";
    EXPECT_EQ(Open(Project("fails", text)), 0) << c.code;
    EXPECT_EQ(boxes, c.boxes) << c.code;
    EXPECT_TRUE(Main().m_strTerrainPath.IsEmpty()) << c.code;
  }
}

// During a page that asked for no messages, a database that does not open
// shows no modal box: its text becomes the call's last error, so the call
// does not report success.
TEST_P(ProjectLoadTest, DatabaseFailureDuringAPageCallBecomesTheLastError) {
  entries.Answer({"MPTOpen"}, -27);
  CComMethodCall::m_nCallInProgress = 1;
  CComMethodCall::m_bDisplayError = 0;
  CComMethodCall::m_LastError = CString();
  EXPECT_EQ(Open(Project("fails", "[MPT]\nFileName=flat.mpt\n")), 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_STREQ(CComMethodCall::m_LastError, "The terrain database does not exist.");
  CComMethodCall::ResetForTests();
}

// A file with a section "EXTENSION" opened as a whole project is imported
// into the open one: nothing closes, the serial numbers move on, the open
// project's description and start message stay and the start message is
// offered again.
TEST_P(ProjectLoadTest, ExtensionFileIsImportedIntoTheOpenProject) {
  const std::string flat = Project("flat", kFlat);
  ASSERT_EQ(Open(flat), 1);
  // The open project's message 7, as its object section would have read it.
  MSG_STRUCT start;
  start.m_nSerial = 7;
  start.m_strText = "Start";
  ASSERT_NE(OVGetMessageCenter(), nullptr);
  OVGetMessageCenter()->AddMessageEx(start);
  unsigned long generator = CSerialNum::m_nSerialGenerator;
  sink.messages.clear();
  ASSERT_EQ(Open(Project("layer", "[EXTENSION]\n[MPT]\nFileName=other.mpt\nDescription=Layer\n")), 1);
  EXPECT_EQ(entries.Count("MPTUnload"), 0);
  EXPECT_EQ(Opened().size(), 1u);
  EXPECT_STREQ(Main().m_strTerrainPath, "flat.mpt");
  EXPECT_EQ(CSerialNum::m_nSerialAdjust, generator + 1);
  EXPECT_GT(CSerialNum::m_nSerialGenerator, generator + 1);
  EXPECT_STREQ(Main().m_strDescription, "Flat land");
  EXPECT_EQ(Main().m_nStartMessage, 7);
  EXPECT_TRUE(sink.Saw("0_7|0_0"));
  EXPECT_STREQ(Main().m_strProjectPath, flat.c_str());  // the open project's path comes back

  // Closing drops the import's offset: a project opened afterwards links its
  // own message 7, not the import's.
  Main().CloseAll(0);
  EXPECT_EQ(CSerialNum::m_nSerialAdjust, 0u);
  ASSERT_EQ(Open(Project("again", kFlat)), 1);
  CHotLinkData link;
  ASSERT_EQ(link.Load(CString("(Msg) 7")), 1);
  EXPECT_EQ(link.m_nMessageId, 7);
}

INSTANTIATE_TEST_SUITE_P(Forms, ProjectLoadTest, ::testing::Values(Form::Text, Form::Packed),
                         [](const ::testing::TestParamInfo<Form>& info) {
                           return info.param == Form::Text ? std::string("Text") : std::string("Packed");
                         });

// A packed file of a format this reader does not know shows the general
// load failure once, so a page call does not report success.
TEST(PackedProjectLoad, UnknownFormatShowsTheGeneralFailureOnce) {
  orvtest::RecordingEntries entries;
  entries.Answer({"Initialize", "UnInit", "GetActiveGraphicLib", "IsWorkingWithHW", "SetParam", "MPTUnload",
                  "ProjectClose"},
                 0);
  std::vector<std::string> boxes;
  SetMessageBoxPresenter([&](const char* text, const char*, long) {
    boxes.push_back(text ? text : "");
    return 1;
  });
  PluginWindowInfo window{};
  COrvandelXApp app;
  ASSERT_EQ(app.InitInstance(&window, nullptr), 1);
  orvtest::TempDir dir;
  std::string packed;
  flypack::tOptions options;
  options.format = 2;
  ASSERT_TRUE(flypack::Pack(kFlat, options, packed));
  std::string path = dir.file("future.fly");
  std::ofstream(path, std::ios::binary) << packed;
  EXPECT_EQ(OVGetMain()->OnFileOpen(CString(path.c_str())), 0);
  EXPECT_EQ(boxes, std::vector<std::string>{"The project could not be loaded."});
  EXPECT_EQ(entries.Count("MPTOpen"), 0);
  app.ExitInstance();
  SetMessageBoxPresenter(nullptr);
}

// A layer file imports into the open project as a group named after the
// file; a second group of the same name gets an indexed name; a file that
// does not load leaves no group behind; the project stays open throughout.
TEST_P(ProjectLoadTest, LayerImportsAsAGroupNamedAfterItsFile) {
  ASSERT_EQ(Open(Project("flat", kFlat)), 1);
  auto* tree = OvGetSafeControl<CInfoTree*>(1);
  ASSERT_NE(tree, nullptr);
  CString layer(Project("roads", "[EXTENSION]\n[OBJECTS]\n").c_str());
  const long first = Main().ImportFlyPlugIn(CMain::kTopGroup, layer);
  ASSERT_GT(first, 0);
  EXPECT_STREQ(tree->StaticGetItemText(first), "roads");
  const long second = Main().ImportFlyPlugIn(CMain::kTopGroup, layer);
  ASSERT_GT(second, 0);
  EXPECT_STRNE(tree->StaticGetItemText(second), "roads");
  EXPECT_EQ(std::string(tree->StaticGetItemText(second)).rfind("roads ##", 0), 0u);
  EXPECT_EQ(Main().m_bLayerImport, 0);
  EXPECT_EQ(tree->GetBaseGroupForImport(), 0u);

  CString missing(dir.file("missing.ovh").c_str());
  boxes.clear();
  const long failed = Main().ImportFlyPlugIn(CMain::kTopGroup, missing);
  EXPECT_EQ(tree->StaticGetItemText(failed), nullptr);
  EXPECT_STREQ(Main().m_strTerrainPath, "flat.mpt");
  EXPECT_EQ(entries.Count("MPTUnload"), 0);
}

// A feature layer holds its own features only: a layer file imported into
// a layer group is refused and adds nothing to the tree, while the same file
// imports beside it.
TEST_P(ProjectLoadTest, ALayerFileIsNotImportedIntoAFeatureLayer) {
  ASSERT_EQ(Open(Project("flat", kFlat)), 1);
  auto* tree = OvGetSafeControl<CInfoTree*>(1);
  ASSERT_NE(tree, nullptr);
  const HTREEITEM layerGroup = tree->AddGroup("Roads layer", CMain::kTopGroup, 0, 0);
  CGroupData* data = tree->GetGroupData(layerGroup);
  ASSERT_NE(data, nullptr);
  char clsid[40];
  const std::string description = std::string("<PlugData><PlugType>shape</PlugType><CLSID>") +
                                  HeaderGuidToString(*CLayerXML::FindClsid("shape"), clsid) + "</CLSID></PlugData>";
  data->SetClientData(CString(description.c_str()), CString(""), 0);
  ASSERT_TRUE(data->IsLayer());
  const unsigned nodes = tree->m_TreeCtrl.GetCount();

  CString layer(Project("roads", "[EXTENSION]\n[OBJECTS]\n").c_str());
  EXPECT_EQ(Main().ImportFlyPlugIn(layerGroup, layer), -1);
  EXPECT_EQ(tree->m_TreeCtrl.GetCount(), nodes) << "no group was added for the refused import";
  EXPECT_EQ(Main().m_bLayerImport, 0);
  EXPECT_GT(Main().ImportFlyPlugIn(CMain::kTopGroup, layer), 0);
}

}  // namespace
}  // namespace project_load_test

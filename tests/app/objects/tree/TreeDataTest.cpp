// Tree data: the tree item of a record, client data in namespaces and the
// identifiers taken from it, the commands an item answers, the tooltip and
// the description, and hot links, seen through a recording object tree,
// message center and camera.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/base/shared/Messages.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/moveable/ArmyMan.h"
#include "app/objects/tree/HotLinkData.h"
#include "app/objects/tree/TreeData.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/app/objects/ObjectsTest.h"
#include "tests/support/gdi/RecordingMenu.h"
#include "wximpl/inert/Menu.h"

namespace {

// The smallest tree item that can be created, with an identity beside it. Both bases bring a Load,
// so the override settles which one a call means: records go to the tree data, and the serial
// number is set by the tests directly.
class Item : public CTreeData, public CSerialNum {
 public:
  Item() : CTreeData(1) {}
  int LoadMenu(CMenu*) override { return 0; }
  int GetIconIndex() override { return 0; }
  int Load(const CString& record) override { return CTreeData::Load(record); }
  CString GetStringToSave() override { return CTreeData::GetStringToSave(); }
  void OnCommand(unsigned command) override { CTreeData::OnCommand(command); }
  void DisableMenuItems(CMenu*) override {}
};

// An object with a hot link, an identity and a tooltip.
class Linked : public CHotLinkData, public CSerialNum, public CTollTipData {
 public:
  // Only the hot-link part reads and writes the record. Whatever the tests see change in the
  // tooltip or draw from the identity, that part has reached through the object around it.
  int Load(const CString& record) override { return CHotLinkData::Load(record); }
  CString GetStringToSave() override { return CHotLinkData::GetStringToSave(); }
  void DisableMenuItems(CMenu*) override {}
};

// Logs the camera calls by name in the order they come, so a test can compare the sequence and not
// just whether a call was made.
class RecordingView : public orvtest::FakeViewServices {
 public:
  void StopCamera() override { calls.push_back("Stop"); }
  void StopAutoStart() override { calls.push_back("StopAutoStart"); }
  void SetCurrentPlay(void* item) override {
    played = item;
    calls.push_back("SetCurrentPlay");
  }
  std::vector<std::string> calls;
  void* played = nullptr;
};

class TreeDataTest : public orvtest::ObjectsTest {
 protected:
  RecordingView view;
};

TEST_F(TreeDataTest, TreeItemsOfRecords) {
  // The newer form of a record names its group by number, and this entry turns the 3 in the rows
  // into "Roads". The older form carries the path itself, followed by index and shown flag.
  tree.groups = {{3, "Roads"}};
  const struct {
    const char* name;
    const char* record;
    bool loading;
    bool importing;
    std::string importBase;
    std::string path;
    int index;
    int shown;
  } rows[] = {
      {"both forms: the newer wins", "(InTr) <{>Old<}> 4 0 (InTr2) 3 7 1", true, false, "", "Roads", 7, 1},
      {"the newer outside a load joins the selected group", "(InTr2) 3 7 1", false, false, "", "Selected", 7, 1},
      {"an import puts its base in front", "(InTr) <{>Roads\\North<}> 2 1", false, true, "Imports",
       "Imports\\Roads\\North", 2, 1},
      {"an import's base replaces an empty path", "(InTr) <{><}> 2 1", false, true, "Imports", "Imports", 2, 1},
      {"an import without a base keeps the path", "(InTr) <{>Roads<}> 2 1", false, true, "", "Roads", 2, 1},
      {"a malformed older form", "(InTr) <{>Old<}> x 1", true, false, "", "Default Group", 0, 0},
      {"a malformed newer form keeps what was read", "(InTr2) 3 9 y", true, false, "", "Roads", 9, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The fakes are shared by all rows, so the three settings are written for every row and
    // nothing carries over from the one before.
    app.loading = row.loading;
    app.importing = row.importing;
    tree.importBase = row.importBase;
    Item item;
    EXPECT_EQ(item.Load(CString(row.record)), 1);
    EXPECT_EQ(S(item.m_strGroupPath), row.path);
    // A number that cannot be read ends the reading at that place. "x 1" gives index 0 and not
    // shown, while "3 9 y" has already set group and index and leaves the item shown.
    EXPECT_EQ(item.m_nItemIndex, row.index);
    EXPECT_EQ(item.m_bShowInTree, row.shown);
  }
  // Malformed records are accepted quietly: Load answered 1 for them, and no warning was given.
  EXPECT_TRUE(warnings.empty());
}

TEST_F(TreeDataTest, WithoutATreeTheLoadWarnsAndStops) {
  tree.hasTree = false;
  Item item;
  // The missing tree is the one failure here that makes Load answer 0. It stops with a single
  // warning and adds nothing to the tree.
  EXPECT_EQ(item.Load(CString("(InTr2) 3 7 1 (Dscrip) <{>Name<}>")), 0);
  EXPECT_EQ(warnings, std::vector<std::string>{"Fatal error: (Info Tree 01)"});
  EXPECT_TRUE(tree.added.empty());
}

TEST_F(TreeDataTest, TheTreeItemReadsBackWithClientDataAndDescription) {
  // Outside a load the newer form would put the item into the selected group and not into group 3.
  app.loading = true;
  tree.groups = {{3, "Roads"}};
  Item item;
  ASSERT_EQ(item.Load(CString("(InTr2) 3 7 1 (XML) <{><a x=\"1\"/><}> (Dscrip) <{>Bridge<}>")), 1);
  EXPECT_EQ(S(item.m_strClientData), "<a x=\"1\"/>");
  EXPECT_EQ(S(item.m_strDescription), "Bridge");
  const std::string saved = S(item.GetStringToSave());
  // The exact text matters, down to the two blanks before the description. Loading it again and
  // saving once more must give the same text, so a project does not change by being opened and
  // saved.
  EXPECT_EQ(saved, " (InTr2) 3 7 1 (XML) <{><a x=\"1\"/><}>  (Dscrip) <{>Bridge<}>");
  Item again;
  ASSERT_EQ(again.Load(CString(saved.c_str())), 1);
  EXPECT_EQ(S(again.GetStringToSave()), saved);
}

TEST_F(TreeDataTest, ClientDataNamespaces) {
  const struct {
    const char* name;
    std::string stored;
    std::string ns;
    std::string data;
    std::string after;
  } rows[] = {
      {"the default part", "A<<!!NameSpace=x!!>>B", "", "C", "C<<!!NameSpace=x!!>>B"},
      {"a namespace's part", "A<<!!NameSpace=x!!>>B", "x", "D", "A<<!!NameSpace=x!!>>D"},
      {"removing a namespace", "A<<!!NameSpace=x!!>>B", "x", "", "A"},
      {"removing the middle one", "A<<!!NameSpace=x!!>>B<<!!NameSpace=y!!>>C", "x", "",
       "A<<!!NameSpace=y!!>>C"},
      {"appending one", "A<<!!NameSpace=x!!>>B", "y", "C", "A<<!!NameSpace=x!!>>B<<!!NameSpace=y!!>>C"},
      {"a marker at the very end", "A<<!!NameSpace=x!!>>", "x", "E", "A<<!!NameSpace=x!!>>E"},
      {"an empty stored text", "", "x", "F", "<<!!NameSpace=x!!>>F"},
      {"an empty stored text, default part", "", "", "G", "G"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CString stored(row.stored.c_str());
    CString ns(row.ns.c_str());
    // Changes stored in place. The default part stands before the first marker, and a named part
    // runs from its marker to the next one or to the end. Empty data removes the marker together
    // with its part, and a name not yet there is appended at the end.
    CTreeData::SetClientDataNamespace(stored, CString(row.data.c_str()), ns);
    EXPECT_EQ(S(stored), row.after);
    // After a removal there is no part to read back, so those rows are checked by the stored text
    // alone.
    if (!row.data.empty()) {
      EXPECT_EQ(S(CTreeData::GetClientDataNamespace(stored, ns)), row.data);
    }
  }
  CString stored("A<<!!NameSpace=x!!>>B<<!!NameSpace=y!!>>C");
  // Reading a name that is not there gives an empty text, the same as an empty part would.
  for (const auto& [ns, want] : std::vector<std::pair<std::string, std::string>>{
           {"", "A"}, {"x", "B"}, {"y", "C"}, {"z", ""}}) {
    CString name(ns.c_str());
    EXPECT_EQ(S(CTreeData::GetClientDataNamespace(stored, name)), want) << ns;
  }
}

// Client data comes from project records: an unclosed part takes its
// identifier to the end of the text and never stops the program.
TEST_F(TreeDataTest, PreParseTakesIdentifiersClosedOrNot) {
  const struct {
    const char* name;
    const char* data;
    const char* linked;
    const char* fid;
  } rows[] = {
      {"both closed", "<FieldsData AnnotationID=\"0_12\"><RequestData><FID>77</FID>", "0_12", "77"},
      {"an unclosed annotation", "<FieldsData AnnotationID=\"0_12 <RequestData><FID>77</FID>",
       "0_12 <RequestData><FID>77</FID>", ""},
      {"an unclosed feature", "<RequestData><FID>77", "", "77"},
      {"an annotation at the very end", "<FieldsData AnnotationID=\"", "", ""},
      {"a feature before the annotation is not read", "<RequestData><FID>5</FID><FieldsData AnnotationID=\"9\">",
       "9", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Item item;
    // The annotation is looked for first and the feature after it. An unclosed annotation uses up
    // the rest of the text, so its row has no feature, and a feature standing before the
    // annotation is passed over.
    item.PreParseClientData(CString(row.data));
    EXPECT_EQ(S(item.m_strLinkedObjectID), row.linked);
    EXPECT_EQ(S(item.m_strFID), row.fid);
  }
}

// The annotated entry learns the link through its own SetLinkedObjectID: a
// light store entry keeps it, an entry that is only tree data gets nothing.
TEST_F(TreeDataTest, SetClientDataLinksTheAnnotatedStoreEntry) {
  Item annotation, plain;
  CArmyMan light;
  // Instance 0 and serial 12 make the text "0_12", which is what the annotation's data names
  // below.
  light.m_nSerialNumber = 12;
  light.m_nInstance = 0;
  plain.m_nSerialNumber = 13;
  plain.m_nInstance = 0;
  annotation.m_nSerialNumber = 30;
  annotation.m_nInstance = 0;
  // The entries in which the fake tree looks up a serial text.
  tree.store = {&light, &plain};
  annotation.SetClientData(CString("<FieldsData AnnotationID=\"0_12\">"), CString());
  EXPECT_EQ(S(annotation.m_strLinkedObjectID), "0_12");
  // The link is made in both directions: the annotation keeps "0_12", and the annotated entry gets
  // the annotation's own text, "0_30".
  EXPECT_EQ(S(light.GetLinkedObjectID()), "0_30");
  annotation.SetClientData(CString("<FieldsData AnnotationID=\"0_13\">"), CString());
  EXPECT_EQ(S(annotation.m_strLinkedObjectID), "0_13");
  // The annotation keeps the text "0_13" even though the entry it names takes no link.
  EXPECT_EQ(S(plain.m_strLinkedObjectID), "");
  // A namespace's data is not parsed.
  Item other;
  other.SetClientData(CString("<RequestData><FID>4</FID>"), CString("x"));
  EXPECT_EQ(S(other.m_strFID), "");
}

TEST_F(TreeDataTest, TheAttributeTreeIsBuiltOnceUntilTheDataChanges) {
  Item item;
  EXPECT_EQ(item.GetXMLClientData(CString()), nullptr);
  item.SetClientData(CString("<a/>"), CString());
  CXMLTree* first = item.GetXMLClientData(CString());
  ASSERT_NE(first, nullptr);
  // Once built, the tree is returned whatever namespace is asked for, so even a name without data
  // gives the first one.
  EXPECT_EQ(item.GetXMLClientData(CString("nothing here")), first);
  // Setting new data drops the built tree. The pointer in first must not be used after this line.
  item.SetClientData(CString("<b/>"), CString());
  CXMLTree* second = item.GetXMLClientData(CString("y"));
  // A failed build is not remembered, so the next call for the default part still gets its tree.
  EXPECT_EQ(second, nullptr);  // y has no data
  EXPECT_NE(item.GetXMLClientData(CString()), nullptr);
  EXPECT_NE(item.StaticGetXMLClientData(CString()), nullptr);
  // The static variant does not hand out the tree built before: it goes by the namespace asked for
  // and gives null for one without data.
  EXPECT_EQ(item.StaticGetXMLClientData(CString("y")), nullptr);
}

TEST_F(TreeDataTest, CommandsReachTheCameraAndMarkThePlayedItem) {
  const struct {
    unsigned command;
    std::vector<std::string> camera;
    int played;
  } rows[] = {
      {34000, {"StopAutoStart", "Stop", "SetCurrentPlay"}, 1},
      {34200, {"StopAutoStart", "Stop", "SetCurrentPlay"}, 1},
      {34211, {"StopAutoStart", "Stop", "SetCurrentPlay"}, 1},
      {34309, {"StopAutoStart", "Stop", "SetCurrentPlay"}, 1},
      {34212, {"StopAutoStart"}, 5},
      {34001, {"StopAutoStart"}, 0},
      {34006, {"StopAutoStart", "Stop"}, 5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    Item item;
    // A value no command sets, so a 5 afterwards means that the command left the flag alone. 34212
    // and 34006 do so, 34001 clears the flag, and the commands that name a current item set it to
    // 1.
    item.m_bPlayed = 5;
    view.calls.clear();
    item.OnCommand(row.command);
    // The order is part of the check: automatic start is ended first, then the camera is stopped,
    // and only then is the new item named. 34211 and 34212 show where the range of playing
    // commands ends.
    EXPECT_EQ(view.calls, row.camera);
    EXPECT_EQ(item.m_bPlayed, row.played);
    EXPECT_EQ(tree.calls.back(), "RefreshItem");
  }
  // The hot-link item is never the played item nor marked.
  CHotLink link(1);
  EXPECT_EQ(link.m_bCanBeMarked, 0);
  view.calls.clear();
  view.played = nullptr;
  // The camera stops as for other items, but SetCurrentPlay is missing from the log and the played
  // flag stays 0.
  link.OnCommand(34000);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"StopAutoStart", "Stop"}));
  EXPECT_EQ(link.m_bPlayed, 0);
  link.OnCommand(34001);
  EXPECT_EQ(link.m_bPlayed, 0);
}

TEST_F(TreeDataTest, TextParameters) {
  Item item;
  item.SetParam(CTreeData::kParamFeatureId, CString("F1"));
  item.SetParam(CTreeData::kParamLinkedObject, CString("0_9"));
  // The number 5 is neither of the two known parameters. Setting it changes nothing, and reading
  // it answers false.
  item.SetParam(5, CString("ignored"));
  CString value;
  ASSERT_TRUE(item.GetParam(CTreeData::kParamFeatureId, value));
  EXPECT_EQ(S(value), "F1");
  ASSERT_TRUE(item.GetParam(CTreeData::kParamLinkedObject, value));
  EXPECT_EQ(S(value), "0_9");
  EXPECT_FALSE(item.GetParam(5, value));
}

TEST_F(TreeDataTest, TooltipAndDescription) {
  CTollTipData tip;
  tip.Init(CString("first\r\nsecond"));
  const CString saved = tip.GetStringToSave();
  // The saved record holds no carriage return, so the text must be written in another form.
  // Loading it has to bring back the full line break.
  EXPECT_EQ(S(saved).find('\r'), std::string::npos);
  CTollTipData again;
  again.Init(CString("earlier"));
  ASSERT_EQ(again.Load(saved), 1);
  EXPECT_EQ(S(again.m_strTollTip), "first\r\nsecond");
  // A record without a tooltip clears the one the object had. The description below behaves the
  // other way and keeps its text when the record has none.
  ASSERT_EQ(again.Load(CString("(Dscrip) <{>x<}>")), 1);
  EXPECT_EQ(S(again.m_strTollTip), "");

  CDescriptionData description;
  description.SetDescription(CString("kept"));
  ASSERT_EQ(description.Load(CString("(TlTp) <{>x<}>")), 1);
  EXPECT_EQ(S(description.m_strDescription), "kept");
  ASSERT_EQ(description.Load(CString("(Dscrip) <{>new<}>")), 1);
  EXPECT_EQ(S(description.m_strDescription), "new");
}

TEST_F(TreeDataTest, HotLinksOfRecords) {
  // Stands for records added to a project with numbers of its own: link numbers in a record are
  // moved up by it, so 12 becomes 512, while -1 means no link and stays -1.
  CSerialNum::m_nSerialAdjust = 500;
  const struct {
    const char* name;
    const char* record;
    int id;
    size_t messages;
    const char* tooltip;
  } rows[] = {
      {"no link under an offset", "(Msg) -1", -1, 0, "before"},
      {"a link under an offset", "(Msg) 12", 512, 0, "before"},
      {"the newer item wins", "(Msg) 12 (HtLnk) <{>http://a<}> <{>tip<}>", 512, 0, "before"},
      {"an older link", "(HtLnk) <{>http://a<}> <{>tip<}>", -2, 1, "tip"},
      {"an empty older link", "(HtLnk) <{><}> <{>tip<}>", -1, 0, "tip"},
      {"a malformed number", "(Msg) x", -1, 0, "before"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    tree.messages.clear();
    Linked linked;
    linked.m_strTollTip = "before";
    EXPECT_EQ(linked.Load(CString(row.record)), 1);
    // Stops the test on a wrong count, since the next lines read the first message. For a row with
    // a message the id in the table is not used, because the expected number comes from the
    // generator.
    ASSERT_EQ(tree.messages.size(), row.messages);
    if (row.messages) {
      const MSG_STRUCT& message = tree.messages[0];
      EXPECT_EQ(message.m_nInstance, 0u);
      EXPECT_EQ(message.m_nSerial, CSerialNum::m_nSerialGenerator);
      // An older link held its address in the record. It becomes a message of its own with a fresh
      // serial, and the object then refers to it by that number as with the newer form.
      EXPECT_EQ(linked.m_nMessageId, static_cast<int>(message.m_nSerial));
      EXPECT_EQ(message.m_nDisplayKind, 4);
      EXPECT_EQ(message.m_nContentKind, 1);
      EXPECT_EQ(message.m_nPopupFlags, 28);
      EXPECT_EQ(S(message.m_strAddress), "http://a");
    } else {
      EXPECT_EQ(linked.m_nMessageId, row.id);
    }
    // With the newer item present the older one is skipped as a whole, tooltip included. Without
    // it the tooltip is taken even when the address is empty and no message is made.
    EXPECT_EQ(S(linked.m_strTollTip), row.tooltip);
  }
}

TEST_F(TreeDataTest, RunningHotLinks) {
  Linked linked;
  linked.m_nInstance = 3;
  linked.m_nSerialNumber = 8;
  linked.m_nMessageId = 20;
  EXPECT_EQ(linked.RunHotLinkIfInternal(), 0);  // no such message
  // Message 20 now exists, but with the kind that marks a link, which RunHotLinkIfInternal leaves
  // alone. With kind 1 below it is displayed.
  tree.messageKinds = {{20, 4}};
  EXPECT_EQ(linked.RunHotLinkIfInternal(), 0);  // a link message
  EXPECT_TRUE(tree.displayed.empty());
  tree.messageKinds = {{20, 1}};
  EXPECT_EQ(linked.RunHotLinkIfInternal(), 1);
  EXPECT_EQ(linked.RunHotLink(), 1);
  // Both calls pass on the same details: instance 3, message 20 and the object's serial text
  // "3_8".
  EXPECT_EQ(tree.displayed, (std::vector<std::string>{"3/20/3_8/none", "3/20/3_8/none"}));
  EXPECT_EQ(S(linked.GetStringToSave()), " (Msg) 20 ");
  // Saving also reports the linked message as in use, so writing the record has an effect beyond
  // its text.
  EXPECT_EQ(tree.inUse, std::vector<unsigned>{20});
  // A hot-link part without an identity around it shows nothing.
  CHotLinkData bare;
  // Message 20 is still known with kind 1, so the missing identity is the one thing that makes
  // both calls answer 0.
  bare.m_nMessageId = 20;
  EXPECT_EQ(bare.RunHotLink(), 0);
  EXPECT_EQ(bare.RunHotLinkIfInternal(), 0);
  EXPECT_EQ(tree.displayed.size(), 2u);
}

// Without a linked message the run-hot-link command (34219) is passed to
// the menu with the flags 0; a linked message leaves the menu alone.
TEST_F(TreeDataTest, TheMenuOfAnItemWithoutAMessage) {
  using Calls = std::vector<std::pair<UINT, UINT>>;
  CHotLink link(1);
  CHotLinkData bare;
  // The full tree item and the bare part are both called through the base pointer and must treat
  // the menu alike.
  for (CHotLinkData* part : {static_cast<CHotLinkData*>(&link), &bare}) {
    orvtest::RecordingMenu menu;
    part->m_nMessageId = CHotLinkData::kNoMessage;
    part->DisableMenuItems(&menu);
    EXPECT_EQ(menu.calls, (Calls{{34219u, 0u}}));
    menu.calls.clear();
    part->m_nMessageId = 20;
    part->DisableMenuItems(&menu);
    EXPECT_TRUE(menu.calls.empty());
    // A null menu is accepted here, with a message linked.
    part->DisableMenuItems(nullptr);
  }
}

}  // namespace

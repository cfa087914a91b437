// Reading the tree section into a real object tree, from a project in its
// text and its packed form: the groups and the group table it builds, the
// header lines, the optional parts' fallbacks, the missing section and the
// mended faults (a parent number beyond the table, an unclosed <OVData>).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/layers/groups/GroupData.h"
#include "app/layers/groups/GroupsInstall.h"
#include "app/layers/groups/LayerXML.h"
#include "app/layers/tree/InfoTree.h"
#include "app/locations/LocationData.h"
#include "app/objects/tree/TreeItem.h"
#include "tests/app/layers/groups/ProjectServices.h"
#include "tests/support/ParamName.h"
#include "tools/project/flypack/FlyPack.h"
#include "wximpl/xml/XMLNode.h"

namespace {

enum class Form { Text, Packed };

class TreeFixture : public testing::Test {
 protected:
  TreeFixture() {
    InstallGroups();
    services.tree = &tree;
  }

  // Loads the project text (in the form under test) into the tree.
  int Load(const std::string& text, int import = 0) {
    std::string bytes = text;
    if (form_ == Form::Packed) {
      EXPECT_TRUE(flypack::Pack(text, flypack::tOptions{}, bytes));
    }
    COVProfile profile;
    EXPECT_EQ(profile.SetFile(bytes.data(), bytes.size()), 1);
    profile.m_bImport = import;
    return tree.Load(profile, 0);
  }

  // Every group path of the tree, depth first.
  std::vector<std::string> Paths() const {
    std::vector<std::string> out;
    Walk(tree.m_TreeCtrl.GetRootItem(), "", out);
    return out;
  }
  void Walk(HTREEITEM node, const std::string& prefix, std::vector<std::string>& out) const {
    for (; node; node = tree.m_TreeCtrl.GetNextSiblingItem(node)) {
      const std::string path = prefix + static_cast<const char*>(tree.m_TreeCtrl.GetItemText(node));
      out.push_back(path);
      Walk(tree.m_TreeCtrl.GetChildItem(node), path + "\\", out);
    }
  }
  std::vector<std::string> TablePaths() const {
    std::vector<std::string> out;
    if (tree.m_GroupArrays.empty()) return out;
    for (std::size_t i = 0; i < tree.m_GroupArrays[0].size(); ++i)
      out.emplace_back(static_cast<const char*>(tree.GroupPath(0, static_cast<int>(i))));
    return out;
  }
  CGroupData* Group(const char* path) { return tree.GetGroupData(tree.FindItem(CString(path))); }

  orvtest::ProjectServices services;
  CInfoTree tree;
  Form form_ = Form::Text;
};

class SectionTest : public TreeFixture, public testing::WithParamInterface<Form> {
 protected:
  SectionTest() { form_ = GetParam(); }
};

const char* kExample =
    "[INFO_TREE]\n"
    "Container = 0 <{>Tree<}> 4\n"
    "NameIndex = (INDEX) 7\n"
    "RootSort = 2\n"
    "0 = -1 <{>A<}> 0\n"
    "1 = 0 <{>B<}> 0\n"
    "2 = -1 <{>C<}> 0\n";

TEST_P(SectionTest, ExampleBuildsGroupsTableNameIndexAndSortMode) {
  CGroupData::m_RootSortMode = 3;
  ASSERT_EQ(Load(kExample), 1);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"A", "A\\B", "C"}));
  EXPECT_EQ(TablePaths(), (std::vector<std::string>{"A", "A\\B", "C"}));
  EXPECT_EQ(tree.m_nNameIndex, 7);
  EXPECT_EQ(CGroupData::m_RootSortMode, 2);
  EXPECT_EQ(tree.m_bGroupArryValid, 1);
  EXPECT_EQ(tree.GetContainerIndex(), 0);
  EXPECT_STREQ(tree.GetControlName(), "Tree");
  HTREEITEM node = 0;
  EXPECT_STREQ(tree.GetGroup(1, 0, node), "A\\B");
  EXPECT_EQ(node, tree.FindItem(CString("A\\B")));
}

TEST_P(SectionTest, HeaderLinesCountOnlyInTheirOrder) {
  CGroupData::m_RootSortMode = 3;
  // RootSort before NameIndex, and NameIndex without Container, are not read.
  ASSERT_EQ(Load("[INFO_TREE]\nRootSort = 2\nContainer = 0 <{><}> 0\nNameIndex = (INDEX) 9\n0 = -1 <{>A<}> 0\n"), 1);
  EXPECT_EQ(tree.m_nNameIndex, 9);
  EXPECT_EQ(CGroupData::m_RootSortMode, 3);
  EXPECT_STREQ(tree.GetControlName(), "Untitled");
  tree.UnLoad();
  ASSERT_EQ(Load("[INFO_TREE]\nNameIndex = (INDEX) 9\n0 = -1 <{>A<}> 0\n"), 1);
  EXPECT_EQ(tree.m_nNameIndex, 1);
  EXPECT_EQ(Paths(), std::vector<std::string>{"A"});
}

TEST_P(SectionTest, ReadingStopsAtTheFirstMissingLineNumber) {
  ASSERT_EQ(Load("[INFO_TREE]\n3 = -1 <{>D<}> 0\n1 = 0 <{>B<}> 0\n0 = -1 <{>A<}> 0\n[OTHER]\n2 = -1 <{>X<}> 0\n"), 1);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"A", "A\\B"}));
  EXPECT_EQ(TablePaths().size(), 2u);
}

TEST_P(SectionTest, TwoTopLevelLinesOfOneName) {
  ASSERT_EQ(Load("[INFO_TREE]\n0 = -1 <{>A<}> 0\n1 = -1 <{>A<}> 0\n"), 1);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"A", "A"}));
  EXPECT_NE(tree.m_GroupArrays[0][0].m_hNode, tree.m_GroupArrays[0][1].m_hNode);
  tree.UnLoad();
  // A child between them: the second line finds the first group.
  ASSERT_EQ(Load("[INFO_TREE]\n0 = -1 <{>A<}> 0\n1 = 0 <{>B<}> 0\n2 = -1 <{>A<}> 0\n"), 1);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"A", "A\\B"}));
  EXPECT_EQ(tree.m_GroupArrays[0][0].m_hNode, tree.m_GroupArrays[0][2].m_hNode);
}

// A chain of groups 300 deep with a side branch every 50 levels: every line
// number gives back its group's full path and node, and that path and node
// give back the line number (as an object record names its group when read
// and again when written). The table holds each group's name once, not its
// whole path.
TEST_P(SectionTest, ADeepTreeKeepsEveryLinesPathAndNumber) {
  std::string text = "[INFO_TREE]\n";
  std::vector<std::string> expected;
  std::size_t names = 0;
  int chain = -1;  // the line of the chain's deepest group so far
  for (int level = 0; level < 300; ++level) {
    const std::string name = "Level" + std::to_string(level);
    const int line = static_cast<int>(expected.size());
    text += std::to_string(line) + " = " + std::to_string(chain) + " <{>" + name + "<}> 0\n";
    expected.push_back(chain < 0 ? name : expected[static_cast<std::size_t>(chain)] + "\\" + name);
    names += name.size();
    if (level % 50 == 49) {
      text += std::to_string(line + 1) + " = " + std::to_string(line) + " <{>Side<}> 0\n";
      expected.push_back(expected.back() + "\\Side");
      names += 4;
    }
    chain = line;
  }
  ASSERT_EQ(Load(text), 1);
  ASSERT_EQ(TablePaths(), expected);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    HTREEITEM node = 0;
    EXPECT_STREQ(tree.GetGroup(static_cast<int>(i), 0, node), expected[i].c_str());
    EXPECT_EQ(node, tree.FindItem(CString(expected[i].c_str())));
    int index = -1;
    EXPECT_EQ(tree.FindGroupIndex(index, CString(expected[i].c_str()), 0, node), 1);
    EXPECT_EQ(index, static_cast<int>(i));
  }
  // A path that only ends like an entry's, or runs on past one, names none.
  int index = 0;
  EXPECT_EQ(tree.FindGroupIndex(index, CString("Level1\\Level2"), 0, 0), 0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(tree.FindGroupIndex(index, CString((expected[3] + "\\X").c_str()), 0, 0), 0);
  EXPECT_EQ(index, -1);
  std::size_t stored = 0;
  for (const _CGroupHelper& entry : tree.m_GroupArrays[0]) stored += static_cast<std::size_t>(entry.m_strName.GetLength());
  EXPECT_EQ(stored, names);
}

// Every group path of a tree, depth first.
void WalkTree(const CInfoTree& tree, HTREEITEM node, const std::string& prefix, std::vector<std::string>& out) {
  for (; node; node = tree.m_TreeCtrl.GetNextSiblingItem(node)) {
    const std::string path = prefix + static_cast<const char*>(tree.m_TreeCtrl.GetItemText(node));
    out.push_back(path);
    WalkTree(tree, tree.m_TreeCtrl.GetChildItem(node), path + "\\", out);
  }
}

// The sibling places of a node from the top level down.
std::vector<int> PlaceOf(const CInfoTree& tree, HTREEITEM node) {
  std::vector<int> place;
  for (; node; node = tree.m_TreeCtrl.GetParentItem(node)) {
    int n = 0;
    for (HTREEITEM s = tree.m_TreeCtrl.GetPrevSiblingItem(node); s; s = tree.m_TreeCtrl.GetPrevSiblingItem(s)) ++n;
    place.insert(place.begin(), n);
  }
  return place;
}

// InsertGroup of a project's group line (no sorting, the file's twins),
// with the groups found by walking each parent's children one by one to the
// first of the name: the reference for the tree's own look-up. The groups
// still missing are made below the last one found.
HTREEITEM WalkInsertGroup(CInfoTree& tree, const CString& path) {
  const std::string whole(static_cast<const char*>(path), static_cast<std::size_t>(path.GetLength()));
  std::vector<std::string> names;
  for (std::size_t start = 0;;) {
    const std::size_t cut = whole.find('\\', start);
    names.push_back(whole.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
    if (cut == std::string::npos) break;
    start = cut + 1;
  }
  if (names[0].empty()) return 0;
  HTREEITEM reached = 0;
  std::size_t matched = 0;
  for (HTREEITEM item = tree.m_TreeCtrl.GetChildItem(0); item && matched < names.size();) {
    if (names[matched] != tree.m_TreeCtrl.GetRawItemText(item)) {
      item = tree.m_TreeCtrl.GetNextSiblingItem(item);
      continue;
    }
    reached = item;
    ++matched;
    item = tree.m_TreeCtrl.GetChildItem(item);
  }
  HTREEITEM found = 0;
  if (matched == names.size()) {
    if (tree.m_TreeCtrl.ItemHasChildren(reached)) return reached;
    // A leaf: its twin goes beside it.
    const HTREEITEM twin = tree.InsertGroupBelow(tree.m_TreeCtrl.GetParentItem(reached), CString(names.back().c_str()),
                                                 0, 0, 1, 0, 0xFFFFFF, found);
    EXPECT_EQ(found, reached);
    return twin;
  }
  std::string rest;
  for (std::size_t i = matched; i < names.size(); ++i) rest += (i == matched ? "" : "\\") + names[i];
  const std::size_t before = tree.m_TreeCtrl.GetCount();
  const HTREEITEM made = tree.InsertGroupBelow(reached, CString(rest.c_str()), 0, 0, 1, 0, 0xFFFFFF, found);
  // Every missing group was made, none found.
  EXPECT_EQ(tree.m_TreeCtrl.GetCount(), before + names.size() - matched);
  return made;
}

// Each group line continues the walk from the node its parent line's path
// reached, instead of walking its whole path from the top level: the groups
// made and found are those of the walk from the top level, line by line,
// with twins of leaf groups, names holding backslashes, empty names, an
// import base and lines under lines that made no group.
TEST_P(SectionTest, LinesUnderEarlierLinesBuildTheGroupsOfTheirWholePaths) {
  struct tLine {
    int parent;
    const char* name;
  };
  struct tCase {
    const char* what;
    const char* base;  // the import base group's name, or null
    std::vector<tLine> lines;
  };
  // Very many siblings under one group, of a few names (prefixes of one
  // another, differing in case), with twins of leaves among them and lines
  // under siblings and twins.
  std::vector<std::string> siblingNames;
  for (int i = 0; i < 5; ++i) siblingNames.push_back("S" + std::to_string(i));
  siblingNames.insert(siblingNames.end(), {"S", "s1", "S1x", ""});
  std::vector<tLine> siblings{{-1, "P"}};
  for (int i = 1; i < 160; ++i) {
    const int kind = i % 11;
    if (kind == 3) {
      siblings.push_back({-1, "P"});  // a twin of the top group: a leaf only at first
    } else if (kind == 7) {
      siblings.push_back({i - 1 - (i % 5), siblingNames[static_cast<std::size_t>(i % 4)].c_str()});
    } else {
      siblings.push_back({i % 13 == 0 ? i - 3 : 0, siblingNames[static_cast<std::size_t>((i * 7) % 9)].c_str()});
    }
  }
  const tCase cases[] = {
      {"many siblings of a few names", nullptr, siblings},
      {"twins of a leaf and lines under them",
       nullptr,
       {{-1, "A"}, {-1, "A"}, {1, "B"}, {1, "C"}, {2, "D"}, {0, "B"}, {5, "E"}, {-1, "A"}, {7, "F"}}},
      {"names with backslashes",
       nullptr,
       {{-1, "X\\Y"}, {0, "Z"}, {1, "\\lead"}, {2, "trail\\"}, {3, "W"}, {-1, "X"}, {5, "Y\\Z"}}},
      {"empty names",
       nullptr,
       {{-1, "A"}, {0, ""}, {1, "B"}, {-1, ""}, {3, "C"}, {4, "D"}, {-1, "\\E"}, {6, "F"}}},
      {"an import base", "Layer", {{-1, "A"}, {0, "B"}, {-1, "A"}, {2, "C"}, {-1, ""}, {4, "D"}}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tree.UnLoad();
    CInfoTree reference;
    CString base;
    if (c.base) {
      tree.SetBaseGroupForImport(tree.AddGroup(c.base, 0, 0, 0));
      reference.SetBaseGroupForImport(reference.AddGroup(c.base, 0, 0, 0));
      base = c.base;
    }
    std::string text = "[INFO_TREE]\n";
    std::vector<CString> paths;
    std::vector<HTREEITEM> expected;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const tLine& line = c.lines[i];
      text += std::to_string(i) + " = " + std::to_string(line.parent) + " <{>" + line.name + "<}> 0\n";
      // The walk of each line's whole path from the top level.
      CString path = line.parent >= 0 ? paths[static_cast<std::size_t>(line.parent)] + "\\" + line.name
                     : base.IsEmpty() ? CString(line.name)
                                      : base + "\\" + line.name;
      expected.push_back(WalkInsertGroup(reference, path));
      paths.push_back(path);
    }
    ASSERT_EQ(Load(text, c.base ? 1 : 0), 1);
    tree.SetBaseGroupForImport(0);
    std::vector<std::string> want;
    WalkTree(reference, reference.m_TreeCtrl.GetRootItem(), "", want);
    EXPECT_EQ(Paths(), want);
    ASSERT_EQ(tree.m_GroupArrays[0].size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      SCOPED_TRACE(i);
      const HTREEITEM node = tree.m_GroupArrays[0][i].m_hNode;
      EXPECT_EQ(node == 0, expected[i] == 0);
      EXPECT_EQ(PlaceOf(tree, node), PlaceOf(reference, expected[i]));
      EXPECT_STREQ(tree.GroupPath(0, static_cast<int>(i)), paths[i]);
    }
  }
}

// A chain of nested groups costs each line its own name: the walks visit a
// bounded number of items per line, and the section's lines are each read
// a bounded number of times, however deep the chain, also after a section
// before it was read key by key, as a project's header sections are. Each
// group's parent is the line before's, and the deepest group's path names
// them all from the top.
TEST_P(SectionTest, NestedGroupsCostEachLineItsOwnName) {
  constexpr int kDepth = 2000;
  std::string text = "[HEAD]\nX=1\nY=2\n[INFO_TREE]\nContainer = 0 <{><}> 0\n";
  std::string deepest;
  for (int i = 0; i < kDepth; ++i) {
    const std::string name = "G" + std::to_string(i % 7);
    text += std::to_string(i) + " = " + std::to_string(i - 1) + " <{>" + name + "<}> 0\n";
    deepest += (i ? "\\" : "") + name;
  }
  std::string bytes = text;
  if (form_ == Form::Packed) {
    ASSERT_TRUE(flypack::Pack(text, flypack::tOptions{}, bytes));
  }
  COVProfile profile;
  ASSERT_EQ(profile.SetFile(bytes.data(), bytes.size()), 1);
  ASSERT_EQ(profile.SetSection("HEAD"), 1);
  int x = 0, y = 0;
  ASSERT_EQ(profile.GetInteger("X", &x), 1);
  ASSERT_EQ(profile.GetInteger("Y", &y), 1);
  ASSERT_EQ(y, 2);
  const uint64_t headLines = profile.LinesRead();
  tree.m_nGroupWalkSteps = 0;
  ASSERT_EQ(tree.Load(profile, 0), 1);
  EXPECT_LE(tree.m_nGroupWalkSteps, std::size_t(2 * kDepth));
  EXPECT_LE(profile.LinesRead() - headLines, uint64_t(6 * kDepth));
  const HTREEITEM last = tree.m_GroupArrays[0].back().m_hNode;
  EXPECT_EQ(std::string(tree.GetTheGroupOfAnItem(last)), deepest);
  EXPECT_EQ(std::string(tree.GroupPath(0, kDepth - 1)), deepest);
  ASSERT_EQ(tree.m_GroupArrays[0].size(), std::size_t(kDepth));
  HTREEITEM node = tree.m_TreeCtrl.GetRootItem();
  for (int i = 0; i < kDepth; ++i) {
    ASSERT_NE(node, 0u) << i;
    ASSERT_EQ(tree.m_GroupArrays[0][static_cast<std::size_t>(i)].m_hNode, node) << i;
    ASSERT_EQ(tree.m_TreeCtrl.GetNextSiblingItem(node), 0u) << i;
    node = tree.m_TreeCtrl.GetChildItem(node);
  }
  EXPECT_EQ(node, 0u);
}

// A flat section, very many groups under one parent and at the top level
// (distinct names and repeated ones): finding a line's group among its
// siblings costs a bounded number of visited items, however many siblings
// there are.
TEST_P(SectionTest, ManySiblingsCostEachLineItsOwnName) {
  constexpr int kSiblings = 6000;
  std::string text = "[INFO_TREE]\nContainer = 0 <{><}> 0\n0 = -1 <{>Parent<}> 0\n";
  int line = 1;
  for (int i = 0; i < kSiblings; ++i, ++line)
    text += std::to_string(line) + " = 0 <{>G" + std::to_string(i) + "<}> 0\n";
  for (int i = 0; i < kSiblings; ++i, ++line) text += std::to_string(line) + " = -1 <{>T" + std::to_string(i % 50) + "<}> 0\n";
  // A late line that names the first sibling again.
  text += std::to_string(line) + " = 0 <{>G0<}> 0\n";
  std::string bytes = text;
  if (form_ == Form::Packed) {
    ASSERT_TRUE(flypack::Pack(text, flypack::tOptions{}, bytes));
  }
  COVProfile profile;
  ASSERT_EQ(profile.SetFile(bytes.data(), bytes.size()), 1);
  tree.m_nGroupWalkSteps = 0;
  ASSERT_EQ(tree.Load(profile, 0), 1);
  EXPECT_LE(tree.m_nGroupWalkSteps, std::size_t(3 * (2 * kSiblings + 2)));
  const std::vector<_CGroupHelper>& table = tree.m_GroupArrays[0];
  ASSERT_EQ(table.size(), std::size_t(2 * kSiblings + 2));
  // The siblings in their lines' order, the late line's group beside the
  // first (a leaf gets a twin); the top-level names are twins too.
  const HTREEITEM parent = table[0].m_hNode;
  HTREEITEM node = tree.m_TreeCtrl.GetChildItem(parent);
  for (int i = 0; i < kSiblings; ++i, node = tree.m_TreeCtrl.GetNextSiblingItem(node)) {
    ASSERT_EQ(table[static_cast<std::size_t>(i) + 1].m_hNode, node) << i;
    ASSERT_EQ(tree.m_TreeCtrl.GetParentItem(node), parent) << i;
  }
  EXPECT_EQ(node, table.back().m_hNode);
  EXPECT_STREQ(tree.m_TreeCtrl.GetRawItemText(node), "G0");
  EXPECT_EQ(tree.FindItem(CString("Parent\\G0")), table[1].m_hNode);
  EXPECT_EQ(tree.FindItem(CString("T7")), table[static_cast<std::size_t>(kSiblings) + 8].m_hNode);
  EXPECT_EQ(tree.m_TreeCtrl.GetCount(), std::size_t(2 * kSiblings + 2));
}

TEST_P(SectionTest, ImportPlacesTopLevelGroupsUnderTheBaseGroup) {
  tree.m_nNameIndex = 12;
  const HTREEITEM base = tree.AddGroup("Layer1", 0, 0, 0);
  tree.SetBaseGroupForImport(base);
  ASSERT_EQ(Load("[INFO_TREE]\nContainer = 0 <{><}> 0\nNameIndex = (INDEX) 7\n0 = -1 <{>A<}> 0\n"
                 "1 = 0 <{>B<}> 0\n2 = 99 <{>C<}> 0\n",
                 1),
            1);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"Layer1", "Layer1\\A", "Layer1\\A\\B", "Layer1\\C"}));
  EXPECT_EQ(tree.m_nNameIndex, 12);  // an import keeps the larger index
}

// A parent number that names no earlier line (at or beyond the table, or
// below -1) puts the group at the top level.
TEST_P(SectionTest, ParentBeyondTheTableGoesToTheTopLevel) {
  ASSERT_EQ(Load("[INFO_TREE]\n0 = -1 <{>A<}> 0\n1 = 99 <{>B<}> 0\n2 = 2 <{>C<}> 0\n3 = -7 <{>D<}> 0\n"), 1);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(TablePaths(), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_P(SectionTest, ViewpointFromGrp2AndGrp3) {
  ASSERT_EQ(Load("[INFO_TREE]\n0 = -1 <{>A<}> 0 (Grp2) 10 20 100 500 45 -30 3 (Grp3) 3 250\n"
                 "1 = -1 <{>B<}> 0 (Grp2) 10 20 100 0 45 -30 3\n"
                 "2 = -1 <{>C<}> 0 (Grp2) 10 20 100 500 45 -30 3 (Grp3) 0 75\n"),
            1);
  const CSpot& spot = Group("A")->GetOwnLocation().m_Spot;
  EXPECT_EQ(spot.m_dX, 10);
  EXPECT_EQ(spot.m_dY, 20);
  EXPECT_EQ(spot.m_dDistance, 500);
  EXPECT_EQ(spot.m_dYaw, 45);
  EXPECT_EQ(spot.m_dPitch, -30);
  EXPECT_EQ(spot.m_nHeightType, 3);
  EXPECT_EQ(spot.m_dAbsoluteHeight, 250);
  EXPECT_EQ(spot.m_dHeightAboveGround, 0);
  EXPECT_EQ(Group("A")->GetLockedGroupIconIndex(), 3 + 11);
  // Distance 0 without action or client data: no viewpoint and no icon.
  EXPECT_EQ(Group("B")->GetOwnLocation().m_Spot.m_dDistance, 0);
  EXPECT_EQ(Group("B")->GetOwnLocation().m_Spot.m_dX, 0);
  EXPECT_EQ(Group("B")->GetLockedGroupIconIndex(), 11);
  EXPECT_EQ(Group("C")->GetOwnLocation().m_Spot.m_dHeightAboveGround, 75);
  EXPECT_EQ(Group("C")->GetOwnLocation().m_Spot.m_dAbsoluteHeight, 0);
}

struct PartsCase {
  const char* what;
  const char* parts;  // after "0 = -1 <{>A<}> 0"
  int locked;
  unsigned long colour;
  int action;
  double distance;
  int icon;  // as GetLockedGroupIconIndex gives it
  int sortMode;
  double minimum, maximum;
  const char* clientData;
};

class SectionParts : public TreeFixture, public testing::WithParamInterface<PartsCase> {};

TEST_P(SectionParts, TakeTheirFallbacks) {
  const PartsCase& c = GetParam();
  ASSERT_EQ(Load(std::string("[INFO_TREE]\n0 = -1 <{>A<}> 0 ") + c.parts + "\n"), 1);
  const HTREEITEM node = tree.FindItem(CString("A"));
  ASSERT_NE(node, 0u);
  const CTreeItem* item = tree.m_TreeCtrl.GetItemData(node);
  CGroupData* group = tree.GetGroupData(node);
  EXPECT_EQ(item->m_bLocked, c.locked);
  EXPECT_EQ(item->m_nColor, c.colour);
  EXPECT_EQ(group->GetOwnLocation().m_nAction, c.action);
  EXPECT_EQ(group->GetOwnLocation().m_Spot.m_dDistance, c.distance);
  EXPECT_EQ(group->GetLockedGroupIconIndex(), c.icon);
  EXPECT_EQ(group->GetSortMode(), c.sortMode);
  EXPECT_EQ(group->GetMinVisibility(), c.minimum);
  EXPECT_EQ(group->GetMaxVisibility(), c.maximum);
  EXPECT_STREQ(group->GetAllClientData(), c.clientData);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SectionParts,
    testing::Values(
        PartsCase{"all parts", "(Grp) 1 255 (ACTION) 14 2 (Grp2) 1 2 3 40 5 6 7 (Grp4) 1 (Vis) 10 900 (XML) <{>x<}>", 1,
                  255, 14, 40, 18, 1, 10, 900, "x"},
        PartsCase{"parts in any order", "(Vis) 10 900 (XML) <{>x<}> (Grp4) 1 (Grp) 1 255", 1, 255, 0, 0, 11, 1, 10,
                  900, "x"},
        PartsCase{"none", "", 0, 0xFFFFFF, 0, 0, 11, 3, 0, 0, ""},
        PartsCase{"malformed colour keeps the lock", "(Grp) 1 red", 1, 0xFFFFFF, 0, 0, 11, 3, 0, 0, ""},
        PartsCase{"malformed lock", "(Grp) x 255", 0, 0xFFFFFF, 0, 0, 11, 3, 0, 0, ""},
        PartsCase{"malformed action parameter", "(ACTION) 14 x (Grp2) 1 2 3 40 5 6 7", 0, 0xFFFFFF, 0, 40, 18, 3, 0, 0,
                  ""},
        PartsCase{"action without viewpoint sets the icon", "(ACTION) 1 -1 (Grp2) 1 2 3 0 5 6 7", 0, 0xFFFFFF, 1, 0, 18,
                  3, 0, 0, ""},
        PartsCase{"malformed viewpoint resets it and ends the parts", "(Grp2) 1 2 x 40 5 6 7 (Grp4) 1 (Vis) 10 900", 0,
                  0xFFFFFF, 0, 0, 11, 3, 0, 0, ""},
        PartsCase{"malformed sort mode keeps nothing after it", "(Grp2) 1 2 3 40 5 6 7 (Grp4) x (Vis) 10 900", 0,
                  0xFFFFFF, 0, 0, 11, 3, 0, 0, ""},
        PartsCase{"malformed range keeps what was read", "(Grp4) 1 (Vis) 10 x", 0, 0xFFFFFF, 0, 0, 11, 1, 10, 0, ""},
        PartsCase{"a range that is not finite is malformed", "(Grp2) 1 2 3 40 5 6 7 (Vis) 10 inf", 0, 0xFFFFFF, 0, 0,
                  11, 3, 10, 0, ""},
        PartsCase{"a viewpoint that is not finite is malformed", "(Grp2) 1 2 nan 40 5 6 7", 0, 0xFFFFFF, 0, 0, 11, 3,
                  0, 0, ""},
        PartsCase{"malformed client data", "(XML) x", 0, 0xFFFFFF, 0, 0, 11, 3, 0, 0, ""},
        PartsCase{"client data alone sets the icon", "(Grp2) 0 0 0 0 0 0 5 (XML) <{>x<}>", 0, 0xFFFFFF, 0, 0, 16, 3, 0,
                  0, "x"}),
    [](const testing::TestParamInfo<PartsCase>& info) { return orvtest::ParamName(info.param.what); });

TEST_P(SectionTest, MalformedNameIndexStopsWithoutGroups) {
  tree.m_bGroupArryValid = 1;
  EXPECT_EQ(Load("[INFO_TREE]\nContainer = 0 <{><}> 0\nNameIndex = (INDEX) x\n0 = -1 <{>A<}> 0\n"), 0);
  EXPECT_TRUE(Paths().empty());
  EXPECT_EQ(tree.m_bGroupArryValid, 1);  // left as it was
}

TEST_P(SectionTest, MalformedLeadingItemsThrowToTheLoader) {
  for (const char* text : {"[INFO_TREE]\n0 = -1 A 0\n", "[INFO_TREE]\n0 = x <{>A<}> 0\n",
                           "[INFO_TREE]\nContainer = 0 <{><}> 0\nNameIndex = (INDEX) 1\nRootSort = x\n"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Load(text), CProfileError);
  }
}

TEST_P(SectionTest, MissingSectionDependsOnTheProject) {
  struct Case {
    const char* version;
    int import;
    int result;
    int valid;
  };
  for (const Case& c : {Case{"2.06.002", 0, 1, 1}, Case{"2.05.010", 0, 1, 1}, Case{"2.06.002", 1, 0, 0},
                        Case{"2.06.003", 0, 0, 0}, Case{"5.00.000", 0, 0, 0}}) {
    SCOPED_TRACE(c.version);
    services.version = c.version;
    tree.SetControlData(5, CString("X"), 9);
    tree.m_bGroupArryValid = 1 - c.valid;
    EXPECT_EQ(Load("[OTHER]\nx = 1\n", c.import), c.result);
    EXPECT_EQ(tree.m_bGroupArryValid, c.valid);
    EXPECT_EQ(tree.GetContainerIndex(), c.result ? 0 : 5);
  }
}

TEST_P(SectionTest, LayerDescriptionMakesAFeatureLayerAndUnclosedOVDataStays) {
  services.version = "4.06.000";
  char clsid[40];
  HeaderGuidToString(*CLayerXML::FindClsid("shape"), clsid);
  const std::string layer = std::string("<PlugData><CLSID>") + clsid + "</CLSID><LayerFlags>4</LayerFlags></PlugData>";
  ASSERT_EQ(Load("[INFO_TREE]\n0 = -1 <{>L<}> 0 (XML) <{>" + layer + "<}>\n" +
                 "1 = -1 <{>M<}> 0 (XML) <{>a<OVData>b</OVData>c<OVData>open<}>\n"),
            1);
  EXPECT_EQ(Group("L")->IsLayer(), 1);
  EXPECT_EQ(Group("L")->GetLayerFlags(), 4);
  EXPECT_STREQ(Group("L")->GetLayerBaseInfoStr(), layer.c_str());
  EXPECT_STREQ(Group("M")->GetAllClientData(), "ac<OVData>open");
}

TEST_P(SectionTest, EveryTenthLineSendsOneProgressText) {
  std::string text = "[INFO_TREE]\n";
  for (int i = 0; i < 21; ++i) text += std::to_string(i) + " = -1 <{>G" + std::to_string(i) + "<}> 0\n";
  services.loading = true;
  ASSERT_EQ(Load(text), 1);
  ASSERT_EQ(services.messageTexts.size(), 3u);
  EXPECT_EQ(services.messageTexts[1], "\r\nBuilding Tree - 10\r\nPress ESC to abort the loading process");
}

INSTANTIATE_TEST_SUITE_P(Forms, SectionTest, testing::Values(Form::Text, Form::Packed),
                         [](const testing::TestParamInfo<Form>& info) {
                           return info.param == Form::Text ? std::string("Text") : std::string("Packed");
                         });

}  // namespace

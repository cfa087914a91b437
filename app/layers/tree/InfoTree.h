// CInfoTree: the project's object tree, the application's control 1. Every
// object, saved location and route takes its place in a tree of named groups
// (by the group path and item index of its tree data); groups carry their
// group data. Nothing is drawn: the tree lives in an in-memory tree control
// whose handles a page may pass back, and every handle from outside is
// looked up before use.
//
// The tree installs the object tree's seam (IObjectTreeServices) while it
// lives, so that the scene objects below reach it; what the seam carries
// beyond the tree goes on to the services installed before it.
//
// Paths: group names from the top level down joined by single backslashes;
// the top level has the empty path. Names compare exactly.
// Threads: the browser's thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Whoever sees the tree sees its accessor, OvGetSafeControl<CInfoTree*>.
#include "app/layers/tree/InfoTreeAccessor.h"
#include "app/layers/tree/MyTreeCtrl.h"
#include "app/objects/control/ControlData.h"
#include "wximpl/string/String.h"

class CGroupData;
class COVProfile;
class CTreeData;
class CTreeItem;
class IObjectTreeServices;

// One entry of a group table: the entry of the group's parent (-1: none),
// the text the group's path adds after its parent's path and a backslash (the
// whole path when it has no parent entry), and its node. Full paths are
// rebuilt through the parents, so a table grows with its number of groups,
// not with the square of the tree's depth.
struct _CGroupHelper {
  int m_nParent = -1;
  CString m_strName;
  HTREEITEM m_hNode = 0;
};

class CInfoTree : public CControlData {
 public:
  // The tree's reports to the page: a node deleted, a group added.
  static constexpr int kActionDeleted = 15;
  static constexpr int kActionGroupAdded = 23;
  static constexpr const char* kDefaultGroup = "Default Group";

  // Reads the project's tree section; the group data and the section
  // reader lie above this folder and are installed (InstallGroups).
  using SectionReader = int (*)(CInfoTree& tree, COVProfile& profile, int table);
  static void SetSectionReader(SectionReader reader);
  // The group questions the objects ask through the tree seam (whether a
  // group is locked, whether it lies in a streamed layer), answered by the
  // group data; installed with it. Without them a group counts as locked
  // (it takes no new objects) and outside streamed layers.
  using GroupQuestion = bool (*)(CInfoTree& tree, HTREEITEM group);
  static void SetGroupQuestions(GroupQuestion isLocked, GroupQuestion isInStreamedLayer);
  bool IsGroupLocked(HTREEITEM group);
  // The layer flags of a group's data (installed with the groups); -1
  // without group data or before the groups are installed.
  using GroupNumber = int (*)(CInfoTree& tree, HTREEITEM group);
  static void SetLayerFlagsQuestion(GroupNumber layerFlags);
  int GetLayerFlags(HTREEITEM group);
  bool IsGroupInStreamedLayer(HTREEITEM group);

  // An empty tree; installs the seam.
  CInfoTree();
  // Frees every node and item (objects stay, without nodes) and puts the
  // seam back as it was.
  ~CInfoTree() override;

  // --- The control's record ---
  // Empties the tree (objects at the top level are destroyed, groups
  // deleted with their items), the group tables and the name index.
  void UnLoad() override;
  // Reads the tree section through the installed reader: 1 when it was
  // read (or counts as empty), else 0; 1 while no reader is installed.
  int Load(COVProfile& profile, int table) override;
  using CControlData::Load;
  int GetDefaultContainer() override { return -1; }
  CString GetDefaultControlName() override { return CString(); }
  // Writes nothing. 1.
  int Save(COVProfile& /*profile*/, const char* /*section*/) { return 1; }
  using CControlData::Save;

  // --- Queries (a handle that names no node counts as none) ---
  int IsTreeItem(HTREEITEM item) const { return m_TreeCtrl.IsTreeItem(item); }
  // The object of an object item; null for a group, 0 and anything else.
  CTreeData* GetTreeData(HTREEITEM item) const;
  // The group data of a group item (made on the first request); null for
  // 0, an object item and anything else.
  CGroupData* GetGroupData(HTREEITEM item);
  // Non-zero for 0 (the top level), a group node and anything not a node.
  int IsGroupItem(HTREEITEM item) const;
  // The item index of an object item; -1 otherwise.
  int GetItemIndex(HTREEITEM item) const;
  void SetTreeData(HTREEITEM item, CTreeData* data);
  // The path of an item's group: a group's own path, an object's parent's;
  // empty for the top level and anything not a node.
  CString GetTheGroupOfAnItem(HTREEITEM item) const;
  // The group node holding the object's node; 0 at the top level or when
  // the object has no node in this tree.
  HTREEITEM GetTheGroupOfTreeData(CTreeData* data) const;
  // The node at a path (leading and trailing backslashes ignored); 0.
  HTREEITEM FindItem(const CString& path) const;
  // The path component at position, which moves past it (-1 after the last
  // one); at -1 the empty text, and the position becomes 0.
  static CString GetNextGroup(const CString& path, int& position);
  // Non-zero when parent is item or one of its ancestors.
  int IsParent(HTREEITEM parent, HTREEITEM item) const;
  // Non-zero when a sibling of item (and item itself, with include) has
  // the name.
  int IsNameExistBetweenBrothers(HTREEITEM item, const char* name, int include) const;
  // "name ##n" with the next name index (2 first after construction or
  // UnLoad).
  CString MakeIndexedName(const char* name);
  // The node's text in the tree's buffer (valid until the next call); null
  // for anything not a node.
  const char* StaticGetItemText(HTREEITEM item);
  // The current item's group: itself when a group, else its nearest group
  // ancestor; 0 at the top level or without a current item.
  HTREEITEM GetSelectedGroupID() const;
  // The object of the current item; null for none or a group.
  CTreeData* GetSelectedTreeData() const { return GetTreeData(m_hCurrent); }
  // The path of the current item's group; node (when given) receives the
  // current item when a group, else its parent (0 without current item).
  virtual CString GetSelectedGroup(HTREEITEM* node = nullptr) const;
  // A group table entry's path and node (0 when the node has gone); entry
  // -1, and an entry or table the tables do not have, give the import
  // base path and no node.
  CString GetGroup(int entry, int table, HTREEITEM& node) const;
  // A group table entry's full path; empty for an entry the table lacks.
  CString GroupPath(int table, int entry) const;
  // The entry of a path and node in a group table; see the .cpp.
  int FindGroupIndex(int& index, const CString& path, int table, HTREEITEM node) const;

  // --- Changes ---
  // Places an object (flags unused) under parent (TVI_ROOT: the top level;
  // 0: the group its path names, or the current group); records the node
  // in the object and as the last added node. 0 for a null object.
  virtual HTREEITEM Add(CTreeData* data, int a, int b, HTREEITEM parent);
  // The object's node in group (when a group node or TVI_ROOT) or in the
  // group its path names (made when missing), at its ordered place.
  HTREEITEM InsertItemToGroup(CTreeData* data, HTREEITEM group);
  // A group under parent (0: the top level) after its last group; with
  // reuse an existing group of that name before the first object. 0 when
  // parent names no node.
  HTREEITEM AddGroup(const char* name, HTREEITEM parent, int reuse, int lock);
  // Finds or makes the groups of a path; the last one's node (0 for an
  // empty first component).
  HTREEITEM InsertGroup(const CString& path, int sort, int state, int fileFlag, int locked, unsigned long colour);
  // InsertGroup of a path that continues the path of from, a node of the
  // tree that the walk from the top level reaches by that path's names
  // (the first node of each name): rest holds what follows that path and a
  // backslash. The walk starts at from instead of the top level, so a reader
  // that keeps each group's node adds a nested group at the cost of its own
  // names, not of its whole path. found receives the node the walk reaches
  // by the whole path (the group found or made, not a twin made beside
  // it). from 0: the walk starts at the top level, as InsertGroup's does;
  // any other value that is not a node: 0.
  HTREEITEM InsertGroupBelow(HTREEITEM from, const CString& rest, int sort, int state, int fileFlag, int locked,
                             unsigned long colour, HTREEITEM& found);
  // The group under which a layer file is being imported (0: none).
  void SetBaseGroupForImport(HTREEITEM node);
  HTREEITEM GetBaseGroupForImport() const { return m_hImportBase; }
  const CString& GetBaseGroupPathForImport() const { return m_strImportBase; }
  // Takes a group table into use (emptied) and answers its index.
  int UseGroupTable(int table);
  void AddToGroupTable(int table, const CString& path, HTREEITEM node);
  // An entry under an earlier entry parent (any other parent: none), name
  // being what its path adds after the parent's path and a backslash.
  void AddToGroupTable(int table, int parent, const CString& name, HTREEITEM node);
  // While a load runs after the page deleted a group: an object whose record
  // names its group by a path at or below path goes into holder, not into
  // the group that path now leads to (a namesake the page kept).
  void SendPathAside(const CString& path, HTREEITEM holder);
  void ForgetPathsSentAside() { m_PathsSentAside.clear(); }
  void SetGroupArryValid() { m_bGroupArryValid = 1; }
  virtual void SetGroupArryNotValid();
  virtual void SetExpandForSelected() {}
  virtual void RefreshItem(CTreeData* /*data*/) {}
  virtual int Expand(HTREEITEM /*item*/, unsigned /*code*/) { return 1; }

  // --- Deleting ---
  // Deletes node's items and the node with everything below it; with
  // runDelete each object gets its delete command (34004); with siblings
  // the following siblings too, and the nodes themselves stay for the
  // caller. Children are reported deleted before their parents.
  void DeleteBranch(HTREEITEM node, int runDelete, int siblings);
  // Clears the current item and deletes the branch; its objects stay,
  // without nodes.
  void DeleteItem(HTREEITEM node);
  // Takes the object's own node out; 0 when it has none in this tree, else
  // the control's selected item (the new current item).
  HTREEITEM Remove(CTreeData* data);
  // Keeps the parent's last inserted object valid before node goes.
  void UpdatLastItemInGroupAfterDelete(HTREEITEM node);

  CMyTreeCtrl m_TreeCtrl;
  int m_bGroupArryValid = 0;
  HTREEITEM m_hLastAdded = 0;
  // The user's current choice where new objects go (not the selection).
  HTREEITEM m_hCurrent = 0;
  int m_nGroupArrysInUse = 0;
  std::vector<std::vector<_CGroupHelper>> m_GroupArrays;
  int m_nNameIndex = 1;
  CString m_strImportBase;
  HTREEITEM m_hImportBase = 0;
  // How many look-ups of a child by name the group walks of InsertGroup and
  // InsertGroupBelow have made (a measure of their work: each is one step,
  // however many children the parent has).
  std::size_t m_nGroupWalkSteps = 0;
  // The paths of SendPathAside, without outer backslashes, and their holders.
  std::vector<std::pair<std::string, HTREEITEM>> m_PathsSentAside;

 private:
  // Reports one node deleted and lets go of its item (and the object's
  // delete command with runDelete).
  void DeleteNodeItems(HTREEITEM node, int runDelete);
  // The place after which an object of index goes under parent.
  HTREEITEM OrderedPlace(HTREEITEM parent, int index);
  // The walk of InsertGroup from the node from (0: the top level).
  HTREEITEM InsertGroupAt(HTREEITEM from, const CString& path, int sort, int state, int fileFlag, int locked,
                          unsigned long colour, HTREEITEM& found);
  HTREEITEM CreateGroupComponent(const CString& name, HTREEITEM parent, int sort, int state, int fileFlag,
                                 int locked, unsigned long colour);
  HTREEITEM GetLastInserted(HTREEITEM parent) const;
  void SetLastInserted(HTREEITEM parent, HTREEITEM item);

  static SectionReader s_pSectionReader;
  static GroupQuestion s_pIsGroupLocked;
  static GroupQuestion s_pIsGroupInStreamedLayer;
  static GroupNumber s_pLayerFlags;
  std::vector<char> m_TextBuffer;
  std::unique_ptr<IObjectTreeServices> m_pServices;
};

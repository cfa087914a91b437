/*
 * Converts the untyped node pointers of the callers to tree control handles and back, and passes
 * each request on to the object tree or its control. Functions without a tree argument look the
 * tree up on every call, so they keep no pointer to it and answer null, empty text or nothing done
 * while there is none. Those with a tree argument serve the reading of the tree section and work
 * on the tree they are given. There, BeginSection comes first, entries are added and looked up by
 * table and index, and SetTableValid ends the run.
 */
#include "app/layers/groups/GroupTree.h"

#include <cstddef>
#include <vector>

#include "app/layers/tree/InfoTree.h"
#include "app/layers/tree/InfoTreeAccessor.h"
#include "app/layers/tree/MyTreeCtrl.h"

namespace grouptree {
namespace {
HTREEITEM Handle(void* node) { return TreeHandleFromPointer(node); }
void* Pointer(HTREEITEM item) { return TreeHandleToPointer(item); }
// The negative test must precede the cast, since -1 would turn into a huge unsigned index. The
// result points into the tree's own array, so use it at once and do not keep it.
std::vector<_CGroupHelper>* Table(CInfoTree& tree, int table) {
  if (table < 0 || static_cast<std::size_t>(table) >= tree.m_GroupArrays.size()) return nullptr;
  return &tree.m_GroupArrays[static_cast<std::size_t>(table)];
}
}  // namespace

CInfoTree* Tree() { return OvGetSafeControl<CInfoTree*>(1); }

void* FirstChild(void* node) {
  CInfoTree* tree = Tree();
  return tree ? Pointer(tree->m_TreeCtrl.GetChildItem(Handle(node))) : nullptr;
}

void* NextSibling(void* node) {
  CInfoTree* tree = Tree();
  return tree ? Pointer(tree->m_TreeCtrl.GetNextSiblingItem(Handle(node))) : nullptr;
}

void* Parent(void* node) {
  CInfoTree* tree = Tree();
  return tree ? Pointer(tree->m_TreeCtrl.GetParentItem(Handle(node))) : nullptr;
}

CGroupData* GroupOf(void* node) {
  CInfoTree* tree = Tree();
  return tree ? GroupOf(*tree, node) : nullptr;
}

CGroupData* GroupOf(CInfoTree& tree, void* node) { return tree.GetGroupData(Handle(node)); }

CTreeData* DataOf(void* node) {
  CInfoTree* tree = Tree();
  return tree ? tree->GetTreeData(Handle(node)) : nullptr;
}

CString TextOf(void* node) {
  CInfoTree* tree = Tree();
  return tree ? tree->m_TreeCtrl.GetItemText(Handle(node)) : CString();
}

void DeleteBranch(void* node) {
  if (CInfoTree* tree = Tree()) tree->DeleteBranch(Handle(node), 1, 0);
}

void DeleteItem(void* node) {
  if (CInfoTree* tree = Tree()) tree->DeleteItem(Handle(node));
}

void BeginSection(CInfoTree& tree, int table) {
  tree.m_hCurrent = 0;
  tree.UseGroupTable(table);
}

void LoadContainer(CInfoTree& tree, COVProfile& profile) { tree.LoadContainer(profile, 0); }

void SetDefaultContainer(CInfoTree& tree) { tree.SetControlData(0, tree.GetDefaultControlName(), 0); }

int GetNameIndex(CInfoTree& tree) { return tree.m_nNameIndex; }

void SetNameIndex(CInfoTree& tree, int index) { tree.m_nNameIndex = index; }

// The two directions differ: validity is granted through the tree's method but withdrawn by
// writing the flag directly.
void SetTableValid(CInfoTree& tree, bool valid) {
  if (valid)
    tree.SetGroupArryValid();
  else
    tree.m_bGroupArryValid = 0;
}

CString ImportBasePath(CInfoTree& tree) { return tree.GetBaseGroupPathForImport(); }

// On false, path keeps whatever the caller had in it.
bool TablePath(CInfoTree& tree, int table, int i, CString& path) {
  std::vector<_CGroupHelper>* entries = Table(tree, table);
  if (!entries || i < 0 || static_cast<std::size_t>(i) >= entries->size()) return false;
  path = tree.GroupPath(table, i);
  return true;
}

bool IsNode(CInfoTree& tree, void* node) { return tree.IsTreeItem(Handle(node)) != 0; }

// With three entries, 0 to 2 are found, while -1 and 3 are not.
bool HasTableEntry(CInfoTree& tree, int table, int i) {
  std::vector<_CGroupHelper>* entries = Table(tree, table);
  return entries && i >= 0 && static_cast<std::size_t>(i) < entries->size();
}

void AddTableEntry(CInfoTree& tree, int table, int parent, const CString& name, void* node) {
  tree.AddToGroupTable(table, parent, name, Handle(node));
}

// The colour passes through unsigned so that a negative int is not sign-extended where long is
// wider: -1 arrives as 0xFFFFFFFF.
void* InsertGroup(CInfoTree& tree, const CString& path, int state, int locked, int colour) {
  return Pointer(tree.InsertGroup(path, 0, state, 1, locked, static_cast<unsigned long>(static_cast<unsigned>(colour))));
}

void* InsertGroupLine(CInfoTree& tree, void* from, const CString& path, int state, int locked, int colour,
                      void*& found) {
  const auto rgb = static_cast<unsigned long>(static_cast<unsigned>(colour));
  // Starts at none, so found becomes null if the walk sets no node.
  HTREEITEM reached = 0;
  const HTREEITEM node = tree.InsertGroupBelow(Handle(from), path, 0, state, 1, locked, rgb, reached);
  found = Pointer(reached);
  return Pointer(node);
}
}  // namespace grouptree

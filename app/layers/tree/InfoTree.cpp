#include "app/layers/tree/InfoTree.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/base/services/AppServices.h"
#include "app/layers/tree/LockOnTerrainRefresh.h"
#include "app/layers/tree/MyTreeCtrl.h"
#include "app/layers/tree/TreeNode.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "app/objects/tree/TreeData.h"
#include "app/objects/tree/TreeItem.h"

namespace {

// The tree's side of the scene objects' seam. What it does not answer (the
// message center, the lists of identities) goes on to the services that were
// installed before it.
class CInfoTreeServices : public IObjectTreeServices {
 public:
  CInfoTreeServices(CInfoTree& tree, IObjectTreeServices& below) : m_Tree(tree), m_Below(below) {}

  bool HasTree() override { return true; }
  void* Add(CTreeData* item, int a, int b, void* parent) override {
    return TreeHandleToPointer(m_Tree.Add(item, a, b, TreeHandleFromPointer(parent)));
  }
  int Remove(CTreeData* item) override { return m_Tree.Remove(item) != 0; }
  CString GetGroup(int index, int table, void*& node) override {
    HTREEITEM found = 0;
    CString path = m_Tree.GetGroup(index, table, found);
    node = TreeHandleToPointer(found);
    return path;
  }
  int FindGroupIndex(int& index, const CString& path, int table, void* parent) override {
    return m_Tree.FindGroupIndex(index, path, table, TreeHandleFromPointer(parent));
  }
  void* GetParentItem(void* node) override {
    return TreeHandleToPointer(m_Tree.m_TreeCtrl.GetParentItem(TreeHandleFromPointer(node)));
  }
  bool IsTreeItem(void* node) override { return m_Tree.IsTreeItem(TreeHandleFromPointer(node)) != 0; }
  void RefreshItem(CTreeData* item) override { m_Tree.RefreshItem(item); }
  void SelectItem(void* node) override { m_Tree.m_TreeCtrl.SelectItem(TreeHandleFromPointer(node)); }
  void* GetSelectedGroupID() override { return TreeHandleToPointer(m_Tree.GetSelectedGroupID()); }
  CString GetSelectedGroup(void** node) override {
    HTREEITEM group = 0;
    CString path = m_Tree.GetSelectedGroup(&group);
    if (node) *node = TreeHandleToPointer(group);
    return path;
  }
  CString GetBaseGroupPathForImport() override { return m_Tree.GetBaseGroupPathForImport(); }
  void* GetBaseGroupNodeForImport() override { return TreeHandleToPointer(m_Tree.GetBaseGroupForImport()); }
  bool IsGroupLocked(void* group) override { return m_Tree.IsGroupLocked(TreeHandleFromPointer(group)); }
  bool IsGroupInStreamedLayer(void* group) override {
    return m_Tree.IsGroupInStreamedLayer(TreeHandleFromPointer(group));
  }
  void SetExpandForSelected() override { m_Tree.SetExpandForSelected(); }
  int GetLayerFlagsOfItem(CTreeData* item) override {
    return item ? m_Tree.GetLayerFlags(m_Tree.GetTheGroupOfTreeData(item)) : -1;
  }

  CSerialNum* FindRouteSerial(unsigned long serial, unsigned long instance) override {
    return m_Below.FindRouteSerial(serial, instance);
  }
  CSerialNum* FindStoreSerial(unsigned long serial, unsigned long instance) override {
    return m_Below.FindStoreSerial(serial, instance);
  }
  CSerialNum* FindStoreSerialText(const CString& text) override { return m_Below.FindStoreSerialText(text); }
  void SetStoreEntryLinkedObjectID(const CString& text, const CString& id) override {
    m_Below.SetStoreEntryLinkedObjectID(text, id);
  }

  IObjectTreeServices& Below() { return m_Below; }

 private:
  CInfoTree& m_Tree;
  IObjectTreeServices& m_Below;
};

bool SameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

// A name's whole text (a node's caption compares with all of it).
std::string_view NameView(const CString& name) {
  return std::string_view(static_cast<const char*>(name), static_cast<std::size_t>(name.GetLength()));
}

}  // namespace

CInfoTree::SectionReader CInfoTree::s_pSectionReader = nullptr;

CInfoTree::CInfoTree() {
  auto services = std::make_unique<CInfoTreeServices>(*this, ObjectTreeServices());
  InstallObjectTreeServices(services.get());
  m_pServices = std::move(services);
}

CInfoTree::~CInfoTree() {
  // Items and their group data go while the tree is whole; the objects keep
  // their node handles, which no longer name nodes.
  m_TreeCtrl.DeleteAllItems();
  CTreeItem::m_hRootLastInsertedItem = nullptr;
  auto* services = static_cast<CInfoTreeServices*>(m_pServices.get());
  if (&ObjectTreeServices() == services) InstallObjectTreeServices(&services->Below());
}

void CInfoTree::SetSectionReader(SectionReader reader) { s_pSectionReader = reader; }

CInfoTree::GroupQuestion CInfoTree::s_pIsGroupLocked = nullptr;
CInfoTree::GroupQuestion CInfoTree::s_pIsGroupInStreamedLayer = nullptr;
CInfoTree::GroupNumber CInfoTree::s_pLayerFlags = nullptr;

void CInfoTree::SetLayerFlagsQuestion(GroupNumber layerFlags) { s_pLayerFlags = layerFlags; }

int CInfoTree::GetLayerFlags(HTREEITEM group) { return s_pLayerFlags && group ? s_pLayerFlags(*this, group) : -1; }

void CInfoTree::SetGroupQuestions(GroupQuestion isLocked, GroupQuestion isInStreamedLayer) {
  s_pIsGroupLocked = isLocked;
  s_pIsGroupInStreamedLayer = isInStreamedLayer;
}

bool CInfoTree::IsGroupLocked(HTREEITEM group) { return s_pIsGroupLocked ? s_pIsGroupLocked(*this, group) : true; }

bool CInfoTree::IsGroupInStreamedLayer(HTREEITEM group) {
  return s_pIsGroupInStreamedLayer && s_pIsGroupInStreamedLayer(*this, group);
}

int CInfoTree::Load(COVProfile& profile, int table) {
  return s_pSectionReader ? s_pSectionReader(*this, profile, table) : 1;
}

// --- Queries ---

CTreeData* CInfoTree::GetTreeData(HTREEITEM item) const {
  const CTreeItem* data = m_TreeCtrl.GetItemData(item);
  return data ? data->m_pTreeData : nullptr;
}

CGroupData* CInfoTree::GetGroupData(HTREEITEM item) {
  CTreeItem* data = m_TreeCtrl.GetItemData(item);
  return data ? data->GetGroupData() : nullptr;
}

int CInfoTree::IsGroupItem(HTREEITEM item) const { return GetTreeData(item) == nullptr; }

int CInfoTree::GetItemIndex(HTREEITEM item) const {
  const CTreeData* data = GetTreeData(item);
  return data ? data->m_nItemIndex : -1;
}

void CInfoTree::SetTreeData(HTREEITEM item, CTreeData* data) {
  if (CTreeItem* node = m_TreeCtrl.GetItemData(item)) node->SetTreeData(data);
}

CString CInfoTree::GetTheGroupOfAnItem(HTREEITEM item) const {
  if (!IsTreeItem(item)) return CString();
  HTREEITEM group = IsGroupItem(item) ? item : m_TreeCtrl.GetParentItem(item);
  // The names from the group up, joined once from the top: a path built
  // by putting each name before the rest would copy the rest again for
  // every level, the square of the depth.
  std::vector<const char*> names;
  std::size_t length = 0;
  for (; group; group = m_TreeCtrl.GetParentItem(group)) {
    const char* name = m_TreeCtrl.GetRawItemText(group);
    names.push_back(name ? name : "");
    length += std::strlen(names.back()) + 1;
  }
  std::string path;
  path.reserve(length);
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (it != names.rbegin()) path += '\\';
    path += *it;
  }
  return CString(path.c_str());
}

HTREEITEM CInfoTree::GetTheGroupOfTreeData(CTreeData* data) const {
  if (!data) return 0;
  const HTREEITEM node = TreeHandleFromPointer(data->m_hNode);
  if (!IsTreeItem(node)) return 0;
  return m_TreeCtrl.GetParentItem(node);
}

HTREEITEM CInfoTree::FindItem(const CString& path) const {
  std::string rest(static_cast<const char*>(path));
  const std::size_t first = rest.find_first_not_of('\\');
  if (first == std::string::npos) return 0;
  rest = rest.substr(first, rest.find_last_not_of('\\') - first + 1);
  // Each name is the first child of that name (through the name index).
  const CTreeNode* node = m_TreeCtrl.NodeOf(TVI_ROOT);
  while (node) {
    std::string name;
    if (rest[0] == '\\') {
      // A doubled separator: the rest is one last name.
      name = rest.substr(1);
      rest.clear();
    } else {
      const std::size_t cut = rest.find('\\');
      name = rest.substr(0, cut);
      rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    }
    node = node->FindChild(name);
    if (!node || rest.empty()) return m_TreeCtrl.HandleOf(node);
  }
  return 0;
}

CString CInfoTree::GetNextGroup(const CString& path, int& position) {
  if (position == -1) {
    position = 0;
    return CString();
  }
  // Only the component is copied, never the whole path: a path's components
  // taken one after the other cost the path's length once.
  const char* text = path;
  const std::size_t length = static_cast<std::size_t>(path.GetLength());
  const std::size_t start = std::min<std::size_t>(static_cast<std::size_t>(position), length);
  const void* cut = std::memchr(text + start, '\\', length - start);
  const std::size_t end = cut ? static_cast<std::size_t>(static_cast<const char*>(cut) - text) : length;
  position = cut ? static_cast<int>(end + 1) : -1;
  return CString(reinterpret_cast<const unsigned char*>(text + start), static_cast<unsigned long>(end - start));
}

int CInfoTree::IsParent(HTREEITEM parent, HTREEITEM item) const {
  if (!IsTreeItem(parent)) return 0;
  for (; IsTreeItem(item); item = m_TreeCtrl.GetParentItem(item))
    if (item == parent) return 1;
  return 0;
}

int CInfoTree::IsNameExistBetweenBrothers(HTREEITEM item, const char* name, int include) const {
  const CTreeNode* node = m_TreeCtrl.NodeOf(item);
  if (!IsTreeItem(item) || !node->m_pParent) return 0;
  // The parent's index counts the children of the name, item among them
  // when it has the name.
  const std::size_t count = node->m_pParent->CountChildren(name ? name : "");
  const bool itself = SameText(node->GetText(), name);
  return count > (itself && !include ? 1u : 0u) ? 1 : 0;
}

CString CInfoTree::MakeIndexedName(const char* name) {
  ++m_nNameIndex;
  CString text;
  text.Format("%s ##%d", name ? name : "", m_nNameIndex);
  return text;
}

const char* CInfoTree::StaticGetItemText(HTREEITEM item) {
  const char* text = m_TreeCtrl.GetRawItemText(item);
  if (!text || !IsTreeItem(item)) return nullptr;
  const std::size_t length = std::strlen(text);
  std::size_t size = m_TextBuffer.empty() ? 1024 : m_TextBuffer.size();
  while (length + 1 >= size) size *= 2;
  if (size != m_TextBuffer.size()) m_TextBuffer.resize(size);
  std::memcpy(m_TextBuffer.data(), text, length + 1);
  return m_TextBuffer.data();
}

HTREEITEM CInfoTree::GetSelectedGroupID() const {
  HTREEITEM item = m_hCurrent;
  while (IsTreeItem(item) && !IsGroupItem(item)) item = m_TreeCtrl.GetParentItem(item);
  return IsTreeItem(item) ? item : 0;
}

CString CInfoTree::GetSelectedGroup(HTREEITEM* node) const {
  if (node) *node = 0;
  if (!IsTreeItem(m_hCurrent)) return CString();
  if (node) *node = IsGroupItem(m_hCurrent) ? m_hCurrent : m_TreeCtrl.GetParentItem(m_hCurrent);
  return GetTheGroupOfAnItem(m_hCurrent);
}

namespace {

// Whether entry's full path is path, compared from its last name up through
// its parents without building it.
bool EntryHasPath(const std::vector<_CGroupHelper>& groups, int entry, const CString& path) {
  const char* text = path;
  std::size_t end = static_cast<std::size_t>(path.GetLength());
  for (int i = entry;;) {
    const _CGroupHelper& group = groups[static_cast<std::size_t>(i)];
    const std::size_t n = static_cast<std::size_t>(group.m_strName.GetLength());
    if (n > end || std::memcmp(text + end - n, static_cast<const char*>(group.m_strName), n) != 0) return false;
    end -= n;
    i = group.m_nParent;
    if (i < 0) return end == 0;
    if (end == 0 || text[end - 1] != '\\') return false;
    --end;
  }
}

}  // namespace

CString CInfoTree::GetGroup(int entry, int table, HTREEITEM& node) const {
  node = 0;
  // An object record may name a group line the tree section did not have:
  // such an entry answers as -1 does, never from beyond the table.
  if (entry < 0 || table < 0 || table >= static_cast<int>(m_GroupArrays.size()) ||
      entry >= static_cast<int>(m_GroupArrays[static_cast<std::size_t>(table)].size()))
    return m_strImportBase;
  const _CGroupHelper& group = m_GroupArrays[static_cast<std::size_t>(table)][static_cast<std::size_t>(entry)];
  if (IsTreeItem(group.m_hNode)) node = group.m_hNode;
  return GroupPath(table, entry);
}

CString CInfoTree::GroupPath(int table, int entry) const {
  if (table < 0 || table >= static_cast<int>(m_GroupArrays.size())) return CString();
  const std::vector<_CGroupHelper>& groups = m_GroupArrays[static_cast<std::size_t>(table)];
  if (entry < 0 || entry >= static_cast<int>(groups.size())) return CString();
  // The names from the entry up to its first ancestor, joined from the top
  // (a parent is always an earlier entry: the walk ends).
  std::vector<const CString*> names;
  std::size_t length = 0;
  for (int i = entry; i >= 0; i = groups[static_cast<std::size_t>(i)].m_nParent) {
    names.push_back(&groups[static_cast<std::size_t>(i)].m_strName);
    length += static_cast<std::size_t>(names.back()->GetLength()) + 1;
  }
  std::string path;
  path.reserve(length);
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (it != names.rbegin()) path += '\\';
    path.append(static_cast<const char*>(**it), static_cast<std::size_t>((*it)->GetLength()));
  }
  return CString(path.c_str());
}

// Only the project writer asks, and nothing reaches it. A scan that finds the
// path but not with the node answers 0 with the last matching position.
int CInfoTree::FindGroupIndex(int& index, const CString& path, int table, HTREEITEM node) const {
  index = -1;
  if (!m_bGroupArryValid) return 0;
  if (path.IsEmpty()) return 1;
  if (table < 0 || table >= static_cast<int>(m_GroupArrays.size())) return 0;
  if (!IsTreeItem(node)) node = 0;
  const std::vector<_CGroupHelper>& groups = m_GroupArrays[static_cast<std::size_t>(table)];
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!EntryHasPath(groups, static_cast<int>(i), path)) continue;
    index = static_cast<int>(i);
    if (node && groups[i].m_hNode == node) return 1;
  }
  return 0;
}

// --- Changes ---

HTREEITEM CInfoTree::Add(CTreeData* data, int, int, HTREEITEM parent) {
  if (!data) return 0;
  if (parent) {
    data->SetGroup(parent == TVI_ROOT ? CString() : GetTheGroupOfAnItem(parent));
  } else if (!m_bGroupArryValid && data->m_bJoinSelectedGroup && !m_hImportBase) {
    data->SetGroup(GetSelectedGroup());
  }
  const HTREEITEM node = InsertItemToGroup(data, parent);
  m_hLastAdded = node;
  data->m_hNode = TreeHandleToPointer(node);
  return node;
}

HTREEITEM CInfoTree::GetLastInserted(HTREEITEM parent) const {
  const void* last = parent == TVI_ROOT ? CTreeItem::m_hRootLastInsertedItem
                                        : (m_TreeCtrl.GetItemData(parent) ? m_TreeCtrl.GetItemData(parent)->m_hLastInsertedItem : nullptr);
  const HTREEITEM item = TreeHandleFromPointer(last);
  // A record naming a node that has gone (or that stands elsewhere) counts
  // as none.
  if (!IsTreeItem(item)) return 0;
  const HTREEITEM itsParent = m_TreeCtrl.GetParentItem(item);
  return (itsParent ? itsParent : TVI_ROOT) == parent ? item : 0;
}

void CInfoTree::SetLastInserted(HTREEITEM parent, HTREEITEM item) {
  if (parent == TVI_ROOT)
    CTreeItem::m_hRootLastInsertedItem = TreeHandleToPointer(item);
  else if (CTreeItem* data = m_TreeCtrl.GetItemData(parent))
    data->m_hLastInsertedItem = TreeHandleToPointer(item);
}

HTREEITEM CInfoTree::OrderedPlace(HTREEITEM parent, int index) {
  if (parent != TVI_ROOT && !m_TreeCtrl.ItemHasChildren(parent)) return TVI_LAST;
  const HTREEITEM start = GetLastInserted(parent);
  const int startIndex = start ? GetItemIndex(start) : -1;
  if (index > startIndex) {
    if (!start) return TVI_LAST;
    HTREEITEM place = start;
    for (HTREEITEM next = m_TreeCtrl.GetNextSiblingItem(start); next && GetItemIndex(next) <= index;
         next = m_TreeCtrl.GetNextSiblingItem(next))
      place = next;
    return place;
  }
  if (index == -1) return TVI_LAST;
  HTREEITEM item = start;
  while (item && GetItemIndex(item) >= index) item = m_TreeCtrl.GetPrevSiblingItem(item);
  return item ? item : TVI_FIRST;
}

namespace {

// A path without the backslashes at its ends, as FindItem reads it.
std::string TrimmedPath(const char* path) {
  const std::string text(path ? path : "");
  const std::size_t first = text.find_first_not_of('\\');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of('\\') - first + 1);
}

}  // namespace

void CInfoTree::SendPathAside(const CString& path, HTREEITEM holder) {
  std::string trimmed = TrimmedPath(path);
  if (!trimmed.empty() && IsTreeItem(holder)) m_PathsSentAside.emplace_back(std::move(trimmed), holder);
}

HTREEITEM CInfoTree::InsertItemToGroup(CTreeData* data, HTREEITEM group) {
  if (!data) return 0;
  if (group != TVI_ROOT && !(IsTreeItem(group) && IsGroupItem(group))) group = 0;
  if (!group && !m_PathsSentAside.empty() && !data->m_strGroupPath.IsEmpty()) {
    // A record naming its group by path: at or below a deleted group, the
    // path now leads to a namesake the page kept, or would make the deleted
    // group again.
    const std::string path = TrimmedPath(data->m_strGroupPath);
    for (const auto& [aside, holder] : m_PathsSentAside) {
      const bool below = path.size() > aside.size() && path.compare(0, aside.size(), aside) == 0 &&
                         path[aside.size()] == '\\';
      if ((path == aside || below) && IsTreeItem(holder)) {
        group = holder;
        break;
      }
    }
  }
  HTREEITEM parent = TVI_ROOT;
  if (!data->m_strGroupPath.IsEmpty()) {
    if (group)
      parent = group;
    else if (HTREEITEM made = InsertGroup(data->m_strGroupPath, 1, 0, 0, 0, CTreeItem::kWhite))
      parent = made;
  }
  const HTREEITEM place = OrderedPlace(parent, data->m_nItemIndex);
  const HTREEITEM node = m_TreeCtrl.InsertItem(data->m_strDescription, parent, place);
  if (!node) return 0;
  SetLastInserted(parent, node);
  SetTreeData(node, data);
  return node;
}

HTREEITEM CInfoTree::AddGroup(const char* name, HTREEITEM parent, int reuse, int lock) {
  if (parent == 0) parent = TVI_ROOT;
  if (parent != TVI_ROOT && !IsTreeItem(parent)) return 0;
  HTREEITEM lastGroup = 0;
  for (HTREEITEM child = m_TreeCtrl.GetChildItem(parent); child && IsGroupItem(child);
       child = m_TreeCtrl.GetNextSiblingItem(child)) {
    if (reuse && SameText(m_TreeCtrl.GetRawItemText(child), name)) return child;
    lastGroup = child;
  }
  const HTREEITEM node = m_TreeCtrl.InsertItem(name, parent, lastGroup ? lastGroup : TVI_FIRST);
  if (!node) return 0;
  if (lock) m_TreeCtrl.GetItemData(node)->SetLocked(1);
  IAppServices& app = AppServices();
  if (!app.IsLoading()) app.NotifyTreeAction(node, kActionGroupAdded);
  return node;
}

HTREEITEM CInfoTree::CreateGroupComponent(const CString& name, HTREEITEM parent, int sort, int state, int fileFlag,
                                          int locked, unsigned long colour) {
  HTREEITEM place = TVI_LAST;
  if (sort) {
    if (name == kDefaultGroup) {
      place = TVI_FIRST;
    } else {
      // The place comes from the top level's order, also under a group
      // (where a top-level item means the last place).
      HTREEITEM passed = 0;
      HTREEITEM item = m_TreeCtrl.GetRootItem();
      if (item && SameText(m_TreeCtrl.GetRawItemText(item), kDefaultGroup)) {
        passed = item;
        item = m_TreeCtrl.GetNextSiblingItem(item);
      }
      for (; item && std::strcmp(m_TreeCtrl.GetRawItemText(item), name) < 0; item = m_TreeCtrl.GetNextSiblingItem(item))
        passed = item;
      place = passed ? passed : TVI_FIRST;
    }
  }
  const HTREEITEM node = m_TreeCtrl.InsertItem(name, parent ? parent : TVI_ROOT, place);
  if (CTreeItem* item = m_TreeCtrl.GetItemData(node)) {
    item->m_nStateValue = state;
    item->SetLocked(locked);
    item->m_nColor = colour;
    if (fileFlag) item->m_nStateMask = state;
  }
  return node;
}

HTREEITEM CInfoTree::InsertGroup(const CString& path, int sort, int state, int fileFlag, int locked,
                                 unsigned long colour) {
  HTREEITEM found = 0;
  return InsertGroupAt(0, path, sort, state, fileFlag, locked, colour, found);
}

HTREEITEM CInfoTree::InsertGroupBelow(HTREEITEM from, const CString& rest, int sort, int state, int fileFlag,
                                      int locked, unsigned long colour, HTREEITEM& found) {
  found = 0;
  if (from && !IsTreeItem(from)) return 0;
  return InsertGroupAt(from, rest, sort, state, fileFlag, locked, colour, found);
}

HTREEITEM CInfoTree::InsertGroupAt(HTREEITEM from, const CString& path, int sort, int state, int fileFlag, int locked,
                                   unsigned long colour, HTREEITEM& found) {
  found = 0;
  int position = 0;
  CString name = GetNextGroup(path, position);
  // A path from the top level needs a first name.
  if (!from && name.IsEmpty()) return 0;
  // Walk down as far as the path's names match (items of both kinds), to
  // the first child of each name, found through the node's name index: a
  // parent with very many children costs a name no more than one with few.
  HTREEITEM reached = from;  // the last matched node (0: the top level)
  bool left = true;          // a name is still to be matched
  for (const CTreeNode* node = m_TreeCtrl.NodeOf(from ? from : TVI_ROOT); node && left;) {
    ++m_nGroupWalkSteps;
    const CTreeNode* child = node->FindChild(NameView(name));
    if (!child) break;
    reached = m_TreeCtrl.HandleOf(child);
    left = position != -1;
    if (left) name = GetNextGroup(path, position);
    node = child;
  }
  if (!left) {
    // The whole path exists. A file's group that ends at a leaf gets a
    // twin beside it; otherwise the group is the one found.
    found = reached;
    if (!fileFlag || m_TreeCtrl.ItemHasChildren(reached)) return reached;
    return CreateGroupComponent(CString(m_TreeCtrl.GetRawItemText(reached)), m_TreeCtrl.GetParentItem(reached), sort,
                                state, fileFlag, locked, colour);
  }
  for (;;) {
    reached = CreateGroupComponent(name, reached, sort, state, fileFlag, locked, colour);
    if (!reached || position == -1) {
      found = reached;
      return reached;
    }
    name = GetNextGroup(path, position);
  }
}

void CInfoTree::SetBaseGroupForImport(HTREEITEM node) {
  m_hImportBase = IsTreeItem(node) ? node : 0;
  m_strImportBase = m_hImportBase ? GetTheGroupOfAnItem(m_hImportBase) : CString();
}

int CInfoTree::UseGroupTable(int table) {
  if (table < 0) return -1;
  if (static_cast<std::size_t>(table) >= m_GroupArrays.size()) m_GroupArrays.resize(static_cast<std::size_t>(table) + 1);
  m_GroupArrays[static_cast<std::size_t>(table)].clear();
  m_nGroupArrysInUse = static_cast<int>(m_GroupArrays.size());
  return table;
}

void CInfoTree::AddToGroupTable(int table, const CString& path, HTREEITEM node) {
  if (table < 0 || static_cast<std::size_t>(table) >= m_GroupArrays.size()) return;
  m_GroupArrays[static_cast<std::size_t>(table)].push_back(_CGroupHelper{-1, path, node});
}

void CInfoTree::AddToGroupTable(int table, int parent, const CString& name, HTREEITEM node) {
  if (table < 0 || static_cast<std::size_t>(table) >= m_GroupArrays.size()) return;
  std::vector<_CGroupHelper>& groups = m_GroupArrays[static_cast<std::size_t>(table)];
  if (parent < 0 || parent >= static_cast<int>(groups.size())) parent = -1;
  groups.push_back(_CGroupHelper{parent, name, node});
}

void CInfoTree::SetGroupArryNotValid() {
  m_GroupArrays.clear();
  m_nGroupArrysInUse = 0;
  m_bGroupArryValid = 0;
}

// --- Deleting ---

void CInfoTree::DeleteNodeItems(HTREEITEM node, int runDelete) {
  IAppServices& app = AppServices();
  if (!app.IsClosing()) app.NotifyTreeAction(node, kActionDeleted);
  CTreeItem* item = m_TreeCtrl.GetItemData(node);
  if (!item) return;
  CTreeData* data = item->m_pTreeData;
  // The object's destruction must not reach back into the tree.
  if (data && data->m_hNode == TreeHandleToPointer(node)) data->m_hNode = nullptr;
  if (runDelete && data) data->OnCommand(CTreeData::kCmdDelete);
  // The object's command may have taken the node out itself.
  if (m_TreeCtrl.GetItemData(node) == item) m_TreeCtrl.FreeItemData(node);
}

void CInfoTree::DeleteBranch(HTREEITEM node, int runDelete, int siblings) {
  CLockOnTerrainRefresh guard;
  guard.Lock(4, 8, nullptr);
  if (!IsTreeItem(node)) return;
  // Children before their parents, siblings in order: each node after the
  // nodes below it. Worked through without recursion, since groups may
  // nest deeper than the stack.
  const HTREEITEM topParent = m_TreeCtrl.GetParentItem(node);
  std::vector<HTREEITEM> order;
  {
    std::vector<std::pair<HTREEITEM, bool>> pending;  // node, its children already pushed
    for (HTREEITEM top = node; top; top = siblings ? m_TreeCtrl.GetNextSiblingItem(top) : 0)
      pending.insert(pending.begin(), {top, false});
    while (!pending.empty()) {
      auto [item, expanded] = pending.back();
      if (expanded) {
        order.push_back(item);
        pending.pop_back();
        continue;
      }
      pending.back().second = true;
      std::vector<HTREEITEM> children;
      for (HTREEITEM c = m_TreeCtrl.GetChildItem(item); c; c = m_TreeCtrl.GetNextSiblingItem(c)) children.push_back(c);
      for (auto it = children.rbegin(); it != children.rend(); ++it) pending.emplace_back(*it, false);
    }
  }
  for (std::size_t i = 0; i < order.size();) {
    const HTREEITEM item = order[i];
    if (!IsTreeItem(item)) {
      ++i;  // an object's command took it out already
      continue;
    }
    try {
      DeleteNodeItems(item, runDelete);
      ++i;
    } catch (...) {
      // An error ends the sibling run that met it, quietly: what was
      // deleted stays deleted; the parent's own run goes on.
      const HTREEITEM parent = m_TreeCtrl.GetParentItem(item);
      if (parent == topParent) return;
      while (i < order.size() && order[i] != parent) ++i;
    }
  }
  if (siblings || !IsTreeItem(node)) return;
  UpdatLastItemInGroupAfterDelete(node);
  // A current item anywhere in the branch goes with it: kept, it would name
  // a node that no longer exists.
  if (IsParent(node, m_hCurrent)) m_hCurrent = 0;
  m_TreeCtrl.DeleteItem(node);
}

void CInfoTree::DeleteItem(HTREEITEM node) {
  m_hCurrent = 0;
  DeleteBranch(node, 0, 0);
}

HTREEITEM CInfoTree::Remove(CTreeData* data) {
  if (!data) return 0;
  const HTREEITEM node = TreeHandleFromPointer(data->m_hNode);
  // A node that has gone, or that shows another object, is not this
  // object's any more.
  if (!IsTreeItem(node) || GetTreeData(node) != data) return 0;
  IAppServices& app = AppServices();
  if (!app.IsClosing()) app.NotifyTreeAction(node, kActionDeleted);
  m_TreeCtrl.FreeItemData(node);
  UpdatLastItemInGroupAfterDelete(node);
  m_TreeCtrl.DeleteItem(node);
  data->m_hNode = nullptr;
  m_hCurrent = m_TreeCtrl.GetSelectedItem();
  return m_hCurrent;
}

void CInfoTree::UpdatLastItemInGroupAfterDelete(HTREEITEM node) {
  if (!IsTreeItem(node) || m_TreeCtrl.GetNextSiblingItem(node)) return;
  const HTREEITEM parent = m_TreeCtrl.GetParentItem(node);
  if (!parent)
    CTreeItem::m_hRootLastInsertedItem = nullptr;
  else if (CTreeItem* item = m_TreeCtrl.GetItemData(parent))
    item->m_hLastInsertedItem = TreeHandleToPointer(m_TreeCtrl.GetPrevSiblingItem(node));
}

void CInfoTree::UnLoad() {
  m_hCurrent = 0;
  while (const HTREEITEM item = m_TreeCtrl.GetRootItem()) {
    if (CTreeData* data = GetTreeData(item)) {
      // The object goes; its destructor takes its node out.
      delete data;
      if (m_TreeCtrl.GetRootItem() != item) continue;
      // An object that kept no handle of its node: the node goes here.
      SetTreeData(item, nullptr);
    }
    m_hCurrent = 0;
    DeleteBranch(item, 0, 0);
  }
  CTreeItem::m_hRootLastInsertedItem = nullptr;
  m_hCurrent = 0;
  for (std::vector<_CGroupHelper>& groups : m_GroupArrays) groups.clear();
  m_nGroupArrysInUse = 0;
  m_nNameIndex = 1;
  CControlData::UnLoad();
}

/*
 * Keeps a tree of nodes and names them outside by handles that pack a table slot and the slot's
 * use count. Calls that take a handle resolve it through Find, or through NodeOf where the root
 * counts too, so a stale value ends in a zero, null or empty answer. InsertItem registers a node
 * before linking it, and DeleteItem unlinks a subtree before it unregisters and frees the nodes.
 */
#include "app/layers/tree/MyTreeCtrl.h"

#include <memory>

#include "app/objects/tree/TreeItem.h"

namespace {
// Every node of the subtree, the node first.
std::vector<CTreeNode*> Subtree(CTreeNode* top) {
  std::vector<CTreeNode*> nodes{top};
  // The vector grows while it is walked, so the loop goes by index: push_back may move the
  // elements and would invalidate iterators.
  for (std::size_t i = 0; i < nodes.size(); ++i)
    for (CTreeNode* child = nodes[i]->m_pFirstChild; child; child = child->m_pNextSibling) nodes.push_back(child);
  return nodes;
}
}  // namespace

void CMyTreeCtrl::DeleteAllItems() {
  while (CTreeNode* first = m_Root.m_pFirstChild) DeleteItem(first->m_nHandle);
}

void CMyTreeCtrl::FreeItemData(HTREEITEM item) {
  if (CTreeNode* node = Find(item)) {
    CTreeItem* data = node->m_pData;
    node->m_pData = nullptr;
    delete data;
  }
}

CTreeNode* CMyTreeCtrl::Find(HTREEITEM item) const {
  // Handles fit in 32 bits; a wider value is refused here rather than cut down to a slot it does
  // not name.
  if (item == 0 || item > 0xFFFFFFFFu || IsSpecialItem(item)) return nullptr;
  const std::uint32_t slot = static_cast<std::uint32_t>(item) & kSlotMask;
  if (slot >= m_Slots.size()) return nullptr;
  const tSlot& entry = m_Slots[slot];
  // The slot alone proves nothing: 0x02000005 stops matching once slot 5 holds a node named
  // 0x03000005.
  if (!entry.node || entry.node->m_nHandle != item) return nullptr;
  return entry.node;
}

CTreeNode* CMyTreeCtrl::NodeOf(HTREEITEM item) const {
  // The root has no slot, so it is resolved by its address.
  if (item == TVI_ROOT) return const_cast<CGenericTree*>(&m_Root);
  return Find(item);
}

HTREEITEM CMyTreeCtrl::HandleOf(const CTreeNode* node) const {
  if (!node) return 0;
  return node == &m_Root ? TVI_ROOT : node->m_nHandle;
}

bool CMyTreeCtrl::Register(CTreeNode* node) {
  std::uint32_t slot;
  if (!m_FreeSlots.empty()) {
    slot = m_FreeSlots.front();
    m_FreeSlots.pop_front();
  } else {
    // The mask is 0xFFFFFF, so the table ends at 16777216 entries and every slot number fits in 24
    // bits.
    if (m_Slots.size() > kSlotMask) return false;
    slot = static_cast<std::uint32_t>(m_Slots.size());
    m_Slots.emplace_back();
  }
  tSlot& entry = m_Slots[slot];
  HTREEITEM handle = (HTREEITEM{entry.uses} << kSlotBits) | slot;
  // At use count 255 the slots 0xFF0000 to 0xFF0003 would yield the special handles. The eight-bit
  // count then wraps to 0, and slot 0xFF0000 gets the handle 0x00FF0000 instead of TVI_ROOT.
  if (IsSpecialItem(handle)) {
    ++entry.uses;
    handle = (HTREEITEM{entry.uses} << kSlotBits) | slot;
  }
  entry.node = node;
  node->m_nHandle = handle;
  ++m_nLive;
  return true;
}

void CMyTreeCtrl::Unregister(CTreeNode* node) {
  const std::uint32_t slot = static_cast<std::uint32_t>(node->m_nHandle) & kSlotMask;
  tSlot& entry = m_Slots[slot];
  entry.node = nullptr;
  // Moving the count on here is what makes the old handle differ from the next one given for this
  // slot.
  ++entry.uses;
  m_FreeSlots.push_back(slot);
  node->m_nHandle = 0;
  --m_nLive;
}

HTREEITEM CMyTreeCtrl::InsertItem(const char* text, HTREEITEM parent, HTREEITEM after) {
  CTreeNode* parentNode = parent == 0 ? &m_Root : NodeOf(parent);
  if (!parentNode) return 0;
  CTreeNode* before = nullptr;  // null: the last place
  if (after == TVI_FIRST) {
    before = parentNode->m_pFirstChild;
  } else if (CTreeNode* sibling = Find(after); sibling && sibling->m_pParent == parentNode) {
    before = sibling->m_pNextSibling;
  }
  // Everything that may fail comes before the tree changes.
  std::unique_ptr<CTreeNode> node(CGenericTree::CreateNode(text, nullptr, nullptr));
  auto item = std::make_unique<CTreeItem>(nullptr);
  // On failure the two smart pointers free the node and its item, and the tree has not been
  // touched.
  if (!Register(node.get())) return 0;
  item->m_pTreeControl = TreeHandleToPointer(node->m_nHandle);
  node->m_pData = item.release();
  parentNode->InsertBefore(node.get(), before);
  return node.release()->m_nHandle;
}

int CMyTreeCtrl::DeleteItem(HTREEITEM item) {
  CTreeNode* node = Find(item);
  if (!node) return 0;
  // Done while the caption is intact, since the parent's name index finds the node by it.
  node->Unlink();
  // The object tree frees the items it is done with first; an item still on
  // a node goes with the node, since nothing could reach it afterwards.
  for (CTreeNode* doomed : Subtree(node)) {
    // Compared before Unregister, which sets the node's handle to 0.
    if (doomed->m_nHandle == m_hSelected) m_hSelected = 0;
    delete doomed->m_pData;
    doomed->m_pData = nullptr;
    Unregister(doomed);
  }
  // This leaves the node's child links dangling, so the node itself must go right after.
  node->ClearChildren();
  delete node;
  return 1;
}

HTREEITEM CMyTreeCtrl::GetChildItem(HTREEITEM item) const {
  const CTreeNode* node = item == 0 ? &m_Root : NodeOf(item);
  return node ? HandleOf(node->m_pFirstChild) : 0;
}

HTREEITEM CMyTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  // The root has no siblings; the first top-level item is answered instead.
  if (item == TVI_ROOT) return GetRootItem();
  const CTreeNode* node = Find(item);
  return node ? HandleOf(node->m_pNextSibling) : 0;
}

HTREEITEM CMyTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const {
  const CTreeNode* node = Find(item);
  return node ? HandleOf(node->m_pPrevSibling) : 0;
}

HTREEITEM CMyTreeCtrl::GetParentItem(HTREEITEM item) const {
  const CTreeNode* node = Find(item);
  // Without this test HandleOf would answer TVI_ROOT for a top-level item.
  if (!node || node->m_pParent == &m_Root) return 0;
  return HandleOf(node->m_pParent);
}

HTREEITEM CMyTreeCtrl::GetNextItem(HTREEITEM item, unsigned code) const {
  switch (code) {
    case TVGN_ROOT:
      return GetRootItem();
    case TVGN_CHILD:
      return GetChildItem(item);
    case TVGN_NEXT:
      return GetNextSiblingItem(item);
    case TVGN_PARENT:
      return GetParentItem(item);
    case TVGN_PREVIOUS:
      return GetPrevSiblingItem(item);
    default:
      return 0;
  }
}

int CMyTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  const CTreeNode* node = NodeOf(item);
  return node && node->m_pFirstChild ? 1 : 0;
}

CString CMyTreeCtrl::GetItemText(HTREEITEM item) const {
  const CTreeNode* node = NodeOf(item);
  return node ? CString(node->GetText()) : CString();
}

const char* CMyTreeCtrl::GetRawItemText(HTREEITEM item) const {
  const CTreeNode* node = NodeOf(item);
  return node ? node->GetText() : nullptr;
}

int CMyTreeCtrl::SetItemText(HTREEITEM item, const char* text) {
  CTreeNode* node = NodeOf(item);
  if (!node) return 0;
  node->SetText(text);
  return 1;
}

CTreeItem* CMyTreeCtrl::GetItemData(HTREEITEM item) const {
  const CTreeNode* node = Find(item);
  return node ? node->m_pData : nullptr;
}

int CMyTreeCtrl::SelectItem(HTREEITEM item) {
  if (item == 0) {
    m_hSelected = 0;
    return 0;
  }
  if (!NodeOf(item)) return 0;
  m_hSelected = item;
  return 1;
}

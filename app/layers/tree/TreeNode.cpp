#include "app/layers/tree/TreeNode.h"

#include <limits>
#include <utility>
#include <vector>

namespace {
// The room left between neighbours when a child is put at an end of the
// list: appending, the usual case, never runs out of keys in practice.
constexpr std::uint64_t kEndGap = std::uint64_t{1} << 32;
constexpr std::uint64_t kMaxKey = std::numeric_limits<std::uint64_t>::max();
}  // namespace

CTreeNode::CTreeNode(const char* text, CTreeNode* parent, CTreeItem*) : m_strText(text ? text : "") {
  if (parent) parent->AppendChild(this);
}

void CTreeNode::SetText(const char* text) {
  CTreeNode* parent = m_pParent;
  if (parent) parent->RemoveFromIndex(this);
  m_strText = text ? text : "";
  if (parent) parent->Enter(this);
}

CTreeNode* CTreeNode::FindChild(std::string_view name) const {
  if (!m_pIndex) return nullptr;
  const auto found = m_pIndex->find(name);
  return found == m_pIndex->end() ? nullptr : found->second.first;
}

std::size_t CTreeNode::CountChildren(std::string_view name) const {
  if (!m_pIndex) return 0;
  const auto found = m_pIndex->find(name);
  if (found == m_pIndex->end()) return 0;
  return found->second.all ? found->second.all->size() : 1;
}

void CTreeNode::Renumber() {
  std::size_t count = 0;
  for (const CTreeNode* child = m_pFirstChild; child; child = child->m_pNextSibling) ++count;
  const std::uint64_t step = kMaxKey / (count + 1);
  std::uint64_t key = 0;
  for (CTreeNode* child = m_pFirstChild; child; child = child->m_pNextSibling) child->m_nOrder = key += step;
}

void CTreeNode::AddToIndex(CTreeNode* child) {
  // The new child's key lies between its neighbours' (already linked).
  const CTreeNode* prev = child->m_pPrevSibling;
  const CTreeNode* next = child->m_pNextSibling;
  const std::uint64_t low = prev ? prev->m_nOrder : 0;
  const std::uint64_t high = next ? next->m_nOrder : kMaxKey;
  if (!prev && !next) {
    child->m_nOrder = kMaxKey / 2;
  } else if (!next && high - low > kEndGap) {
    child->m_nOrder = low + kEndGap;
  } else if (!prev && high - low > kEndGap) {
    child->m_nOrder = high - kEndGap;
  } else if (high - low >= 2) {
    child->m_nOrder = low + (high - low) / 2;
  } else {
    // No key left between the neighbours: every child gets a new one,
    // the new child among them.
    Renumber();
  }
  Enter(child);
}

void CTreeNode::Enter(CTreeNode* child) {
  if (!m_pIndex) m_pIndex = std::make_unique<NameIndex>();
  tNamed& named = (*m_pIndex)[child->m_strText];
  if (!named.first) {
    named.first = child;
    return;
  }
  if (!named.all) {
    named.all = std::make_unique<std::set<CTreeNode*, ByOrder>>();
    named.all->insert(named.first);
  }
  named.all->insert(child);
  named.first = *named.all->begin();
}

void CTreeNode::RemoveFromIndex(CTreeNode* child) {
  if (!m_pIndex) return;
  const auto found = m_pIndex->find(child->m_strText);
  if (found == m_pIndex->end()) return;
  tNamed& named = found->second;
  if (!named.all) {
    if (named.first == child) m_pIndex->erase(found);
    return;
  }
  named.all->erase(child);
  named.first = *named.all->begin();
  if (named.all->size() == 1) named.all.reset();
  if (found->first.data() == child->m_strText.data()) {
    // The key views this child's caption, which may change or go: another
    // child of the name lends the key its caption.
    auto entry = m_pIndex->extract(found);
    entry.key() = entry.mapped().first->m_strText;
    m_pIndex->insert(std::move(entry));
  }
}

void CTreeNode::Unlink() {
  CTreeNode* parent = m_pParent;
  if (!parent) return;
  parent->RemoveFromIndex(this);
  if (m_pPrevSibling) m_pPrevSibling->m_pNextSibling = m_pNextSibling;
  if (m_pNextSibling) m_pNextSibling->m_pPrevSibling = m_pPrevSibling;
  if (parent->m_pFirstChild == this) parent->m_pFirstChild = m_pNextSibling;
  if (parent->m_pLastChild == this) parent->m_pLastChild = m_pPrevSibling;
  m_pParent = m_pNextSibling = m_pPrevSibling = nullptr;
}

CTreeNode* CTreeNode::AppendChild(CTreeNode* node) {
  if (!node) return nullptr;
  node->Unlink();
  node->m_pParent = this;
  node->m_pPrevSibling = m_pLastChild;
  if (m_pLastChild)
    m_pLastChild->m_pNextSibling = node;
  else
    m_pFirstChild = node;
  m_pLastChild = node;
  AddToIndex(node);
  return node;
}

CTreeNode* CTreeNode::InsertBefore(CTreeNode* node, CTreeNode* before) {
  if (!before) return AppendChild(node);
  if (!node || before->m_pParent != this || node == before) return nullptr;
  node->Unlink();
  node->m_pParent = this;
  node->m_pNextSibling = before;
  node->m_pPrevSibling = before->m_pPrevSibling;
  if (before->m_pPrevSibling)
    before->m_pPrevSibling->m_pNextSibling = node;
  else
    m_pFirstChild = node;
  before->m_pPrevSibling = node;
  AddToIndex(node);
  return node;
}

CTreeNode* CTreeNode::RemoveChild(CTreeNode* node) {
  if (!node || node->m_pParent != this) return nullptr;
  node->Unlink();
  return node;
}

void CTreeNode::ClearChildren() {
  // The index would name the children about to go.
  m_pIndex.reset();
  // Without recursion: a project may nest groups deeper than the stack.
  std::vector<CTreeNode*> pending;
  for (CTreeNode* child = m_pFirstChild; child; child = child->m_pNextSibling) pending.push_back(child);
  std::vector<CTreeNode*> doomed;
  while (!pending.empty()) {
    CTreeNode* node = pending.back();
    pending.pop_back();
    doomed.push_back(node);
    for (CTreeNode* child = node->m_pFirstChild; child; child = child->m_pNextSibling) pending.push_back(child);
  }
  // Every node is deleted after the nodes below it.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) delete *it;
}

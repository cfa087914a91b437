#include "app/layers/tree/TreeNode.h"

#include <vector>

CTreeNode::CTreeNode(const char* text, CTreeNode* parent, CTreeItem*) : m_strText(text ? text : "") {
  if (parent) parent->AppendChild(this);
}

void CTreeNode::Unlink() {
  CTreeNode* parent = m_pParent;
  if (!parent) return;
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
  return node;
}

CTreeNode* CTreeNode::RemoveChild(CTreeNode* node) {
  if (!node || node->m_pParent != this) return nullptr;
  node->Unlink();
  return node;
}

void CTreeNode::ClearChildren() {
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

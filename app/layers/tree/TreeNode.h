// CTreeNode: a node of an ordered tree: its own copy of a caption, the tree
// item it shows (not owned by the node), its parent and its children as a
// doubly linked list in display order. A node knows its handle, the value
// by which the tree control names it outside.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <string>

class CTreeItem;

class CTreeNode {
 public:
  // Copies the text; with a parent, the node becomes its last child. The
  // data argument is not stored (the control sets the item).
  CTreeNode(const char* text, CTreeNode* parent, CTreeItem* data);
  // Frees the text; neither unlinks the node nor touches its children.
  virtual ~CTreeNode() = default;
  CTreeNode(const CTreeNode&) = delete;
  CTreeNode& operator=(const CTreeNode&) = delete;

  // Unlinks the node from its parent and links it as the last child; the
  // node (null for null).
  CTreeNode* AppendChild(CTreeNode* node);
  // Links the node right before `before`, a child of this node (null
  // before: last); null and no change when `before` is not a child.
  CTreeNode* InsertBefore(CTreeNode* node, CTreeNode* before);
  // Unlinks a child; the node, or null when it is not a child.
  CTreeNode* RemoveChild(CTreeNode* node);
  // Unlinks the node from its parent, if it has one.
  void Unlink();
  // Deletes every node below this one, children after their own children.
  // The child links stay as they were: the caller resets them or deletes
  // this node too.
  void ClearChildren();

  const char* GetText() const { return m_strText.c_str(); }
  void SetText(const char* text) { m_strText = text ? text : ""; }

  std::string m_strText;
  CTreeItem* m_pData = nullptr;
  CTreeNode* m_pParent = nullptr;
  CTreeNode* m_pFirstChild = nullptr;
  CTreeNode* m_pLastChild = nullptr;
  CTreeNode* m_pNextSibling = nullptr;
  CTreeNode* m_pPrevSibling = nullptr;
  // The control's name for the node (0 until the control gives one).
  std::uintptr_t m_nHandle = 0;
};

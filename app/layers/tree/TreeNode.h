// CTreeNode: a node of an ordered tree: its own copy of a caption, the tree
// item it shows (not owned by the node), its parent and its children as a
// doubly linked list in display order. A node knows its handle, the value
// by which the tree control names it outside.
//
// A node also keeps an index of its children by caption, so that the first
// child of a name (in display order) is found without walking the siblings:
// a parent with very many children answers in constant time. Each child
// carries an order key, increasing along the sibling list, that tells which
// of several children of one name comes first.
// Threads: the browser's thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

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
  // this node too. The name index is emptied.
  void ClearChildren();

  const char* GetText() const { return m_strText.c_str(); }
  // Changes the caption (the parent's index follows).
  void SetText(const char* text);

  // The first child, in display order, whose caption is exactly name; null
  // when none is.
  CTreeNode* FindChild(std::string_view name) const;
  // How many children have the caption name.
  std::size_t CountChildren(std::string_view name) const;

  // Read-only outside: SetText keeps the parent's index in step.
  std::string m_strText;
  CTreeItem* m_pData = nullptr;
  CTreeNode* m_pParent = nullptr;
  CTreeNode* m_pFirstChild = nullptr;
  CTreeNode* m_pLastChild = nullptr;
  CTreeNode* m_pNextSibling = nullptr;
  CTreeNode* m_pPrevSibling = nullptr;
  // The control's name for the node (0 until the control gives one).
  std::uintptr_t m_nHandle = 0;
  // The node's place among its siblings: keys grow along the sibling list.
  std::uint64_t m_nOrder = 0;

 private:
  struct ByOrder {
    bool operator()(const CTreeNode* a, const CTreeNode* b) const { return a->m_nOrder < b->m_nOrder; }
  };
  // The children of one caption: the first in display order, and all of
  // them in that order once there are several (most captions have one
  // child: they cost no ordered set).
  struct tNamed {
    CTreeNode* first = nullptr;
    std::unique_ptr<std::set<CTreeNode*, ByOrder>> all;
  };
  // Keys point into the children's own captions.
  using NameIndex = std::unordered_map<std::string_view, tNamed>;

  // Gives a newly linked child its order key and enters it in the index.
  void AddToIndex(CTreeNode* child);
  // Enters a child that has its order key in the index.
  void Enter(CTreeNode* child);
  // Takes a linked child out of the index (before it is unlinked or its
  // caption changes).
  void RemoveFromIndex(CTreeNode* child);
  // Spreads the children's order keys evenly over the key range (the
  // order, and so the index, stays as it was).
  void Renumber();

  std::unique_ptr<NameIndex> m_pIndex;  // made with the first child
};

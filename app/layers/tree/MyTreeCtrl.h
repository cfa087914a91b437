// CMyTreeCtrl: the object tree's control, kept in memory without a window:
// items named by opaque handles, inserted under a parent relative to a
// sibling, walked by navigation codes, each with a text and a tree item,
// and one selected item.
//
// Handles. A page hands item handles back as 32-bit integers, so a handle is
// not a node's address but a name the control gives it: a slot of the
// control's table of live nodes with the slot's use count in the top byte.
// Every operation looks a handle up in that table and never reads through a
// value that is not a live node; a deleted node's handle stops naming a node
// (until its slot has been reused 256 times). 0 names no item; the four
// special handles never name a node.
//
// Ownership: the control owns its nodes and the tree items it gave them; an
// item that the object tree has not deleted itself goes with its node.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "app/layers/tree/GenericTree.h"
#include "wximpl/string/String.h"

class CTreeItem;

using HTREEITEM = std::uintptr_t;

// The special handles: the root; before the first child and after the last
// one (as insert-after handles); the reserved sorting handle.
constexpr HTREEITEM TVI_ROOT = 0xFFFF0000u;
constexpr HTREEITEM TVI_FIRST = 0xFFFF0001u;
constexpr HTREEITEM TVI_LAST = 0xFFFF0002u;
constexpr HTREEITEM TVI_SORT = 0xFFFF0003u;

// The codes of GetNextItem.
enum : unsigned {
  TVGN_ROOT = 1,
  TVGN_CHILD = 2,
  TVGN_NEXT = 4,
  TVGN_PARENT = 6,
  TVGN_PREVIOUS = 7,
};

// A node handle kept in a pointer-sized field (the tree data's node).
inline void* TreeHandleToPointer(HTREEITEM item) { return reinterpret_cast<void*>(item); }
inline HTREEITEM TreeHandleFromPointer(const void* item) { return reinterpret_cast<HTREEITEM>(item); }

class CMyTreeCtrl {
 public:
  CMyTreeCtrl() = default;
  // Frees every node and the items left on them.
  ~CMyTreeCtrl() { DeleteAllItems(); }
  CMyTreeCtrl(const CMyTreeCtrl&) = delete;
  CMyTreeCtrl& operator=(const CMyTreeCtrl&) = delete;

  // A new node with a copy of the text under parent (0 or TVI_ROOT: the
  // top level), placed after `after` (TVI_FIRST first, TVI_LAST last, a
  // child of parent right after it, anything else last), with a new tree
  // item. 0, and nothing changed, when parent names no node.
  HTREEITEM InsertItem(const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  // Unlinks the node and deletes it with everything below it (their items
  // too); the selection goes when it was among them. 0 and no change for 0,
  // a special handle or a value that names no node.
  int DeleteItem(HTREEITEM item);

  // Deletes every node with its item; the selection goes.
  void DeleteAllItems();
  // Deletes the node's tree item (with its group data) and leaves the node
  // without one.
  void FreeItemData(HTREEITEM item);

  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
  // 0 for a top-level item.
  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetNextItem(HTREEITEM item, unsigned code) const;
  // The first top-level item.
  HTREEITEM GetRootItem() const { return HandleOf(m_Root.m_pFirstChild); }
  int ItemHasChildren(HTREEITEM item) const;
  CString GetItemText(HTREEITEM item) const;
  // The node's own text; null for 0 and for a value that names no node.
  const char* GetRawItemText(HTREEITEM item) const;
  int SetItemText(HTREEITEM item, const char* text);
  CTreeItem* GetItemData(HTREEITEM item) const;
  // Non-zero when the value names a live node of this tree (never for 0
  // or a special handle); a look-up, nothing is read through the value.
  int IsTreeItem(HTREEITEM item) const { return Find(item) != nullptr; }
  static int IsSpecialItem(HTREEITEM item) { return item >= TVI_ROOT && item <= TVI_SORT; }
  // Selects the node (TVI_ROOT: the root); 1. 0 clears the selection and
  // answers 0; a value that names no node answers 0 and changes nothing.
  int SelectItem(HTREEITEM item);
  HTREEITEM GetSelectedItem() const { return m_hSelected; }

  // The node a value names: a live node, the root for TVI_ROOT; else null.
  CTreeNode* NodeOf(HTREEITEM item) const;
  HTREEITEM HandleOf(const CTreeNode* node) const;
  // The number of live nodes (the root not counted).
  std::size_t GetCount() const { return m_nLive; }

 private:
  struct tSlot {
    CTreeNode* node = nullptr;
    std::uint8_t uses = 0;
  };
  static constexpr std::uint32_t kSlotBits = 24;
  static constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;

  // The live node a handle names; null for anything else.
  CTreeNode* Find(HTREEITEM item) const;
  // Gives the node a handle; false when every slot is taken.
  bool Register(CTreeNode* node);
  void Unregister(CTreeNode* node);

  CGenericTree m_Root;
  HTREEITEM m_hSelected = 0;
  // Slot 0 stays empty so that no handle is 0.
  std::vector<tSlot> m_Slots{tSlot{}};
  // Freed slots, reused oldest first.
  std::deque<std::uint32_t> m_FreeSlots;
  std::size_t m_nLive = 0;
};

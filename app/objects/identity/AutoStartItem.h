// CAutoStartItem: what the auto start asks of an object that is also a tree
// item: its auto-start mark, its default command and its node in the tree.
// The tree data implements it; the identity reaches it by a cross-cast, so
// the identity does not depend on the tree data.
// Threads: the browser's thread only.
#pragma once

class CAutoStartItem {
 public:
  virtual ~CAutoStartItem() = default;
  // Sets the auto-start mark and lets the tree redraw the item.
  virtual void SetAutoStartMark(int mark) = 0;
  // Runs the item's auto-start command.
  virtual void RunAutoStartCommand() = 0;
  // The item's node in the object tree (null when it has none).
  virtual void* GetTreeNode() = 0;
};

// CGenericTree: an ordered tree whose root is itself a node (with the empty
// text and no item).
// Threads: the browser's thread only.
#pragma once

#include "app/layers/tree/TreeNode.h"

class CGenericTree : public CTreeNode {
 public:
  CGenericTree() : CTreeNode("", nullptr, nullptr) {}
  // Deletes every node below the root.
  ~CGenericTree() override { ClearChildren(); }

  // A new node with a copy of the text, appended to parent when given.
  static CTreeNode* CreateNode(const char* text, CTreeNode* parent, CTreeItem* data) {
    return new CTreeNode(text, parent, data);
  }
};

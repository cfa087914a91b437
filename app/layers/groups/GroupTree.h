// How the group data and the tree section reach the object tree: the few
// questions they ask of its control, in one place. Every function takes a
// node of the tree (null: the top level where that makes sense) and answers
// none for a tree that does not exist.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

class CGroupData;
class CInfoTree;
class CTreeData;
class CTreeItem;

namespace grouptree {
// The object tree; null when there is none.
CInfoTree* Tree();
void* FirstChild(void* node);
void* NextSibling(void* node);
// The parent node; null at the top level.
void* Parent(void* node);
// The group data of a group node (made on the first request); null for an
// object node.
CGroupData* GroupOf(void* node);
CTreeData* DataOf(void* node);
CString TextOf(void* node);
}  // namespace grouptree

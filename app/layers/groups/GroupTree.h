// How the group data and the tree section reach the object tree: the few
// questions they ask of its control, in one place. Every function takes a
// node of the tree (null: the top level where that makes sense) and answers
// none for a tree that does not exist.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

class CGroupData;
class CInfoTree;
class COVProfile;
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
// Deletes the node's branch with its objects (each gets its delete command).
void DeleteBranch(void* node);
// Deletes the node's branch; its objects stay, without nodes.
void DeleteItem(void* node);

// --- What the tree section asks of the tree ---
// The current item becomes none and the group table is emptied and taken
// into use.
void BeginSection(CInfoTree& tree, int table);
// The "Container" line the profile stands on (its parse errors pass on).
void LoadContainer(CInfoTree& tree, COVProfile& profile);
// Container index 0, the default name, value 0.
void SetDefaultContainer(CInfoTree& tree);
int GetNameIndex(CInfoTree& tree);
void SetNameIndex(CInfoTree& tree, int index);
void SetTableValid(CInfoTree& tree, bool valid);
// The path of the group under which a layer file is imported; empty.
CString ImportBasePath(CInfoTree& tree);
// The path of entry i of a group table; false when there is none.
bool TablePath(CInfoTree& tree, int table, int i, CString& path);
// Whether node is a node of the tree.
bool IsNode(CInfoTree& tree, void* node);
// Whether the table has an entry i.
bool HasTableEntry(CInfoTree& tree, int table, int i);
// Entry parent (-1: none) of the table is the new entry's parent; name is
// what its path adds after the parent's path (the whole path without one).
void AddTableEntry(CInfoTree& tree, int table, int parent, const CString& name, void* node);
// The group data of a group node of this tree.
CGroupData* GroupOf(CInfoTree& tree, void* node);
// Finds or creates the groups of path, unsorted, as groups of the project
// file; the node of the last one (null when it cannot be made).
void* InsertGroup(CInfoTree& tree, const CString& path, int state, int locked, int colour);
// The same for a group line, returning also (in found) the node its path
// reaches (CInfoTree::InsertGroupBelow): with from, a node a previous line's
// path reached, path holds only what follows that path and a backslash;
// without (null), path is the whole path from the top level.
void* InsertGroupLine(CInfoTree& tree, void* from, const CString& path, int state, int locked, int colour,
                      void*& found);
}  // namespace grouptree

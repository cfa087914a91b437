// CInfoTree: the object tree, the application's control 1. In this form it
// keeps named groups and items under parents, each item with the tree data
// of its object (not owned), finds them by handle or by path and deletes
// branches; its project part reads nothing yet.
// Threads: the browser's thread only.
#pragma once

#include <map>
#include <string>

#include "app/objects/control/ControlData.h"
#include "wximpl/string/String.h"

class CTreeData;

class CInfoTree : public CControlData {
 public:
  static constexpr unsigned long kTopLevel = 0xFFFF0000ul;

  int Load(COVProfile&, int) override { return 1; }
  // Forgets every group.
  void UnLoad() override { m_Groups.clear(); }
  // A new group under parent; its handle (never 0).
  unsigned long AddGroup(const char* name, unsigned long parent, int, int);
  // An item showing data (not owned) under parent; its handle (never 0).
  unsigned long AddItem(const char* name, unsigned long parent, CTreeData* data);
  // The group's name, or null when there is none.
  const char* FindItem(unsigned long item) const;
  // The item of a path: names from the top level down, joined by
  // backslashes; 0 when there is none.
  unsigned long FindItem(const CString& path) const;
  // Whether the value is a group or item of the tree.
  bool IsTreeItem(unsigned long item) const { return item != 0 && m_Groups.count(item) != 0; }
  // The item's tree data; null for item 0, a group or no item.
  CTreeData* GetTreeData(unsigned long item) const;
  // The selected item (0: none); 0 clears the selection.
  void SelectItem(unsigned long item) { m_nSelected = item; }
  unsigned long GetSelectedItem() const { return m_nSelected; }
  // Deletes the group and everything under it; 1 when it existed.
  int DeleteBranch(unsigned long item, int, int);
  // Non-zero when another group under the item's parent has the name.
  int IsNameExistBetweenBrothers(unsigned long item, const char* name, int);
  // The name with the tree's next running index: "name ##n".
  std::string MakeIndexedName(const char* name);
  // Renames the group; 0 when there is none.
  int SetItemText(unsigned long item, const char* text);
  // The group under which an imported project's groups go (0: none).
  void SetBaseGroupForImport(unsigned long item) { m_nBaseGroupForImport = item; }
  unsigned long GetBaseGroupForImport() const { return m_nBaseGroupForImport; }

 private:
  struct Group {
    std::string name;
    unsigned long parent;
    CTreeData* data = nullptr;
  };
  std::map<unsigned long, Group> m_Groups;
  unsigned long m_nNext = 1;
  int m_nNameIndex = 0;
  unsigned long m_nBaseGroupForImport = 0;
  unsigned long m_nSelected = 0;
};

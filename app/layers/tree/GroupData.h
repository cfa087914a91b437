// CGroupData: the data of a group of the object tree, kept by the group's
// tree item (made on the first request, freed with the item). In this form
// it knows its item, whether the group is locked (the item's flag), the icon
// index of a locked group and the group flags, which no group sets yet: no
// group is a feature layer or a streamed layer, and flying to a group does
// nothing.
// Threads: the browser's thread only.
#pragma once

class CTreeItem;

class CGroupData {
 public:
  CGroupData() = default;
  virtual ~CGroupData() = default;
  CGroupData(const CGroupData&) = delete;
  CGroupData& operator=(const CGroupData&) = delete;

  // Lets the tree items make and free group data; the object tree calls it
  // before it asks an item for its group.
  static void InstallInTreeItems();

  CGroupData* SetParentItem(CTreeItem* item) {
    m_pParentItem = item;
    return this;
  }
  CTreeItem* GetParentItem() const { return m_pParentItem; }
  // The parent item's locked flag (0 without parent item).
  int IsLocked() const;

  // The icon shown for a locked group is the stored index plus 11.
  void SetLockedGroupIconIndex(int index) { m_nLockedGroupIconIndex = index; }
  int GetLockedGroupIconIndex() const { return m_nLockedGroupIconIndex + 11; }

  // Group flag bits: 1 a feature layer, 2 a streamed layer.
  int IsLayer() const { return m_nGroupFlags & 1; }
  int IsStreamedLayer() const { return (m_nGroupFlags >> 1) & 1; }
  // The group's root layer; none while no group is a feature layer.
  CGroupData* GetRootLayer() { return IsLayer() ? this : nullptr; }
  // Flies to the group's viewpoint or its first object; 0 (nothing done).
  int FlyToGroup() { return 0; }

 protected:
  CTreeItem* m_pParentItem = nullptr;
  int m_nLockedGroupIconIndex = 0;
  int m_nGroupFlags = 0;
};

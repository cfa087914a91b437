// CTreeItem: what the object tree's control keeps at one node: the tree data
// of the object shown there (not owned) or the group data of a group
// (owned, made on the first request), the node's check box and lock, its
// colour, its stored state, the last object inserted under it, and the
// drawing of the check box, the selection frame, the object's icon and the
// padlock. The group data lies above this layer: the object tree installs
// how it is made and freed (SetGroupDataMaker), and how it is told its item
// and asked for its streamed layer (SetGroupDataLinks), before it asks for
// one.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/geometry/Point.h"
#include "wximpl/geometry/Rect.h"

class CDC;
class CGroupData;
class CStreamedLayer;
class CTreeData;

class CTreeItem {
 public:
  // Check-box and padlock colours (0xBBGGRR).
  static constexpr unsigned long kWhite = 0xFFFFFF;
  static constexpr unsigned long kBlack = 0x000000;
  static constexpr unsigned long kPartlyChecked = 0xC8C8C8;
  static constexpr unsigned long kLockOutline = 0x808080;
  static constexpr unsigned long kLockLight = 0x00FF00;

  // How group data is made for an item (it records the item as its
  // parent) and freed.
  using GroupDataMaker = CGroupData* (*)(CTreeItem* item);
  using GroupDataFreer = void (*)(CGroupData* data);
  // Tells group data its item and answers the group data.
  using GroupDataAdopter = CGroupData* (*)(CGroupData* data, CTreeItem* item);
  using GroupStreamedLayerSetter = void (*)(CGroupData* data, CStreamedLayer* layer);
  using GroupStreamedLayerGetter = CStreamedLayer* (*)(CGroupData* data);

  explicit CTreeItem(void* node) : m_pTreeControl(node) {}
  // Frees the group data.
  virtual ~CTreeItem();
  CTreeItem(const CTreeItem&) = delete;
  CTreeItem& operator=(const CTreeItem&) = delete;

  // The 12 by 12 check box left of the item.
  static CRect GetBoxRect(const CRect& item);
  int IsPointInCheckBox(const CRect& item, CPoint point) const;
  // Draws the check box (with one), the selection frame (when selected),
  // the object's icon (with tree data), else the padlock (when locked).
  void Draw(CDC* dc, const CRect& item, int selected, int extra);

  // Stores the state; with notify, the tree data shows its object when
  // the state is 1 and hides it otherwise.
  CTreeItem* SetChecked(int state, int notify);
  CTreeItem* SetLocked(int locked) {
    m_bLocked = locked;
    return this;
  }
  CTreeItem* SetTreeData(CTreeData* data) {
    m_pTreeData = data;
    return this;
  }
  CTreeItem* SetCheckBox(int has) {
    m_bHasCheckBox = has;
    return this;
  }
  int HaveCheckBox() const { return m_bHasCheckBox; }
  CTreeData* GetTreeData() const { return m_pTreeData; }
  // The group data of a group item, made on the first request; null for an
  // item that shows an object (or before a maker is installed).
  CGroupData* GetGroupData();
  // Takes the group data (owned; an earlier one is freed) and tells it this
  // item; answers the group data, null for null.
  CGroupData* SetGroupData(CGroupData* data);
  // The streamed layer of the item's group data when it has one, else of
  // its tree data; null (and nothing kept) with neither.
  void SetStreamedLayer(CStreamedLayer* layer);
  CStreamedLayer* GetStreamedLayer() const;
  // The node this item belongs to.
  void* GetNode() const { return m_pTreeControl; }
  static void SetGroupDataMaker(GroupDataMaker maker, GroupDataFreer freer);
  static void SetGroupDataLinks(GroupDataAdopter adopter, GroupStreamedLayerSetter setter,
                                GroupStreamedLayerGetter getter);

  CTreeData* m_pTreeData = nullptr;
  CGroupData* m_pGroupData = nullptr;
  int m_nChecked = 1;
  // The node (a handle of the tree's control).
  void* m_pTreeControl;
  int m_bHasCheckBox = 0;
  int m_nStateValue = 0;
  int m_nStateMask = 0;
  int m_bLocked = 0;
  unsigned long m_nColor = kWhite;
  // The last object item inserted under this group's node (none).
  void* m_hLastInsertedItem = nullptr;
  // The last object item inserted at the top level.
  static void* m_hRootLastInsertedItem;

 private:
  void DrawCheckBox(CDC* dc, const CRect& item);
  void DrawPadlock(CDC* dc, const CRect& item, int extra);

  static GroupDataMaker s_pMakeGroupData;
  static GroupDataFreer s_pFreeGroupData;
  static GroupDataAdopter s_pAdoptGroupData;
  static GroupStreamedLayerSetter s_pSetGroupStreamedLayer;
  static GroupStreamedLayerGetter s_pGetGroupStreamedLayer;
};

// Window enumeration callbacks that hand a tree command on: a window whose
// parent is the application's main window (EnumWindowsProc), or any window
// (EnumChildWindowsProc), is sent message 2 for command 33101 and message 1
// for any other. Both answer 1, so that the enumeration goes on.
int EnumWindowsProc(void* window, int command);
int EnumChildWindowsProc(void* window, int command);

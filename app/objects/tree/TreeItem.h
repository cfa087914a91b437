// CTreeItem: what the object tree's control keeps at one node: the tree data
// of the object shown there (not owned), the node's check box and lock, its
// colour, and the drawing of the check box, the selection frame, the
// object's icon and the padlock.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/geometry/Point.h"
#include "wximpl/geometry/Rect.h"

class CDC;
class CTreeData;

class CTreeItem {
 public:
  // Check-box and padlock colours (0xBBGGRR).
  static constexpr unsigned long kWhite = 0xFFFFFF;
  static constexpr unsigned long kBlack = 0x000000;
  static constexpr unsigned long kPartlyChecked = 0xC8C8C8;
  static constexpr unsigned long kLockOutline = 0x808080;
  static constexpr unsigned long kLockLight = 0x00FF00;

  explicit CTreeItem(void* treeControl) : m_pTreeControl(treeControl) {}
  virtual ~CTreeItem() = default;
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

  CTreeData* m_pTreeData = nullptr;
  int m_nChecked = 1;
  void* m_pTreeControl;
  int m_bHasCheckBox = 0;
  int m_bLocked = 0;
  unsigned long m_nColor = kWhite;
  // The last item inserted at the root.
  static void* m_hRootLastInsertedItem;

 private:
  void DrawCheckBox(CDC* dc, const CRect& item);
  void DrawPadlock(CDC* dc, const CRect& item, int extra);
};

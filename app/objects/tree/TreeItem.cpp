/*
 * Keeps the data behind one node of the object tree and paints the marks on its row. A node stands
 * either for an object, whose tree data is only referenced, or for a group, whose group data the
 * item owns. Group data is an unknown type here, so it is reached only through static function
 * pointers that all items share; until these are installed, the group paths answer null or do
 * nothing. Drawing and hit testing both get the check box from GetBoxRect, so the painted box and
 * the clickable box stay the same.
 */
#include "app/objects/tree/TreeItem.h"

#include "app/base/services/AppServices.h"
#include "app/objects/tree/TreeData.h"
#include "wximpl/gdi/DC.h"
#include "wximpl/gdi/GdiObjects.h"
#include "wximpl/inert/WindowHandles.h"

void* CTreeItem::m_hRootLastInsertedItem = nullptr;
CTreeItem::GroupDataMaker CTreeItem::s_pMakeGroupData = nullptr;
CTreeItem::GroupDataFreer CTreeItem::s_pFreeGroupData = nullptr;
CTreeItem::GroupDataAdopter CTreeItem::s_pAdoptGroupData = nullptr;
CTreeItem::GroupStreamedLayerSetter CTreeItem::s_pSetGroupStreamedLayer = nullptr;
CTreeItem::GroupStreamedLayerGetter CTreeItem::s_pGetGroupStreamedLayer = nullptr;

namespace {
constexpr int kBoxSize = 12;
}  // namespace

CTreeItem::~CTreeItem() {
  // The tree data is left alone because the item does not own it.
  if (m_pGroupData && s_pFreeGroupData) s_pFreeGroupData(m_pGroupData);
}

void CTreeItem::SetGroupDataMaker(GroupDataMaker maker, GroupDataFreer freer) {
  s_pMakeGroupData = maker;
  s_pFreeGroupData = freer;
}

CGroupData* CTreeItem::GetGroupData() {
  // Making is put off until someone asks, and an item with tree data never gets group data this
  // way. While no maker is installed the answer is null and a later call tries again.
  if (!m_pGroupData && !m_pTreeData && s_pMakeGroupData) m_pGroupData = s_pMakeGroupData(this);
  return m_pGroupData;
}

void CTreeItem::SetGroupDataLinks(GroupDataAdopter adopter, GroupStreamedLayerSetter setter,
                                  GroupStreamedLayerGetter getter) {
  s_pAdoptGroupData = adopter;
  s_pSetGroupStreamedLayer = setter;
  s_pGetGroupStreamedLayer = getter;
}

CGroupData* CTreeItem::SetGroupData(CGroupData* data) {
  // Handing in the pointer already held must not free it, or the item would go on using freed
  // data.
  if (data != m_pGroupData && m_pGroupData && s_pFreeGroupData) s_pFreeGroupData(m_pGroupData);
  m_pGroupData = data;
  if (!data) return nullptr;
  return s_pAdoptGroupData ? s_pAdoptGroupData(data, this) : data;
}

void CTreeItem::SetStreamedLayer(CStreamedLayer* layer) {
  // Group data takes precedence: when it exists, the layer never falls through to the tree data,
  // even without a setter. GetStreamedLayer chooses in the same order, so both reach the same
  // holder.
  if (m_pGroupData) {
    if (s_pSetGroupStreamedLayer) s_pSetGroupStreamedLayer(m_pGroupData, layer);
  } else if (m_pTreeData) {
    m_pTreeData->SetStreamedLayer(layer);
  }
}

CStreamedLayer* CTreeItem::GetStreamedLayer() const {
  if (m_pGroupData) return s_pGetGroupStreamedLayer ? s_pGetGroupStreamedLayer(m_pGroupData) : nullptr;
  return m_pTreeData ? m_pTreeData->GetStreamedLayer() : nullptr;
}

CRect CTreeItem::GetBoxRect(const CRect& item) {
  CRect box;
  box.left = item.left - 33;
  box.right = item.left - 21;
  // The difference taken as unsigned and halved by a shift (an item lower
  // than the box puts it far below; the sum wraps instead of overflowing).
  const unsigned spare = static_cast<unsigned>(item.bottom - item.top) - kBoxSize;
  // An item from top 100 to bottom 118 leaves 18 - 12 = 6 spare, so the box runs from 103 to 115.
  box.top = static_cast<int>(static_cast<unsigned>(item.top) + (spare >> 1));
  box.bottom = box.top + kBoxSize;
  return box;
}

int CTreeItem::IsPointInCheckBox(const CRect& item, CPoint point) const {
  const CRect box = GetBoxRect(item);
  // Right and bottom are excluded: with item.left 100 the box covers x from 67 to 78.
  return point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom;
}

CTreeItem* CTreeItem::SetChecked(int state, int notify) {
  m_nChecked = state;
  // Only state 1 shows the object; the partly checked state hides it just as 0 does. A group item
  // has no tree data and merely stores the state.
  if (notify && m_pTreeData) m_pTreeData->Show(state == 1);
  return this;
}

void CTreeItem::DrawCheckBox(CDC* dc, const CRect& item) {
  const CRect box = GetBoxRect(item);
  dc->FillSolidRect(&box, kWhite);
  CBrush frame(kBlack);
  dc->FrameRect(&box, &frame);
  if (m_nChecked == 0) return;
  CPen pen;
  pen.CreatePen(0, 1, m_nChecked == 1 ? kBlack : kPartlyChecked);
  CPen* old = dc->SelectObject(&pen);
  // Three strokes, each one pixel lower, make the tick thick. For a box at 67,103 to 79,115 the
  // first runs from 76,105 through 72,110 towards 69,107.
  for (int i = 0; i < 3; ++i) {
    dc->MoveTo(box.right - 3, box.top + 2 + i);
    dc->LineTo(box.left + 5, box.bottom - 5 + i);
    dc->LineTo(box.left + 2, box.bottom - 8 + i);
  }
  // The old pen goes back before the local pen is destroyed, as a pen must not be deleted while
  // selected.
  dc->SelectObject(old);
}

void CTreeItem::DrawPadlock(CDC* dc, const CRect& item, int extra) {
  const int x = item.left - 44, y = item.top + 4;
  CRect body(x, y, x + 9, y + 11);
  dc->FillSolidRect(&body, kWhite);
  // The outline of the lower part.
  for (int i = 0; i < 9; ++i) {
    dc->SetPixel(x + i, y + 5, kLockOutline);
    dc->SetPixel(x + i, y + 10, kLockOutline);
  }
  for (int j = 5; j <= 10; ++j) {
    dc->SetPixel(x, y + j, kLockOutline);
    dc->SetPixel(x + 8, y + j, kLockOutline);
  }
  if (extra) {
    dc->SetPixel(x + 4, y + 7, kLockOutline);
    dc->SetPixel(x + 4, y + 8, kLockOutline);
  }
  // The shackle, in the item's colour.
  CPen pen;
  pen.CreatePen(0, 1, m_nColor);
  CPen* old = dc->SelectObject(&pen);
  // LineTo leaves out its end pixel, so each leg covers y + 5 up to y + 2. The legs are drawn
  // after the outline and recolour it where they meet it.
  dc->MoveTo(x + 2, y + 5);
  dc->LineTo(x + 2, y + 1);
  dc->MoveTo(x + 6, y + 5);
  dc->LineTo(x + 6, y + 1);
  dc->MoveTo(x + 3, y);
  dc->LineTo(x + 6, y);
  dc->MoveTo(x + 3, y + 1);
  dc->LineTo(x + 6, y + 1);
  dc->SelectObject(old);
  dc->SetPixel(item.left - 6, item.top + 5, kLockLight);
}

void CTreeItem::Draw(CDC* dc, const CRect& item, int selected, int extra) {
  if (!dc) return;
  if (m_bHasCheckBox) DrawCheckBox(dc, item);
  if (selected) {
    CBrush frame(kBlack);
    dc->FrameRect(&item, &frame);
  }
  // Tree data wins over the lock: a locked item that shows an object gets its icon and no padlock.
  if (m_pTreeData) {
    const CRect icon(item.left - 19, item.top + 1, 14, 14);
    m_pTreeData->DrawOnTreeIcon(dc, icon);
  } else if (m_bLocked) {
    DrawPadlock(dc, item, extra);
  }
}

namespace {
constexpr int kCmdTreeWindowsOff = 33101;

void SendTreeCommand(void* window, int command) {
  SendMessage(window, command == kCmdTreeWindowsOff ? 2u : 1u, 0, 0);
}
}  // namespace

int EnumWindowsProc(void* window, int command) {
  // Without a main window no window is its child (a parentless window is
  // not one).
  void* main = AppServices().GetMainWindow();
  if (window && main && GetParent(window) == main) SendTreeCommand(window, command);
  return 1;
}

int EnumChildWindowsProc(void* window, int command) {
  if (window) SendTreeCommand(window, command);
  return 1;
}

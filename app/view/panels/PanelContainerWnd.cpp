// CPanelContainerWnd: the main view and the panels' room.
#include "app/view/panels/PanelContainerWnd.h"

#include <algorithm>

#include "app/objects/control/ControlData.h"

namespace {

// Shares the container's client area between the panels in its slots and one main view.
// RefreshPanels does the layout: it starts from the client rectangle, cuts each panel's strip off
// it and gives the rest to the main view. Adding a panel and resizing the container both end
// there, and panels call it themselves when they finish a slide or are docked. The container owns
// its panels, not the view.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// a minus b where the remainder is a rectangle (b spans a along one side);
// otherwise a is left as it is.
RECT Subtract(const RECT& a, const RECT& b) {
  if (Empty(a) || Empty(b)) return a;
  // The overlap, not b itself, is cut off, so a panel that sticks out of the area works too: (0,
  // 0, 800, 600) minus (0, -100, 800, 12) leaves (0, 12, 800, 600).
  const RECT i{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  if (Empty(i)) return a;
  RECT r = a;
  if (i.left == a.left && i.right == a.right) {
    if (i.top == a.top) r.top = i.bottom;
    else if (i.bottom == a.bottom) r.bottom = i.top;
  } else if (i.top == a.top && i.bottom == a.bottom) {
    if (i.left == a.left) r.left = i.right;
    else if (i.right == a.right) r.right = i.left;
  }
  if (Empty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

}  // namespace

namespace {
CWnd* MainViewOfContainer(CWnd* window) {
  auto* container = dynamic_cast<CPanelContainerWnd*>(window);
  return container ? container->GetMainView() : nullptr;
}
}  // namespace

CPanelContainerWnd::CPanelContainerWnd() { CControlData::SetPanelContainerContent(&MainViewOfContainer); }

CPanelContainerWnd::~CPanelContainerWnd() { OnDestroy(); }

int CPanelContainerWnd::AddPanel(int index, int height, CWnd* content, CString caption) {
  if (index < 0 || index >= kSlots || !content || m_pPanels[index]) return 0;
  auto* panel = new CPanelWnd(this);
  panel->Create(nullptr, "PanelWnd", 0, RECT{0, 0, 0, 0}, this, kPanelIdBase + index);
  m_pPanels[index] = panel;
  // Init sets the side, without which GetPanelRect is empty, so it must run before the layout.
  panel->Init(index, height, content, caption);
  RefreshPanels();
  return 1;
}

void CPanelContainerWnd::RefreshPanels() {
  RECT remaining = m_rcClient;
  for (CPanelWnd* panel : m_pPanels) {
    if (!panel) continue;
    panel->m_rcWindow = panel->GetPanelRect();
    panel->MoveWindow(&panel->m_rcWindow, TRUE);
    // An undocked panel costs the view only its bar even while open, and then overlaps it; a
    // docked one costs its full height.
    remaining = Subtract(remaining, panel->m_bDocked ? panel->GetPanelRect() : panel->GetMinimizedPanelRect());
  }
  if (m_pMainView) {
    m_rcMainView = remaining;
    m_pMainView->MoveWindow(&remaining, TRUE);
  }
}

RECT CPanelContainerWnd::GetViewableClientRect() const {
  if (!m_pMainView) return RECT{0, 0, 0, 0};
  // In the container's coordinates, then back to the main view's.
  RECT view = m_rcMainView;
  // The panels' actual rectangles count here, so an open undocked panel reduces the result.
  for (CPanelWnd* panel : m_pPanels)
    if (panel && panel->m_bVisible) view = Subtract(view, panel->m_rcWindow);
  if (Empty(view)) return RECT{0, 0, 0, 0};
  return RECT{view.left - m_rcMainView.left, view.top - m_rcMainView.top, view.right - m_rcMainView.left,
              view.bottom - m_rcMainView.top};
}

void CPanelContainerWnd::ShowPanel(int index, int) {
  if (CPanelWnd* panel = GetPanel(index)) {
    panel->ShowWindow(0);
    panel->m_bVisible = 0;
  }
}

int CPanelContainerWnd::IsPanelExist(int index) const { return GetPanel(index) != nullptr; }

void CPanelContainerWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  m_rcClient = RECT{0, 0, cx, cy};
  RefreshPanels();
}

void CPanelContainerWnd::OnDestroy() {
  CWnd::OnDestroy();
  for (CPanelWnd*& panel : m_pPanels) {
    delete panel;
    // A cleared slot lets the destructor run this again after an earlier destroy.
    panel = nullptr;
  }
}

// CPanelWnd: a sliding panel of the container.
#include <algorithm>

#include "app/view/panels/PanelContainerWnd.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/gdi/DC.h"
#include "wximpl/gdi/GdiObjects.h"

namespace {

// The block copy that takes the source as it is, and the transparent
// background of text.
constexpr DWORD kSrcCopy = 0x00CC0020;
constexpr int kTransparent = 1;

// The right and bottom edges are outside, so no point lies in an empty rectangle; the hit tests
// rely on this when a panel has no bar or pin.
bool Inside(const RECT& r, CPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

CBitmap CPanelWnd::m_bmpHBar, CPanelWnd::m_bmpHGrabberBar, CPanelWnd::m_bmpHPin1, CPanelWnd::m_bmpHPin2,
    CPanelWnd::m_bmpHPin3, CPanelWnd::m_bmpHPin4;
CBitmap CPanelWnd::m_bmpVBar, CPanelWnd::m_bmpVGrabberBar, CPanelWnd::m_bmpVPin1;
int CPanelWnd::m_bPicturesLoaded = 0;

void CPanelWnd::Init(int side, int height, CWnd* content, CString caption) {
  if (side > 3 || side < 0) return;
  m_strCaption = caption;
  m_nSide = side;
  // A content height of 100 gives a full height of 112.
  m_nFullHeight = height + kBarHeight;
  if ((side == 0 || side == 3) && !m_bPicturesLoaded) {
    m_bmpHBar.LoadBitmap(kBmpHBar);
    m_bmpHGrabberBar.LoadBitmap(kBmpHGrabberBar);
    CBitmap* pins[] = {&m_bmpHPin1, &m_bmpHPin2, &m_bmpHPin3, &m_bmpHPin4};
    for (UINT i = 0; i < 4; ++i) pins[i]->LoadBitmap(kBmpHPin1 + i);
    m_bPicturesLoaded = 1;
  }
  // The window's context is needed only as the model for the memory one, so it is released at
  // once.
  CDC* own = GetDC();
  m_MemDC.CreateCompatibleDC(own);
  if (own) ReleaseDC(own);
  m_pContent = content;
  if (content) {
    // The panel becomes its parent; commands still reach its owner.
    CWnd* owner = content->GetOwner();
    content->SetParent(this);
    content->SetOwner(owner);
    content->ShowWindow(0);
  }
}

RECT CPanelWnd::ClientRect() const {
  return RECT{0, 0, m_rcWindow.right - m_rcWindow.left, m_rcWindow.bottom - m_rcWindow.top};
}

RECT CPanelWnd::GetBarRect() const {
  RECT r = ClientRect();
  // The bar sits on the edge facing the view, the part that stays in sight when the panel is slid
  // away.
  if (m_nSide == 0) r.top = r.bottom - kBarHeight;
  else if (m_nSide == 3) r.bottom = r.top + kBarHeight;
  else r = RECT{0, 0, 0, 0};
  return r;
}

RECT CPanelWnd::GetPinRect() const {
  // With an empty pin no click can undo the docking, and OnEraseBkgnd draws no pin.
  if (m_bDockedForGood || (m_nSide != 0 && m_nSide != 3)) return RECT{0, 0, 0, 0};
  RECT bar = GetBarRect();
  bar.left = bar.right - kPinWidth;
  return bar;
}

RECT CPanelWnd::GetPanelRect() const {
  const RECT c = m_pContainer ? m_pContainer->GetContainerClientRect() : RECT{0, 0, 0, 0};
  // The panel keeps its size and slides past the container's edge: with a full height of 112 it
  // spans -100 to 12 when closed and 0 to 112 when open.
  if (m_nSide == 0) return RECT{0, m_nCurrentHeight - m_nFullHeight, c.right, m_nCurrentHeight};
  // The mirror image at the bottom: in a container 600 high the same panel spans 588 to 700 when
  // closed and 488 to 600 when open.
  if (m_nSide == 3) return RECT{0, c.bottom - m_nCurrentHeight, c.right, c.bottom + m_nFullHeight - m_nCurrentHeight};
  return RECT{0, 0, 0, 0};
}

RECT CPanelWnd::GetMinimizedPanelRect() const {
  const RECT c = m_pContainer ? m_pContainer->GetContainerClientRect() : RECT{0, 0, 0, 0};
  const int width = c.right - c.left;
  if (m_nSide == 0) return RECT{0, 0, width, kBarHeight};
  if (m_nSide == 3) return RECT{0, c.bottom - kBarHeight, width, c.bottom};
  return RECT{0, 0, 0, 0};
}

void CPanelWnd::Place() {
  m_rcWindow = GetPanelRect();
  MoveWindow(&m_rcWindow, TRUE);
}

void CPanelWnd::StartAnimation() {
  // A slide under way is not restarted, and a docked panel does not slide.
  if (m_bDocked || m_bAnimating) return;
  m_bAnimating = 1;
  StartTimer(kTimerSlide, kSlideMs);
  // The first step is taken at once, not after the first tick.
  Animate();
}

void CPanelWnd::Animate() {
  if (m_bDocked || !m_bAnimating) return;
  bool ended = false;
  // The flag changes only when a slide ends, so during the slide it still tells the starting state
  // and thereby the direction.
  if (m_bCollapsed) {
    m_nCurrentHeight += kSlideStep;
    // The comparison is strict: from 12 to a full height of 112, ten steps reach 112 exactly, and
    // the eleventh goes to 122, is cut back and ends the slide.
    if (m_nCurrentHeight > m_nFullHeight) {
      m_nCurrentHeight = m_nFullHeight;
      m_bCollapsed = 0;
      ended = true;
    }
  } else {
    m_nCurrentHeight -= kSlideStep;
    if (m_nCurrentHeight <= kBarHeight - 1) {
      m_nCurrentHeight = kBarHeight;
      m_bCollapsed = 1;
      // Once closed, the panel asks for the hover delay again before it opens.
      m_bHoverDelay = 1;
      ended = true;
    }
  }
  if (ended) {
    // One timer serves both the slide steps and the wait before closing, so the step interval is
    // dropped before the long one is set. After a closing slide the long tick finds nothing to
    // animate.
    StopTimer(kTimerSlide);
    m_bAnimating = 0;
    if (m_pContainer) m_pContainer->RefreshPanels();
    // The automatic close.
    StartTimer(kTimerSlide, kOpenMs + m_nExtraOpenMs);
    // The extra time counts for one opening only.
    m_nExtraOpenMs = 0;
  }
  Place();
}

bool CPanelWnd::CursorOverPanel() const {
  tagPOINT at{0, 0};
  if (!GetCursorPos(&at)) return false;
  ScreenToClient(&at);
  return m_bVisible && Inside(m_rcWindow, CPoint(at.x, at.y));
}

void CPanelWnd::OnTimer(UINT id) {
  if (id == kTimerSlide) {
    // This is the tick that ends the open time. With the cursor away it turns into a closing
    // slide; with the cursor over the panel Animate returns at once and the interval stays set for
    // another try.
    if (!m_bCollapsed && !m_bAnimating) {
      if (!CursorOverPanel()) {
        m_bAnimating = 1;
        StartTimer(kTimerSlide, kSlideMs);
      }
    }
    Animate();
  } else if (id == kTimerHover) {
    StopTimer(kTimerHover);
    if (CursorOverPanel()) {
      // The delay has been served, so until the panel closes again a move over the bar starts the
      // slide directly.
      m_bHoverDelay = 0;
      StartAnimation();
    }
  }
  CWnd::OnTimer(id);
}

void CPanelWnd::OnMouseMove(UINT flags, CPoint point) {
  const RECT bar = GetBarRect(), pin = GetPinRect();
  const bool onPin = Inside(pin, point);
  const bool inGrab = Inside(bar, point) && !onPin;
  if (!m_bCollapsed) StopTimer(kTimerSlide);
  if (m_bCollapsed && inGrab) {
    if (m_bHoverDelay)
      StartTimer(kTimerHover, kHoverMs);
    else
      StartAnimation();
  }
  if (onPin) {
    if (m_nPinState == kPinUp) m_nPinState = kPinUpHot;
    if (m_nPinState == kPinDown) m_nPinState = kPinDownHot;
    Invalidate(FALSE);
    // With the capture the panel still gets mouse moves after the cursor leaves it, which is how
    // the branch below can put the pin's plain look back.
    SetCapture();
  } else if (GetCapture() == this) {
    if (m_nPinState == kPinUpHot) m_nPinState = kPinUp;
    if (m_nPinState == kPinDownHot) m_nPinState = kPinDown;
    Invalidate(FALSE);
    ReleaseCapture();
  }
  CWnd::OnMouseMove(flags, point);
}

void CPanelWnd::OnLButtonUp(UINT flags, CPoint point) {
  if (Inside(GetPinRect(), point)) {
    // The pin keeps its lit look while the cursor stays on it.
    const int before = m_nPinState;
    // The old state is read before Dock, which resets the pin to a plain look, and the lit variant
    // is put back afterwards.
    if (before == kPinUp || before == kPinUpHot) {
      Dock(1, 0);
      m_nPinState = before == kPinUp ? kPinDown : kPinDownHot;
    } else {
      Dock(0, 0);
      m_nPinState = before == kPinDown ? kPinUp : kPinUpHot;
    }
  } else if (Inside(GetBarRect(), point)) {
    // A click on the rest of the bar slides the panel the other way, open or closed.
    StartAnimation();
  }
  CWnd::OnLButtonUp(flags, point);
}

int CPanelWnd::Dock(int docked, int forGood) {
  const int previous = m_bDocked;
  m_bDocked = docked;
  m_bDockedForGood = forGood;
  m_nCurrentHeight = docked ? m_nFullHeight : kBarHeight;
  m_bCollapsed = docked ? 0 : 1;
  // The layout reads the docked flag and the current height, so both are set before it. Docking
  // and undocking jump to the end position without a slide.
  if (m_pContainer) m_pContainer->RefreshPanels();
  m_nPinState = docked ? kPinDown : kPinUp;
  Invalidate(TRUE);
  return previous;
}

void CPanelWnd::OpenPanel(int ms) {
  if (m_bDocked) return;
  // Only the time beyond the standard 3000 ms is kept: 5000 gives 2000 extra. Animate adds it when
  // the opening slide ends.
  if (ms >= kOpenMs) m_nExtraOpenMs = ms - kOpenMs;
  if (m_bCollapsed) {
    StartAnimation();
  } else if (m_nCurrentHeight == m_nFullHeight) {
    // The panel is already fully open, so just the wait before closing starts over.
    StartTimer(kTimerSlide, kOpenMs + m_nExtraOpenMs);
    m_nExtraOpenMs = 0;
  }
}

void CPanelWnd::ClosePanel() {
  if (m_bDocked || m_bCollapsed) return;
  // Nothing moves yet: the short interval brings the closing tick forward, and OnTimer still holds
  // the panel open while the cursor is over it.
  StartTimer(kTimerSlide, kQuickCloseMs);
  m_nExtraOpenMs = 0;
}

void CPanelWnd::FastOpenPanel(int open) {
  // Nothing to do when the panel is already in the wanted state.
  if (m_bDocked || (open ? !m_bCollapsed : m_bCollapsed)) return;
  m_bCollapsed = open ? 0 : 1;
  // The end position is set directly, without steps and without touching the timer.
  m_nCurrentHeight = open ? m_nFullHeight : kBarHeight;
  if (m_pContainer) m_pContainer->RefreshPanels();
}

void CPanelWnd::OnWindowPosChanging(WINDOWPOS* pos) {
  // The panel stays on top of the view.
  if (pos) pos->hwndInsertAfter = nullptr;
  CWnd::OnWindowPosChanging(pos);
}

void CPanelWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (m_pContent && (m_nSide == 0 || m_nSide == 3)) {
    // Placed by its corner and size: under a top panel's bar, over a
    // bottom panel's.
    const int top = m_nSide == 0 ? 0 : kBarHeight;
    // For a panel 112 high the content spans 0 to 100 at the top side and 12 to 112 at the bottom
    // side.
    m_rcContent = RECT{0, top, cx, top + cy - kBarHeight};
    m_pContent->MoveWindow(0, top, cx, cy - kBarHeight, TRUE);
  }
}

BOOL CPanelWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (CWnd* owner = m_pContent ? m_pContent->GetOwner() : nullptr) return owner->OnCmdMsg(id, code, extra, handlerInfo);
  return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CPanelWnd::OnEraseBkgnd(CDC* dc) {
  if (dc && (m_nSide == 0 || m_nSide == 3)) {
    const RECT bar = GetBarRect();
    const int width = bar.right - bar.left;
    const auto blit = [&](CBitmap* picture, int x, int y, int w, int h) {
      CBitmap* old = m_MemDC.SelectObject(picture);
      dc->BitBlt(x, y, w, h, &m_MemDC, 0, 0, kSrcCopy);
      // GDI lets a bitmap be selected into one context at a time, and these pictures are shared by
      // the panels, so each is deselected right after its copy.
      m_MemDC.SelectObject(old);
    };
    blit(&m_bmpHBar, bar.left, bar.top, width, kBarHeight);
    // At a width of 1200 the second copy starts at 1000 and covers the last 200 pixels.
    if (width >= kBarPictureWidth) blit(&m_bmpHBar, bar.left + kBarPictureWidth, bar.top, width - kBarPictureWidth, kBarHeight);
    // The grabber is centred: on a bar 800 wide it starts at 385.
    blit(&m_bmpHGrabberBar, bar.left + (width - kGrabberWidth) / 2, bar.top, kGrabberWidth, kBarHeight);
    CBitmap* pins[] = {&m_bmpHPin1, &m_bmpHPin2, &m_bmpHPin3, &m_bmpHPin4};
    const RECT pin = GetPinRect();
    // States 1 to 4 map to pictures 0 to 3.
    if (m_nPinState >= kPinUp && m_nPinState <= kPinDownHot && pin.right > pin.left)
      blit(pins[m_nPinState - 1], pin.left, pin.top, pin.right - pin.left, pin.bottom - pin.top);
    dc->SetTextColor(kCaptionColour);
    dc->SetBkMode(kTransparent);
    dc->TextOut(bar.left + 10, bar.top - 1, m_strCaption);
  }
  return CWnd::OnEraseBkgnd(dc);
}

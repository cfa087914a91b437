// CRenderToolTip: following the object under the cursor, the show and
// display timers on the view's clock, and the text's layout.
#include "app/view/window/RenderToolTip.h"

#include <algorithm>
#include <cstddef>

#include "app/objects/store/Army2.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/view/cursor/FrameClock.h"
#include "app/view/window/RenderWnd.h"
#include "wximpl/gdi/DC.h"
#include "wximpl/geometry/Rect.h"

namespace {

// The timer's id; id 2 empties the text instead of showing it.
constexpr UINT kTimerTip = 1;
constexpr UINT kTimerClear = 2;
// The text's line height and character cell where no font can be
// measured (the toolkit runs without its GUI).
constexpr int kLineHeight = 16;
constexpr int kCharWidth = 7;
// The tooltip's background, its text colour and the stock font it uses.
constexpr DWORD kBackground = 0xE6FFFF;
constexpr DWORD kTextColour = 0;
constexpr int kStockFont = 0;
// The text's inset from the window's corner.
constexpr int kInset = 2;

}  // namespace

int CRenderToolTip::Create() { return 1; }

void CRenderToolTip::SetTimer1(int ms) { m_dTimerDue = ViewTickCount() + ms; }

void CRenderToolTip::Hide() {
  KillTimer1();
  ShowWindow(0);
}

void CRenderToolTip::Draw() {
  if (!m_pRender) return;
  // The cursor is never over the tooltip window itself: it is not made on
  // this platform.
  if (!m_pRender->IsCursorAboveRender()) return;
  const unsigned object = m_pRender->m_nObjectUnderCursor;
  if (object == kNone) {
    m_nObject = kNone;
    if (m_nState != kHidden) {
      m_nState = kHidden;
      Hide();
    }
    return;
  }
  m_bOnContour = 0;
  if (object == m_nObject) return;
  m_nObject = object;
  IArmyMan* entry = m_pArmy ? m_pArmy->GetArmyMan(object) : nullptr;
  m_strText = entry ? entry->GetToolTipText() : CString();
  if (!m_strText.IsEmpty()) {
    if (m_nState != kHidden) Hide();
    m_nState = kWaiting;
    SetTimer1(m_nShowDelay);
  } else {
    m_nState = kHidden;
    Hide();
  }
}

void CRenderToolTip::MouseMove() {
  tagPOINT p{0, 0};
  GetCursorPos(&p);
  if (p.x != m_PrevPoint.x || p.y != m_PrevPoint.y) {
    m_PrevPoint = CPoint(p.x, p.y);
    if (m_bOnContour) {
      m_nState = kHidden;
      Hide();
    }
    KillTimer1();
    m_bOnContour = 0;
  }
  if (m_nState == kShown && !m_bOnContour) {
    KillTimer1();
    SetTimer1(m_nShowTime);
  }
}

void CRenderToolTip::Kill() {
  if (m_nState != kHidden) {
    m_nState = kHidden;
    KillTimer1();
  }
  ShowWindow(0);
}

void CRenderToolTip::SetTimes(int showDelay, int showTime) {
  if (showDelay >= 0) m_nShowDelay = showDelay;
  if (showTime >= 0) m_nShowTime = showTime;
}

int CRenderToolTip::IsCursorOnContour(CString& text) {
  text = CString();
  m_bOnContour = 0;
  return 0;
}

void CRenderToolTip::OnTimer(UINT id) {
  KillTimer1();
  if (!m_pRender || m_pRender->IsCursorAboveRender()) {
    if (m_nState == kWaiting) {
      if (id == kTimerClear) {
        m_strText = CString();
        m_bOnContour = 0;
      } else {
        m_nState = kShown;
        InitTooltip();
        SetTimer1(m_nShowTime);
      }
    } else if (m_nState == kShown) {
      m_nState = kHidden;
      Hide();
    }
  }
  CWnd::OnTimer(id);
}

std::vector<CString> CRenderToolTip::SplitLines(const CString& text) {
  const std::string s(static_cast<const char*>(text));
  std::vector<CString> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t cr = s.find('\r', start);
    const std::size_t lf = s.find('\n', start);
    if (cr == std::string::npos || lf == std::string::npos) break;
    const std::size_t brk = std::min(cr, lf);
    lines.emplace_back(s.substr(start, brk - start).c_str());
    start = brk + 2;
    if (start > s.size()) start = s.size();
  }
  lines.emplace_back(s.substr(start).c_str());
  return lines;
}

void CRenderToolTip::InitTooltip() {
  // The extents come from the drawing context's font. The line height is
  // the height of the whole text set on one line (the breaks are not
  // drawn); without the toolkit's GUI nothing can be measured and a fixed
  // line height and character cell stand in.
  m_Lines = SplitLines(m_strText);
  CDC* windowDc = GetDC();
  CDC ownDc;
  CDC& dc = windowDc ? *windowDc : ownDc;
  dc.SelectStockObject(kStockFont);
  CString whole;
  for (const CString& line : m_Lines) whole += line;
  const int measured = dc.GetTextExtent(whole).cy;
  const bool fixed = measured <= 0;
  const int lineHeight = fixed ? kLineHeight : measured;
  int width = 0;
  for (const CString& line : m_Lines) {
    const int lineWidth =
        fixed ? static_cast<int>(line.GetLength()) * kCharWidth : static_cast<int>(dc.GetTextExtent(line).cx);
    width = std::max(width, lineWidth);
  }
  const int n = static_cast<int>(m_Lines.size());
  m_nLineHeight = lineHeight;
  m_nHeight = n * lineHeight + 10;
  m_WindowSize = CSize(width + 6, n * lineHeight + 6);
  tagPOINT p{0, 0};
  GetCursorPos(&p);
  SetWindowPos(&wndTop, p.x, p.y - m_nHeight, m_WindowSize.cx, m_WindowSize.cy, 0);
}

void CRenderToolTip::OnPaint() {
  CPaintDC dc(this);
  Paint(dc);
}

void CRenderToolTip::Paint(CDC& dc) {
  dc.SelectStockObject(kStockFont);
  dc.SetBkColor(kBackground);
  dc.SetTextColor(kTextColour);
  // The window made on this platform has no client rectangle of its own:
  // the size InitTooltip gave it stands in.
  CRect client(0, 0, 0, 0);
  GetClientRect(&client);
  if (client.Width() <= 0 || client.Height() <= 0) client = CRect(0, 0, m_WindowSize.cx, m_WindowSize.cy);
  dc.FillSolidRect(&client, kBackground);
  for (std::size_t i = 0; i < m_Lines.size(); ++i)
    dc.TextOut(kInset, static_cast<int>(i) * m_nLineHeight + kInset, m_Lines[i]);
}

void CRenderToolTip::OnLButtonDown(UINT flags, CPoint point) {
  tagPOINT p{point.x, point.y};
  ClientToScreen(&p);
  SetWindowPos(&wndTop, p.x, p.y - m_nHeight, 0, 0, SWP_NOSIZE);
  CWnd::OnLButtonDown(flags, point);
}

void CRenderToolTip::OnMouseMove(UINT flags, CPoint point) {
  tagPOINT p{point.x, point.y};
  ClientToScreen(&p);
  SetWindowPos(&wndTop, p.x, p.y - m_nHeight, 0, 0, SWP_NOSIZE);
  CWnd::OnMouseMove(flags, point);
}

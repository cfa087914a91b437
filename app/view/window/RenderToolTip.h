// CRenderToolTip: the small window that shows the tooltip text of the scene
// object under the mouse cursor. Each frame Draw follows the object under
// the cursor: a new object with a text arms the show timer (200 ms); the
// timer shows the text and arms the display time (5000 ms), after which it
// hides; a mouse move while shown restarts the display time. Moving to
// another object hides at once and re-arms the show delay.
//
// This platform creates no child window and fires no timers: the window
// operations do nothing, and the timer is a deadline on the view's clock
// (FrameClock.h) that tests fire by calling OnTimer. The state below is
// what the user would see.
// Threads: the browser's thread only.
#pragma once

#include <vector>

#include "wximpl/geometry/Size.h"
#include "wximpl/string/String.h"
#include "wximpl/window/Wnd.h"

class CRenderWnd;
class CArmy2;
class CDC;

class CRenderToolTip : public CWnd {
 public:
  // The states: hidden, waiting to show, shown.
  enum { kHidden = 0, kWaiting = 1, kShown = 2 };
  static constexpr unsigned kNone = static_cast<unsigned>(-1);

  CRenderToolTip() = default;
  ~CRenderToolTip() override = default;

  // The render window it follows and the store it looks objects up in.
  void Bind(CRenderWnd* render, CArmy2* army) {
    m_pRender = render;
    m_pArmy = army;
  }

  // Creates the child window (nothing on this platform). 1.
  int Create();
  // Follows the object under the cursor (each frame).
  void Draw();
  // The mouse moved over the view.
  void MouseMove();
  // Hides and disarms.
  void Kill();
  // Each value replaces the field when it is at least 0.
  void SetTimes(int showDelay, int showTime);
  // Empties text, clears the contour flag; 0.
  int IsCursorOnContour(CString& text);
  // Lays the text out in lines and places the window above the cursor.
  void InitTooltip();
  void OnTimer(UINT id) override;
  // Paints the laid-out lines through the window's drawing context.
  virtual void OnPaint();
  // Fills the client area with the tooltip colour and draws line i at
  // (2, i x line height + 2) in black.
  void Paint(CDC& dc);
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;

  // The text's lines: a break is the earlier of a carriage return and a
  // line feed, only where both still follow; the next line starts two
  // characters after it.
  static std::vector<CString> SplitLines(const CString& text);

  // The armed timer's deadline on the view's clock (ms); < 0: none.
  double TimerDeadline() const { return m_dTimerDue; }

  unsigned m_nObject = kNone;
  CString m_strText;
  int m_nState = kHidden;
  int m_nHeight = 20;
  int m_nLineHeight = 0;
  int m_bOnContour = 0;
  int m_nShowDelay = 200;
  int m_nShowTime = 5000;
  // The lines InitTooltip laid out, and the window's size it chose.
  std::vector<CString> m_Lines;
  CSize m_WindowSize{0, 0};

 private:
  void SetTimer1(int ms);
  void KillTimer1() { m_dTimerDue = -1; }
  void Hide();

  CRenderWnd* m_pRender = nullptr;
  CArmy2* m_pArmy = nullptr;
  double m_dTimerDue = -1;
  // The screen cursor at the last MouseMove.
  CPoint m_PrevPoint{-100000, -100000};
};

// CPanelContainerWnd: the window that holds the 3D view inside the
// plug-in's window, and CPanelWnd, a sliding panel of it.
//
// The container sizes its main view (the render window) to its client
// area minus the room the panels take. Up to four panels hang in side
// slots (0 from the top edge, 3 from the bottom; 1 and 2 have no geometry).
// A panel shows a 12-pixel bar with a caption and a pin; it slides open by
// 10 pixels a step of timer 1 (30 ms), closes by itself 3 s (plus an extra
// time) after it opened unless the cursor is over it, opens after a hover
// delay (timer 2, 300 ms), and once pinned (docked) it stays open and takes
// its room from the main view.
//
// Window geometry is not applied on this platform (moving a window does
// nothing), so each window keeps the rectangle it was given last, in the
// container's coordinates, and the container keeps its client rectangle;
// window timers never fire, so the timers are recorded (interval in ms, 0
// stopped) and their ticks are the callers' OnTimer calls.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/gdi/DC.h"
#include "wximpl/gdi/GdiObjects.h"
#include "wximpl/string/String.h"
#include "wximpl/window/Wnd.h"

class CPanelWnd;

class CPanelContainerWnd : public CWnd {
 public:
  static constexpr int kSlots = 4;
  static constexpr UINT kPanelIdBase = 333;

  // Also lets control records know panel containers by what they hold.
  CPanelContainerWnd();
  ~CPanelContainerWnd() override;
  CPanelContainerWnd(const CPanelContainerWnd&) = delete;
  CPanelContainerWnd& operator=(const CPanelContainerWnd&) = delete;

  // The container's client rectangle (it starts as the main window's).
  void SetClientRect(const RECT& rect) { m_rcClient = rect; }
  RECT GetContainerClientRect() const { return m_rcClient; }
  // The main view (not owned; null after the application closes).
  void SetMainView(CWnd* view) { m_pMainView = view; }
  CWnd* GetMainView() const { return m_pMainView; }
  // The rectangle the main view was given last.
  RECT GetMainViewRect() const { return m_rcMainView; }

  // 0 for an index above 3, a null content or an occupied slot; else the
  // panel is made and the room shared out again, 1.
  int AddPanel(int index, int height, CWnd* content, CString caption);
  // Places every panel and gives the main view what remains.
  void RefreshPanels();
  // The part of the main view no visible panel covers, in its client
  // coordinates; (0, 0, 0, 0) without a main view.
  RECT GetViewableClientRect() const;
  // Hides the panel of the slot.
  void ShowPanel(int index, int unused);
  int IsPanelExist(int index) const;
  void RemovePanel(CString) {}
  CPanelWnd* GetPanel(int index) const { return index >= 0 && index < kSlots ? m_pPanels[index] : nullptr; }

  void OnSize(UINT type, int cx, int cy) override;
  void OnDestroy() override;

 private:
  CWnd* m_pMainView = nullptr;
  CPanelWnd* m_pPanels[kSlots] = {};
  RECT m_rcClient{0, 0, 0, 0};
  RECT m_rcMainView{0, 0, 0, 0};
};

class CPanelWnd : public CWnd {
 public:
  static constexpr int kBarHeight = 12;
  static constexpr int kPinWidth = 28;
  static constexpr int kSlideStep = 10;
  static constexpr UINT kTimerSlide = 1;
  static constexpr UINT kTimerHover = 2;
  static constexpr int kSlideMs = 30;
  static constexpr int kOpenMs = 3000;
  static constexpr int kHoverMs = 300;
  static constexpr int kQuickCloseMs = 100;
  // The pin states: unpinned, pinned, each with the cursor on the pin.
  enum { kPinUp = 1, kPinDown = 2, kPinUpHot = 3, kPinDownHot = 4 };

  explicit CPanelWnd(CPanelContainerWnd* container) : m_pContainer(container) {}
  ~CPanelWnd() override = default;
  CPanelWnd(const CPanelWnd&) = delete;
  CPanelWnd& operator=(const CPanelWnd&) = delete;

  // The bar pictures' resources: bar, grabber, the four pin states.
  static constexpr UINT kBmpHBar = 7031;
  static constexpr UINT kBmpHGrabberBar = 7032;
  static constexpr UINT kBmpHPin1 = 7033;
  static constexpr int kGrabberWidth = 30;
  // A bar picture is this wide: a wider bar takes a second copy.
  static constexpr int kBarPictureWidth = 1000;
  static constexpr DWORD kCaptionColour = 0xFFFFFF;

  // Nothing for a side above 3. Keeps the caption, the side and the full
  // height (content + bar); a top or bottom panel loads the shared bar
  // pictures when they are not loaded yet; makes the memory drawing
  // context; takes the content window (hidden; its owner stays).
  void Init(int side, int height, CWnd* content, CString caption);
  RECT GetBarRect() const;
  RECT GetPinRect() const;
  RECT GetPanelRect() const;
  RECT GetMinimizedPanelRect() const;
  // Returns the previous docked flag.
  int Dock(int docked, int forGood);
  void OpenPanel(int ms);
  void ClosePanel();
  void FastOpenPanel(int open);
  void StartAnimation();
  void Animate();

  void OnTimer(UINT id) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnWindowPosChanging(WINDOWPOS* pos) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  // A command goes to the content window's owner, else the window's own
  // handling.
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);

  // The panel's own client rectangle (its size at the origin).
  RECT ClientRect() const;
  // Whether the screen cursor lies over the panel.
  bool CursorOverPanel() const;

  // The bar pictures all panels share, loaded once by the first top or
  // bottom panel (the vertical ones are never loaded), and whether they
  // were.
  static CBitmap m_bmpHBar, m_bmpHGrabberBar, m_bmpHPin1, m_bmpHPin2, m_bmpHPin3, m_bmpHPin4;
  static CBitmap m_bmpVBar, m_bmpVGrabberBar, m_bmpVPin1;
  static int m_bPicturesLoaded;
  // Forgets that the pictures were loaded. For tests.
  static void ResetPicturesForTests() { m_bPicturesLoaded = 0; }

  int m_nSide = -1;
  int m_bCollapsed = 1;
  int m_bDocked = 0;
  int m_nFullHeight = 0;
  // The memory drawing context the bar pictures are drawn from.
  CDC m_MemDC;
  CWnd* m_pContent = nullptr;
  int m_nCurrentHeight = kBarHeight;
  int m_bAnimating = 0;
  CPanelContainerWnd* m_pContainer;
  int m_nPinState = kPinUp;
  int m_bHoverDelay = 1;
  int m_nExtraOpenMs = 0;
  CString m_strCaption;
  int m_bDockedForGood = 0;
  // What this platform does not keep for a window: its rectangle in the
  // container, whether it is shown, whether it holds the capture, and the
  // running timers' intervals (0: stopped).
  RECT m_rcWindow{0, 0, 0, 0};
  int m_bVisible = 1;
  int m_nTimerMs[3] = {0, 0, 0};
  // The content window's rectangle in the panel.
  RECT m_rcContent{0, 0, 0, 0};

 private:
  void Place();
  void StartTimer(UINT id, int ms) { m_nTimerMs[id] = ms; }
  void StopTimer(UINT id) { m_nTimerMs[id] = 0; }
};

// CWnd: the window base class of the application layer. There is one real
// window, the area the browser gives the plug-in. The render window, its
// tooltip and the panels derive from CWnd and override its message handlers;
// there is no message queue and no message map: the plug-in's event
// translation calls the handlers of the render window directly. Geometry is
// computed from the browser's window record (NPWindow) and the window
// system's content bounds; posting, sending and timers deliver nothing.
//
// Process-wide state: the mouse capture slot, the registered main window and
// the registered browser window record. ResetGlobals clears them for tests;
// a window that is destroyed while it holds a slot clears that slot.
// Threads: the browser's thread only; nothing here locks.
#pragma once

#include <utility>

#include "wximpl/base/Win32Types.h"
#include "wximpl/geometry/Point.h"
#include "wximpl/geometry/Rect.h"

class CDC;
class CDataExchange;
class CWnd;

// What the event translation hands to PreTranslateMessage.
typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
} MSG, *LPMSG;

// A window's new place, as OnWindowPosChanging/OnWindowPosChanged receive it.
typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS, *LPWINDOWPOS;

// Mouse messages and their button flags.
#define WM_LBUTTONUP 4
#define WM_LBUTTONDOWN 6
#define WM_MOUSEMOVE 8
#define MK_LBUTTON 0x100
#define MK_MBUTTON 0x200
#define MK_RBUTTON 0x400

// The flags of SetWindowPos: keep the window's size, keep its place.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002

// The rectangle of GetWindowRect when the plug-in area cannot be found.
constexpr int kDefaultWindowSize = 512;

class CWnd {
 public:
  CWnd() = default;
  // Clears the capture slot and the main-window slot when they hold this window.
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // ---- Message handlers, in slot order; the base does nothing ----
  virtual BOOL DestroyWindow() { return 0; }
  virtual void OnClose() {}
  virtual void OnLButtonUp(UINT, CPoint) {}
  virtual void OnLButtonDown(UINT, CPoint) {}
  virtual void OnLButtonDblClk(UINT, CPoint) {}
  virtual void OnKillFocus(CWnd*) {}
  virtual void OnKeyUp(UINT, UINT, UINT) {}
  virtual void OnKeyDown(UINT, UINT, UINT) {}
  virtual void OnDestroy() {}
  virtual void OnMouseMove(UINT, CPoint) {}
  virtual void OnMButtonUp(UINT, CPoint) {}
  virtual void OnMButtonDown(UINT, CPoint) {}
  virtual void OnMButtonDblClk(UINT, CPoint) {}
  virtual void OnRButtonDblClk(UINT, CPoint) {}
  virtual void OnRButtonDown(UINT, CPoint) {}
  virtual void OnRButtonUp(UINT, CPoint) {}
  virtual void OnWindowPosChanging(WINDOWPOS*) {}
  virtual void OnWindowPosChanged(WINDOWPOS*) {}
  virtual void OnTimer(UINT) {}
  virtual void OnSetFocus(CWnd*) {}
  virtual BOOL OnSetCursor(CWnd*, UINT, UINT) { return 0; }
  virtual void OnSize(UINT, int, int) {}
  virtual BOOL OnMouseWheel(UINT, short, CPoint) { return 0; }
  // Non-zero when the message is consumed and no handler should run.
  virtual BOOL PreTranslateMessage(MSG*) { return 0; }
  virtual BOOL OnEraseBkgnd(CDC*) { return 0; }
  // Creates nothing.
  virtual BOOL CreateEx(DWORD, const char*, const char*, DWORD, int, int, int, int, void*, void*, void*) {
    return 0;
  }
  virtual void DoDataExchange(CDataExchange*) {}

  // ---- Handle ----
  // Keeps the window record (a PluginWindowInfo); 1.
  BOOL Attach(void* handle);
  // Keeps the handle; 0.
  void* Detach() { return nullptr; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The layer's message box with this window's handle as owner.
  int MessageBox(const char* text, const char* caption = nullptr, UINT style = 0);

  // ---- Registration ----
  static CWnd* __set_main_ref_wnd(CWnd* wnd);
  // The browser's window record, an NPWindow that the plug-in instance keeps.
  static void* __set_main_ref_widget(void* widget);
  static CWnd* MainRefWnd() { return s_main_ref_wnd; }
  static void* MainRefWidget() { return s_main_ref_widget; }
  // Clears the capture and both registrations.
  static void ResetGlobals();

  // ---- Geometry ----
  // (0, 0, width, height) of the attached record; nothing without one.
  void GetClientRect(_RECT* rect) const;
  // The visible part of the plug-in area in screen coordinates, whatever
  // window it is called on; (0, 0, 512, 512) when it cannot be found.
  void GetWindowRect(_RECT* rect) const;
  // Move a point by the main window's screen position (whatever window they
  // are called on); without a registered main window the point is unchanged.
  void ClientToScreen(tagPOINT* point) const;
  void ScreenToClient(tagPOINT* point) const;
  // Rectangles are left unchanged.
  void ClientToScreen(_RECT*) const {}
  void ScreenToClient(_RECT*) const {}
  // The main window when the point lies in its window rectangle, else null.
  static CWnd* WindowFromPoint(tagPOINT point);

  // ---- Mouse capture ----
  // Makes this window the holder; returns the previous one.
  CWnd* SetCapture();
  static CWnd* GetCapture() { return s_pcapture; }
  // Empties the capture slot (ReleaseCapture).
  static void ResetCapture() { s_pcapture = nullptr; }

  // ---- Inert members: no effect on this platform ----
  void SendMessage(UINT, int = 0, int = 0) {}
  template <typename... Args> void Create(Args&&...) {}
  void Invalidate(BOOL = TRUE) {}
  void ShowWindow(int) {}
  void BeginWaitCursor() {}
  void EndWaitCursor() {}
  void MoveWindow(const _RECT*, BOOL = TRUE) {}
  void MoveWindow(int, int, int, int, BOOL = TRUE) {}
  void SetOwner(CWnd*) {}
  void InvalidateRect(const _RECT*, BOOL = TRUE) {}

  BOOL PostMessage(UINT, int = 0, int = 0) { return 0; }
  template <typename... Args> UINT_PTR SetTimer(Args&&...) { return 0; }
  BOOL KillTimer(UINT_PTR) { return 0; }
  CWnd* SetFocus() { return nullptr; }
  BOOL EnableWindow(BOOL = TRUE) { return 0; }
  BOOL IsWindowVisible() const { return 0; }
  template <typename... Args> BOOL ModifyStyle(Args&&...) { return 0; }
  template <typename... Args> BOOL ModifyStyleEx(Args&&...) { return 0; }
  template <typename... Args> BOOL OnCmdMsg(Args&&...) { return 0; }
  BOOL IsChild(const CWnd*) const { return 0; }
  template <typename... Args> BOOL RedrawWindow(Args&&...) { return 0; }
  int ReleaseDC(CDC*) { return 0; }
  // Nothing moves on the screen (no child window is made here); the window
  // keeps the rectangle it is given, its corner unless SWP_NOMOVE and its
  // size unless SWP_NOSIZE, for GetPlacedRect. 0.
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  // The rectangle the SetWindowPos calls gave the window; empty at first.
  const CRect& GetPlacedRect() const { return m_Placed; }

  static CWnd* GetDesktopWindow() { return nullptr; }
  static CWnd* GetFocus() { return nullptr; }
  CWnd* GetParent() const { return nullptr; }
  CWnd* GetOwner() const { return nullptr; }
  CWnd* SetParent(CWnd*) { return nullptr; }
  CDC* GetDC() { return nullptr; }
  CWnd* GetDlgItem(int) const { return nullptr; }

  // Stands for the top of the window order (SetWindowPos); holds no handle.
  static const CWnd wndTop;

 private:
  HWND m_hWnd = nullptr;
  CRect m_Placed;

  static CWnd* s_pcapture;
  static CWnd* s_main_ref_wnd;
  static void* s_main_ref_widget;
};

// Clears the capture holder; 1.
BOOL ReleaseCapture();

// The global mouse position that the window system (the host) set; 1, or 0
// for a null point.
BOOL GetCursorPos(tagPOINT* point);

// True for any non-null handle.
BOOL IsWindow(void* handle);

/*
 * Turns the registered browser record into the screen rectangle of the plug-in area and keeps the
 * process-wide window slots. GetWindowRect asks the window system on each call and caches nothing,
 * so a moved browser window shows in the next answer. The point conversions and the hit test go
 * through the registered main window, so both it and the record have to be registered before
 * screen coordinates mean anything. SetWindowPos stands apart: it fills m_Placed, which the screen
 * geometry does not read.
 */
#include "wximpl/window/Wnd.h"

#include "platform/carbon/CarbonState.h"
#include "platform/npapi/npapi.h"
#include "wximpl/dialogs/MessageBox.h"
#include "wximpl/util/Win32Util.h"

CWnd* CWnd::s_pcapture = nullptr;
CWnd* CWnd::s_main_ref_wnd = nullptr;
void* CWnd::s_main_ref_widget = nullptr;
const CWnd CWnd::wndTop;

namespace {

// The screen rectangle of the plug-in area from the registered browser
// window record; false when there is no record, port or window.
bool PluginAreaOnScreen(const NPWindow* widget, CRect* rect) {
  if (!widget || !widget->window) return false;
  const NP_Port* port = widget->window;
  QDRect bounds;
  if (GetWindowBounds(GetWindowFromPort(port->port), kWindowContentRgn, &bounds) != noErr) return false;
  const NPRect& clip = widget->clipRect;
  // The port offset is subtracted: with bounds.left 100 and portx -20 the area starts at 120, and
  // a clip rectangle 300 wide ends it at 420. Of the clip rectangle, only the size is used.
  const int left = bounds.left - port->portx;
  const int top = bounds.top - port->porty;
  rect->SetRect(left, top, left + (clip.right - clip.left), top + (clip.bottom - clip.top));
  return true;
}

}  // namespace

int CWnd::MessageBox(const char* text, const char* caption, UINT style) {
  return ::MessageBox(m_hWnd, text, caption, style);
}

CWnd::~CWnd() {
  // A destroyed window must not stay reachable through a process-wide slot.
  if (s_pcapture == this) s_pcapture = nullptr;
  if (s_main_ref_wnd == this) s_main_ref_wnd = nullptr;
}

BOOL CWnd::Attach(void* handle) {
  m_hWnd = static_cast<HWND>(handle);
  return 1;
}

CWnd* CWnd::__set_main_ref_wnd(CWnd* wnd) {
  s_main_ref_wnd = wnd;
  return wnd;
}

void* CWnd::__set_main_ref_widget(void* widget) {
  s_main_ref_widget = widget;
  return widget;
}

void CWnd::ResetGlobals() {
  s_pcapture = nullptr;
  s_main_ref_wnd = nullptr;
  s_main_ref_widget = nullptr;
}

void CWnd::GetClientRect(_RECT* rect) const { ::GetClientRect(m_hWnd, rect); }

void CWnd::GetWindowRect(_RECT* rect) const {
  if (!rect) return;
  CRect area;
  // The slot is an untyped pointer, so whatever was registered must really be an NPWindow and must
  // outlive its registration.
  if (!PluginAreaOnScreen(static_cast<const NPWindow*>(s_main_ref_widget), &area)) {
    area.SetRect(0, 0, kDefaultWindowSize, kDefaultWindowSize);
  }
  *rect = area;
}

void CWnd::ClientToScreen(tagPOINT* point) const {
  if (!point || !s_main_ref_wnd) return;
  CRect area;
  s_main_ref_wnd->GetWindowRect(&area);
  point->x += area.left;
  point->y += area.top;
}

void CWnd::ScreenToClient(tagPOINT* point) const {
  if (!point || !s_main_ref_wnd) return;
  CRect area;
  s_main_ref_wnd->GetWindowRect(&area);
  point->x -= area.left;
  point->y -= area.top;
}

CWnd* CWnd::WindowFromPoint(tagPOINT point) {
  if (!s_main_ref_wnd) return nullptr;
  CRect area;
  s_main_ref_wnd->GetWindowRect(&area);
  return area.PtInRect(point) ? s_main_ref_wnd : nullptr;
}

BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT flags) {
  // Size and corner are chosen separately: a window placed at (10, 20, 110, 70) and moved to 0, 0
  // with SWP_NOSIZE keeps 100 by 50 and ends as (0, 0, 100, 50).
  const int width = (flags & SWP_NOSIZE) ? m_Placed.right - m_Placed.left : cx;
  const int height = (flags & SWP_NOSIZE) ? m_Placed.bottom - m_Placed.top : cy;
  const int left = (flags & SWP_NOMOVE) ? m_Placed.left : x;
  const int top = (flags & SWP_NOMOVE) ? m_Placed.top : y;
  m_Placed.SetRect(left, top, left + width, top + height);
  return 0;
}

CWnd* CWnd::SetCapture() { return std::exchange(s_pcapture, this); }

BOOL ReleaseCapture() {
  CWnd::ResetCapture();
  return 1;
}

BOOL GetCursorPos(tagPOINT* point) {
  if (!point) return 0;
  const QDPoint mouse = GetGlobalMouse();
  point->x = mouse.h;
  point->y = mouse.v;
  return 1;
}

BOOL IsWindow(void* handle) { return handle != nullptr; }

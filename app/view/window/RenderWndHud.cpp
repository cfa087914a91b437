// What the head-up display and its navigation control ask of the render
// window: size, cursor, capture, focus, cursor kind and view centre.
#include "app/view/window/RenderWnd.h"

bool CRenderWnd::IsHudWindowValid() { return GetSafeHwnd() != nullptr; }

void CRenderWnd::GetHudClientSize(int& width, int& height) { ClientSize(&width, &height); }

void CRenderWnd::GetHudCursor(int& x, int& y) {
  const CPoint p = CursorInWindow();
  x = p.x;
  y = p.y;
}

void CRenderWnd::HudClientToScreen(int& x, int& y) {
  tagPOINT p{x, y};
  ClientToScreen(&p);
  x = p.x;
  y = p.y;
}

bool CRenderWnd::IsHudWindowUnderPoint(int x, int y) {
  tagPOINT p{x, y};
  ClientToScreen(&p);
  CWnd* under = WindowFromPoint(p);
  return under && under->GetSafeHwnd() == GetSafeHwnd();
}

void CRenderWnd::HudReleaseCapture() { ::ReleaseCapture(); }

void CRenderWnd::HudInvalidateTop(int rows) {
  RECT client{};
  GetClientRect(&client);
  client.bottom = client.top + rows;
  InvalidateRect(&client);
}

bool CRenderWnd::GetHudWorldUnderCursor(double* point) {
  for (int k = 0; k < 3; ++k) point[k] = m_ptWorldUnderCursor[k];
  return true;
}

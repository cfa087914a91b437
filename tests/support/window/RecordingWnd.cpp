/*
 * Turns each overridden window callback into one line of text appended to m_log, so a test can
 * compare the calls and their order as strings. The handlers format their arguments through
 * Record, the mouse button and move handlers by way of RecordMouse. None of them calls the CWnd
 * base version, so a logged call has no other effect here. Those that return a BOOL answer 0,
 * except PreTranslateMessage, whose answer follows m_consume.
 */
#include "tests/support/window/RecordingWnd.h"

#include <cstdarg>
#include <cstdio>

// Formats into a fixed buffer: vsnprintf cuts longer text to 255 characters and still terminates
// it, so an entry with long strings is shortened instead of overrunning line.
void CRecordingWnd::Record(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  m_log.emplace_back(line);
}

// The coordinates are cast because %d takes an int, while the members of a point may have another
// integer type.
void CRecordingWnd::RecordMouse(const char* handler, UINT flags, CPoint point) {
  Record("%s(0x%x, %d, %d)", handler, flags, static_cast<int>(point.x), static_cast<int>(point.y));
}

BOOL CRecordingWnd::DestroyWindow() {
  Record("DestroyWindow()");
  return 0;
}
void CRecordingWnd::OnClose() { Record("OnClose()"); }
void CRecordingWnd::OnLButtonUp(UINT flags, CPoint point) { RecordMouse("OnLButtonUp", flags, point); }
void CRecordingWnd::OnLButtonDown(UINT flags, CPoint point) { RecordMouse("OnLButtonDown", flags, point); }
void CRecordingWnd::OnLButtonDblClk(UINT flags, CPoint point) { RecordMouse("OnLButtonDblClk", flags, point); }
void CRecordingWnd::OnKillFocus(CWnd* other) { Record("OnKillFocus(%p)", static_cast<void*>(other)); }
void CRecordingWnd::OnKeyUp(UINT key, UINT repeat, UINT flags) { Record("OnKeyUp(%u, %u, 0x%x)", key, repeat, flags); }
void CRecordingWnd::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  Record("OnKeyDown(%u, %u, 0x%x)", key, repeat, flags);
}
void CRecordingWnd::OnDestroy() { Record("OnDestroy()"); }
void CRecordingWnd::OnMouseMove(UINT flags, CPoint point) { RecordMouse("OnMouseMove", flags, point); }
void CRecordingWnd::OnMButtonUp(UINT flags, CPoint point) { RecordMouse("OnMButtonUp", flags, point); }
void CRecordingWnd::OnMButtonDown(UINT flags, CPoint point) { RecordMouse("OnMButtonDown", flags, point); }
void CRecordingWnd::OnMButtonDblClk(UINT flags, CPoint point) { RecordMouse("OnMButtonDblClk", flags, point); }
void CRecordingWnd::OnRButtonDblClk(UINT flags, CPoint point) { RecordMouse("OnRButtonDblClk", flags, point); }
void CRecordingWnd::OnRButtonDown(UINT flags, CPoint point) { RecordMouse("OnRButtonDown", flags, point); }
void CRecordingWnd::OnRButtonUp(UINT flags, CPoint point) { RecordMouse("OnRButtonUp", flags, point); }
void CRecordingWnd::OnWindowPosChanging(WINDOWPOS* pos) { Record("OnWindowPosChanging(%p)", static_cast<void*>(pos)); }
void CRecordingWnd::OnWindowPosChanged(WINDOWPOS* pos) { Record("OnWindowPosChanged(%p)", static_cast<void*>(pos)); }
void CRecordingWnd::OnTimer(UINT id) { Record("OnTimer(%u)", id); }
void CRecordingWnd::OnSetFocus(CWnd* other) { Record("OnSetFocus(%p)", static_cast<void*>(other)); }
BOOL CRecordingWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  Record("OnSetCursor(%p, %u, %u)", static_cast<void*>(wnd), hitTest, message);
  return 0;
}
void CRecordingWnd::OnSize(UINT type, int cx, int cy) { Record("OnSize(%u, %d, %d)", type, cx, cy); }
BOOL CRecordingWnd::OnMouseWheel(UINT flags, short delta, CPoint point) {
  Record("OnMouseWheel(0x%x, %d, %d, %d)", flags, delta, static_cast<int>(point.x), static_cast<int>(point.y));
  return 0;
}
// msg must not be null, as its fields are read. lParam passes through uint32_t first so that a
// negative value is not sign-extended where unsigned long has 64 bits: -1 is logged as 0xffffffff.
BOOL CRecordingWnd::PreTranslateMessage(MSG* msg) {
  Record("PreTranslateMessage(%u, 0x%lx, 0x%lx)", msg->message, static_cast<unsigned long>(msg->wParam),
         static_cast<unsigned long>(static_cast<uint32_t>(msg->lParam)));
  return m_consume ? 1 : 0;
}
BOOL CRecordingWnd::OnEraseBkgnd(CDC* dc) {
  Record("OnEraseBkgnd(%p)", static_cast<void*>(dc));
  return 0;
}
// The three trailing pointers stay out of the log. Null strings are replaced by the word null,
// since passing a null pointer to %s is undefined.
BOOL CRecordingWnd::CreateEx(DWORD exStyle, const char* className, const char* name, DWORD style, int x, int y, int cx,
                             int cy, void*, void*, void*) {
  Record("CreateEx(0x%x, %s, %s, 0x%x, %d, %d, %d, %d)", exStyle, className ? className : "null",
         name ? name : "null", style, x, y, cx, cy);
  return 0;
}
void CRecordingWnd::DoDataExchange(CDataExchange* dx) { Record("DoDataExchange(%p)", static_cast<void*>(dx)); }

// CRecordingWnd: a window that logs every handler call with its arguments,
// one line per call ("OnLButtonDown(0x100, 5, 7)"), in the order of the
// calls. Its PreTranslateMessage logs the message ("PreTranslateMessage(6,
// 0x100, 0x70005)") and consumes it when told to.
#pragma once

#include <string>
#include <vector>

#include "wximpl/window/Wnd.h"

class CRecordingWnd : public CWnd {
 public:
  const std::vector<std::string>& Log() const { return m_log; }
  void ClearLog() { m_log.clear(); }
  // From now on PreTranslateMessage answers consume (non-zero) or not.
  void SetConsume(bool consume) { m_consume = consume; }

  BOOL DestroyWindow() override;
  void OnClose() override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnKillFocus(CWnd* other) override;
  void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnDestroy() override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMButtonUp(UINT flags, CPoint point) override;
  void OnMButtonDown(UINT flags, CPoint point) override;
  void OnMButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  void OnWindowPosChanging(WINDOWPOS* pos) override;
  void OnWindowPosChanged(WINDOWPOS* pos) override;
  void OnTimer(UINT id) override;
  void OnSetFocus(CWnd* other) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  BOOL CreateEx(DWORD exStyle, const char* className, const char* name, DWORD style, int x, int y, int cx, int cy,
                void* parent, void* menu, void* param) override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  void Record(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void RecordMouse(const char* handler, UINT flags, CPoint point);

  std::vector<std::string> m_log;
  bool m_consume = false;
};

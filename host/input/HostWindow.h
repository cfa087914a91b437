// CHostWindow: a browser window as the host shows it. It places the window's
// content on the screen, gives the window a drawing port, and places the
// plug-in area in that port. From that it fills the records the plug-in
// reads: the NP_Port (port and offsets), the NPWindow (position, size, clip
// rectangle), the PluginWindowInfo (the native window record) and the
// window-system records (content bounds, port bounds).
//
// The records live inside the object, so their addresses stay valid for its
// lifetime: do not move or copy it. Threads: the browser's thread only.
#pragma once

#include "platform/carbon/PluginWindowInfo.h"
#include "platform/carbon/QuickDraw.h"
#include "platform/npapi/npapi.h"

// A point in whole pixels.
struct HostPoint {
  int x = 0;
  int y = 0;
};

class CHostWindow {
 public:
  CHostWindow();
  CHostWindow(const CHostWindow&) = delete;
  CHostWindow& operator=(const CHostWindow&) = delete;

  // Places the window's content area at (left, top) on the screen with the
  // given size; the port covers the content with its origin at (0, 0).
  void PlaceWindow(int left, int top, int width, int height);

  // Places the plug-in area at (x, y) of the port with the given size; the
  // whole area is visible. Place the window first: the native record's y is
  // measured from the port's bottom.
  void PlacePlugin(int x, int y, int width, int height);
  // The same with the visible part given as a clip rectangle in port
  // coordinates.
  void PlacePlugin(int x, int y, int width, int height, const NPRect& clip);

  // The screen point of a point in plug-in coordinates, and back.
  HostPoint PluginToScreen(HostPoint point) const;
  HostPoint ScreenToPlugin(HostPoint point) const;

  NP_Port* Port() { return &m_npPort; }
  NPWindow* Window() { return &m_npWindow; }
  PluginWindowInfo* Info() { return &m_info; }
  CGrafPtr GrafPort() { return &m_port; }
  WindowRef WindowRecord() { return &m_window; }

 private:
  OpaqueWindowPtr m_window;
  ::GrafPort m_port;
  NP_Port m_npPort;
  NPWindow m_npWindow;
  PluginWindowInfo m_info;
};

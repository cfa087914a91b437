// IHudWindow: what the head-up display and its navigation control ask of
// the render window they draw over: its size, the cursor, the mouse
// capture, the keyboard focus, the cursor kind, the navigation mode and the
// view centre on the terrain. The render window implements it; tests
// implement it with a window of their own.
// Threads: the browser's thread only.
#pragma once

class IHudWindow {
 public:
  virtual ~IHudWindow() = default;

  // Whether the native window is still a valid window.
  virtual bool IsHudWindowValid() = 0;
  // The client area's width and height.
  virtual void GetHudClientSize(int& width, int& height) = 0;
  // The screen cursor in client coordinates.
  virtual void GetHudCursor(int& x, int& y) = 0;
  // A client point in screen coordinates.
  virtual void HudClientToScreen(int& x, int& y) = 0;
  // Whether the window under the screen cursor is this one.
  virtual bool IsHudCursorOverWindow() = 0;
  // Whether the window under the client point (in screen coordinates) is
  // this one.
  virtual bool IsHudWindowUnderPoint(int x, int y) = 0;
  // The mouse capture: taking it, whether this window holds it, releasing
  // it.
  virtual void HudSetCapture() = 0;
  virtual bool HudHasCapture() = 0;
  virtual void HudReleaseCapture() = 0;
  virtual void HudTakeFocus() = 0;
  // The window's cursor kind (the render window's CURSOR_TYPE values).
  virtual void HudSetCursor(int kind) = 0;
  // The navigation mode (2: panning over the ground).
  virtual int GetHudNavMode() = 0;
  // The world point at the view centre (x, height, y); all -1 when there is
  // none.
  virtual void GetHudViewCentre(double* centre) = 0;
  // The world point (x, height, y) picked under the cursor in this frame;
  // false when there is none.
  virtual bool GetHudWorldUnderCursor(double* /*point*/) { return false; }
  // Asks for the top rows of the client area to be drawn again.
  virtual void HudInvalidateTop(int /*rows*/) {}
};

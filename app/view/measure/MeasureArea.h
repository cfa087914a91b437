// CMeasureArea: the area tool of the view, a temporary polygon the user
// draws on the terrain. The render window makes one when the area mode
// (33350) is chosen: the polygon enters the object store, takes the mouse
// as the window's input object and reports its area and perimeter to the
// page as the message-bar text while it is drawn and when it is closed.
// A polygon that crosses itself shows "Can not calculate area" and a red
// outline. With height type 1 its height keeps it above the terrain under
// every vertex and under the cursor. The store removes it when the mode
// changes; it is never written into a project.
//
// Edit states: 0 waiting for the first vertex, 1 being drawn, 3 finished;
// a left click on a finished area starts a new one.
// Threads: the browser's thread only.
#pragma once

#include "app/primitives/poly/Primitive2Poly.h"
#include "wximpl/geometry/Point.h"
#include "wximpl/string/String.h"

class CRenderWnd;

class CMeasureArea : public CPrimitive2Poly {
 public:
  static constexpr COLORREF kLineWhite = 0xFFFFFF;
  static constexpr COLORREF kLineRed = 255;
  static constexpr COLORREF kFill = 32120;  // 0x007D78
  static constexpr double kFillOpacity = 0.5;
  static constexpr double kStartHeight = 20.0;
  // The least polygon height and its part of the camera's height.
  static constexpr double kMinHeight = 5.0;
  static constexpr double kHeightPerCameraHeight = 0.01;
  // The render window's cursor while the area is measured.
  static constexpr int kCursor = 15;
  // The edit states.
  static constexpr int kWaiting = 0;
  static constexpr int kDrawing = 1;
  static constexpr int kFinished = 3;

  // window: the render window it draws in (null: none; then it does
  // nothing).
  explicit CMeasureArea(CRenderWnd* window);
  ~CMeasureArea() override;

  // Enters the store, takes the mouse and waits for the first vertex.
  virtual void OnBeginEdit();
  // Finishes the area and sends the result with the area text.
  virtual void OnEndEdit();
  int OnMessage(unsigned type, int flags, int position) override;
  // Never saved: an empty text.
  CString GetStringToSave() override { return CString(); }
  // The area draws no line to the ground and highlights no vertex.
  virtual void ShowLineToGround(int) {}
  virtual void HighlightSelectedPoint(void*, CPoint) {}

  // The text sent: "Area: <area>\r\nPerimeter: <length> <unit>".
  void SendResult(const CString& areaText);

 private:
  double StartHeight() const;
  // The terrain height under the cursor; false when it is not over the
  // terrain.
  bool CursorTerrain(int position, double* height) const;
  // Height type 1: sets the height over the pivot's ground that clears the
  // ground under every vertex and under the cursor; whether it changed.
  bool ClearTerrain(double cursorGround);

  CRenderWnd* m_pWindow;
};

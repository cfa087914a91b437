// CPrimitive2Ellipse: the flat ellipse, the closed regular outline with two
// half-axes (filled when its fill opacity is not 0). The arc angles it
// inherits play no part.
// Threads: the browser's thread only.
#pragma once

#include "app/primitives/reg/Arc.h"

class CPrimitive2Ellipse : public CPrimitive2Arc {
 public:
  explicit CPrimitive2Ellipse(int treeKind = 1);

  int Draw() override;
  int Load(const CString& record) override;
  CString GetStringToSave() override;
  CString GetType() override { return CString("Ellipse"); }
  CMoveable2* CreateCopy(int kind) override;

  // Makes an ellipse and adds it to the store: 0 with the ellipse,
  // 0x80000000 when it cannot be initialised (a vertex count below 1).
  static int ComCreateEllipse(double x, double y, double height, double radiusX, double radiusZ, int segments,
                              COLORREF lineColor, double fillOpacity, COLORREF fillColor, int heightType,
                              unsigned long group, CString name, CPrimitive2Ellipse** out);
};

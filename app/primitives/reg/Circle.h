// CPrimitive2Circle: the flat circle, an ellipse whose second half-axis is
// always the first (copied at every drawing); dimension requests set one
// radius. Its record values follow the common prefix without a tag.
// Threads: the browser's thread only.
#pragma once

#include "app/primitives/reg/Ellipse.h"

class CPrimitive2Circle : public CPrimitive2Ellipse {
 public:
  explicit CPrimitive2Circle(int treeKind = 1);

  void SetDimensions(double width, double depth, double height, unsigned long& flags) override;
  int Draw() override;
  int Load(const CString& record) override;
  CString GetStringToSave() override;
  CString GetGeneralInfoString() override { return CPrimitive2Reg::GetGeneralInfoString(); }
  CString GetType() override { return CString("Circle"); }
  CMoveable2* CreateCopy(int kind) override;

  // Makes a circle and adds it to the store: 0 with the circle, 0x80000000
  // when it cannot be initialised (a vertex count below 1).
  static int ComCreateCircle(double x, double y, double height, double radius, int segments, COLORREF lineColor,
                             double fillOpacity, COLORREF fillColor, int heightType, unsigned long group,
                             CString name, CPrimitive2Circle** out);
};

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
};

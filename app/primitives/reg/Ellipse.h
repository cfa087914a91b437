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
};

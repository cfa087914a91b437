// CPrimitive2: a shape of the project (a polygon, a line, a rectangle, a
// sphere ...), an object of the tree. In this form it keeps its fill opacity
// and its drawing order (the record part "Order") and draws nothing; the
// shapes subsystem grows it.
// Threads: the browser's thread only.
#pragma once

#include "app/objects/tree/TreeData.h"

class CPrimitive2 : public CTreeData {
 public:
  explicit CPrimitive2(int kind = 0) : CTreeData(kind) {}
  ~CPrimitive2() override = default;

  // Sets the fill opacity (the flag is 0 from the page).
  virtual void SetFillOpacity(double opacity, int /*flag*/) { m_dFillOpacity = opacity; }
  // Draws the shape again with its current members.
  virtual void Draw() {}

  double m_dFillOpacity = 1.0;
  double m_dOrder = 0;
};

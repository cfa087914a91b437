// CPrimitive2Regular: the regular polygon, a circle of few vertices (5 by
// default) whose first vertex points east.
// Threads: the browser's thread only.
#pragma once

#include "app/base/shared/Paths.h"
#include "app/primitives/reg/Circle.h"

class CPrimitive2Regular : public CPrimitive2Circle {
 public:
  explicit CPrimitive2Regular(int treeKind = 1) : CPrimitive2Circle(treeKind) {
    m_nKind = 4;
    m_nNumOfSegments = 5;
    m_strName = OvMakeIndexedName("New Regular");
    m_strPropertyCaption = CString("Regular Properties");
  }
  CString GetType() override { return CString("Regular Polygon"); }
  CMoveable2* CreateCopy(int kind) override { return CMoveable2::CreateCopy(new CPrimitive2Regular(kind)); }
};

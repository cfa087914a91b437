// CPrimitiveContourMap: a rectangle (or the whole terrain) handed to the
// engine as a terrain gradient: the terrain inside is coloured by height
// with one of the bridge's colour tables and/or crossed by contour lines at
// an interval. The fill colour is the contour lines' colour, the fill
// opacity the colouring's. Record: the rectangle's, then "(Contour)".
// Threads: the browser's thread only.
#pragma once

#include "app/primitives/rect/Rect.h"

class CPrimitiveContourMap : public CPrimitive2Rect {
 public:
  static const int m_DefaultcomboOption;
  static const int m_DefaultcomboPattern;
  static const double m_dDefaultInterval;
  static const COLORREF m_DefaultOutlineColor;
  static const COLORREF m_DefaultContourColor;
  static const double m_GradientOpacity;

  explicit CPrimitiveContourMap(int treeKind = 1);

  CString GetStringToSave() override;
  // The "Contour" part wherever it stands, then the rectangle's record.
  int Load(const CString& record) override;
  int Draw() override;
  CMoveable2* CreateCopy(int kind) override;
  int GetIconIndex() override { return 26; }

  // 0: contour lines only; 1: colour table only; 2: both.
  int m_nContourOption = m_DefaultcomboOption;
  // The colour table, counted from 0.
  int m_nContourPattern = m_DefaultcomboPattern;
  int m_bWholeTerrain = 0;
  double m_dContourInterval = m_dDefaultInterval;
  // Kept from the record and written back.
  int m_nContourExtra = 0;
};

// CMarkerSphere: the small sphere the measurement tools stand at a point
// (each vertex of a ruler, the cursor). It keeps the settings the tools give
// a sphere shape (the fill opacity, the height type, the style, the density,
// both radii and the height, the position) and draws a closed mesh of rings
// and meridians through the primitive bridge, its base at the position
// (the centre one radius above it). It is not entered in the object store.
// Threads: the browser's thread only.
#pragma once

#include <memory>

#include "app/base/bridge/LomixPrimitive.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/string/String.h"

class CMarkerSphere {
 public:
  // Height types: above the terrain and absolute.
  static constexpr int kHeightAboveTerrain = 0;
  static constexpr int kHeightAbsolute = 3;

  explicit CMarkerSphere(int kind = 0);
  ~CMarkerSphere();
  CMarkerSphere(const CMarkerSphere&) = delete;
  CMarkerSphere& operator=(const CMarkerSphere&) = delete;

  // The settings of a shape: a fill opacity of exactly 2 stands for 0.5 and
  // above 1 becomes 1; an unknown height type becomes 0.
  int Init(double fillOpacity, COLORREF lineColor, COLORREF fillColor, int heightType, const CString& name,
           int segments, unsigned long group, const CString& tooltip, double radius, int flags);
  int SetRedraw(int on);
  void SetOutlineOpacity(double opacity, int percent);
  int SetPosition(double x, double y, double height, double yaw, double pitch, double roll);
  void Show(int on);
  // Rebuilds the mesh from the current settings (nothing while redraw is
  // off); 1.
  int Draw();
  // The engine primitive (null before the first Draw).
  void* GetLomixInstance() const { return m_pVectors ? m_pVectors->GetInstance() : nullptr; }

  int m_nStyle = 0;
  int m_nSegmentDensity = 1;
  int m_nNumOfSegments = 72;
  double m_dRadiusX = 1.0;
  double m_dRadiusZ = 1.0;
  double m_dHeight = 0;
  double m_dX = 0, m_dY = 0, m_dZ = 0;
  double m_dFillOpacity = 1;
  double m_dOutlineOpacity = 1;
  COLORREF m_LineColor = 0;
  COLORREF m_FillColor = 0;
  int m_nHeightType = kHeightAboveTerrain;
  int m_bRedraw = 1;
  int m_bVisible = 1;

 private:
  std::unique_ptr<CLomixPrimitiveVectors> m_pVectors;
};

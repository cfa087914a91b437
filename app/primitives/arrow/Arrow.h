// CPrimitive2Arrow: the flat arrow (kind 5 of the flat shapes) from a tail
// point to a head point, in one of five outline styles: 0 a line with an
// open head, 1 a line with a closed triangular head, 2 the open outline of a
// wide arrow, 3 the wide arrow closed, 4 a tapering arrow with a long head.
// The end points are world coordinates; the pivot is their midpoint and the
// outline is recomputed around it in metres at every draw. The direction
// lives in the end points (the object's yaw stays 0).
//
// CPrimitive2Arrow3D: the closed styles 3 and 4 extruded into a prism (kind
// 5 of the solid shapes). It lies along its own z axis and takes its
// direction from the object's yaw, derived from the end points on creation,
// when an end point is set and when an older project is read. Its callers
// see the styles as 0 (wide) and 1 (tapering).
// Threads: the browser's thread only.
#pragma once

#include "app/primitives/base/Primitive2.h"
#include "app/primitives/mesh/ExpandFlat.h"
#include "wximpl/string/String.h"

class CPrimitive2Arrow : public CPrimitive2 {
 public:
  // Outline vertices per style.
  static const int nNumSegmentsInStyle[5];
  static constexpr int kMaxVertices = 9;

  explicit CPrimitive2Arrow(int treeKind = 1);

  // A style outside 0..4 is ignored; otherwise stored and drawn.
  virtual void SetStyle(int style);
  virtual int GetStyle() { return m_nArrowStyle; }
  int SetLength(double length);

  // Bit 1: the length becomes width / 0.55; else bit 2: the length argument.
  // A new length of 0 changes nothing; otherwise the end points are placed
  // around the pivot along the heading.
  void SetDimensions(double width, double length, double height, unsigned long& flags) override;
  void GetDimensions(double& width, double& length, double& height) override;
  // Moves the end points with the pivot; a yaw other than the arrow's own
  // direction turns the end points about the pivot.
  int SetPosition(double x, double y, double height, double yaw, double pitch, double roll) override;
  // The shape fields, then the style (0x2001E) and the length (0x20025).
  void PropFieldUpdateData(CFieldValueMap* map) override;
  CString GetStringToSave() override;
  int Load(const CString& record) override;
  CString GetGeneralInfoString() override;
  CString GetType() override { return CString("Arrow"); }
  int Draw() override;
  CMoveable2* CreateCopy(int kind) override;
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override;
  // The outline of the current style (room for nNumSegmentsInStyle
  // vertices); refreshes length, heading and pivot.
  void CalcBasePoints(double* vertices) override;
  // The outline of the current style for an arrow of the given length whose
  // tip is (headX, headZ) from the pivot and whose tail is the opposite
  // point, pointing along angle (radians from +z toward +x). Writes x and z
  // only; nothing for a style outside 0..4.
  void CalcBasePointsHelper(double* vertices, double length, double headX, double headZ, double angle) const;

  // The scripting creator: an arrow with its head at (x, y) pointing along
  // yaw; 0 with the arrow, 0x80000000 when it cannot be initialised.
  static int ComCreateArrow(double x, double y, double height, double yaw, double length, int style,
                            COLORREF lineColor, double fillOpacity, COLORREF fillColor, int heightType,
                            unsigned long group, CString name, CPrimitive2Arrow** out);

  int m_nArrowStyle = 4;
  double m_dTailX = 0, m_dTailY = 0;
  double m_dHeadX = 0, m_dHeadY = 0;
  double m_dHeading = 0;
  double m_dArrowLength = 1.0;

 protected:
  // Head and tail at half the length either side of the pivot along the
  // heading.
  void PlaceEndPoints(double length);
  // The heading from tail to head (degrees, as the engine aims).
  double AimHeading();
  // The pivot becomes the end points' midpoint.
  void CenterPivot();
};

class CPrimitive2Arrow3D : public CPrimitive2Arrow, private CPrimitive2ExpandFlat {
 public:
  explicit CPrimitive2Arrow3D(int treeKind = 1);

  // 0 or less stores the wide style, 1 or more the tapering one.
  void SetStyle(int style) override;
  int GetStyle() override { return m_nArrowStyle - 3; }
  void SetHeadX(double v);
  void SetHeadY(double v);
  void SetTailX(double v);
  void SetTailY(double v);
  void SetObjectHeight(double height);

  // The flat arrow's, and bit 4 sets the extrusion height.
  void SetDimensions(double width, double length, double height, unsigned long& flags) override;
  void GetDimensions(double& width, double& length, double& height) override;
  int SetPosition(double x, double y, double height, double yaw, double pitch, double roll) override;
  // The flat arrow's fields, then the style (0x2001F) and the height
  // (0x20021).
  void PropFieldUpdateData(CFieldValueMap* map) override;
  CString GetStringToSave() override;
  int Load(const CString& record) override;
  CString GetType() override { return CString("3D Arrow"); }
  int Draw() override;
  CMoveable2* CreateCopy(int kind) override;
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override;
  // Eight vertices along +z around the pivot.
  void CalcBasePoints(double* vertices) override;

  static int ComCreate3DArrow(double x, double y, double height, double yaw, double length, int style,
                              double objectHeight, COLORREF lineColor, double fillOpacity, COLORREF fillColor,
                              int heightType, unsigned long group, CString name, CPrimitive2Arrow3D** out);

  double m_dObjectHeight = 1.0;

 private:
  // The yaw from the end points when they lie more than 0.01 apart.
  void YawFromEndPoints();
  void EndPointChanged();
};

// Registers the flat (1000:5) and the solid (2000:5) arrow rows.
void RegisterArrowShapes();

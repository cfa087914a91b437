// CPrimitive2Poly3D: the 3D polygon, a polygon footprint raised into a
// prism of the extrusion height above its pivot. While it is placed with
// the mouse it shows its outline as a flat line (two corners a line, three
// or more a closed outline); afterwards it is a solid handed to the engine
// as an indexed mesh around the pivot.
//
// Vertex list: the polygon's list with room for 2n vertices (x, height, z)
// for n corners; drawing writes the top ring into vertices n to 2n - 1
// and puts every corner at the pivot height, every top vertex at the
// pivot height plus the extrusion height.
//
// The record: the common part, then n, the corners (x, height, z; written
// at the pivot height), the extrusion height, yaw, pitch and roll, then the
// attachable-object part. A record that cannot be read (a count or a
// number missing, a negative count, fewer than two corners, a number that
// is not finite) makes Load answer 0 without drawing.
// Threads: the browser's thread only.
#pragma once

#include "app/objects/fields/FieldValue.h"
#include "app/primitives/mesh/ExpandFlat.h"
#include "app/primitives/poly/Primitive2Poly.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/string/String.h"
#include "wximpl/util/ComValue.h"

class CPrimitive2Poly3D : public CPrimitive2Poly, private CPrimitive2ExpandFlat {
 public:
  static constexpr int kKindPoly3D = 6;
  // The property field of the extrusion height.
  static constexpr unsigned kFieldExtrusionHeight = 131106;

  explicit CPrimitive2Poly3D(int treeKind = 1);
  ~CPrimitive2Poly3D() override = default;

  CString GetType() override { return CString("3D Polygon"); }
  CMoveable2* CreateCopy(int treeKind) override;
  CString GetStringToSave() override;
  int Load(const CString& record) override;
  void PropFieldUpdateData(CFieldValueMap* map) override;
  CString GetGeneralInfoString() override;
  // 1 when there is nothing to draw or the outline was drawn; for the
  // solid the engine's answer, 0 when the prism cannot be made or the
  // outline crosses itself (the previous engine object then stays).
  int Draw() override;
  // The polygon's box from the pivot height up to the extrusion height.
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override;
  void AddVertex(double x, double y, double z, int flags) override;
  // Takes and releases the new[] array; the pivot height becomes the mean
  // of the vertices' heights. Not drawn.
  void SetVertices(int n, double* vertices) override;

  // Makes and registers a 3D polygon without corners (the value's corners
  // are not taken): 0 with the shape, 0x80000000 when it cannot be made.
  static int ComCreatePoly3D(const VARIANT& corners, double height, COLORREF lineColor, double fillOpacity,
                             COLORREF fillColor, int heightType, unsigned long group, CString name,
                             CPrimitive2Poly3D** out);
  // Converts yaw, pitch and roll (degrees, in and out) through the
  // rotation matrix they make.
  static void RotateAngle(double& yaw, double& pitch, double& roll);

  int m_bSolidWhilePlacing = 0;
  double m_dExtrusionHeight = 1.0;

 protected:
  double PivotHeight() const { return m_nHeightType == kHeightAbsolute ? m_dAbsHeight : m_dHeight; }
  void SetPivotHeight(double h);
  // The flat outline shown while placing.
  void DrawOutline();
  // The prism: 1 or the engine's answer; 0 when it cannot be made.
  int DrawSolid();
};

// The rows of kind 6 of the solid shapes.
void RegisterPoly3DShapes();

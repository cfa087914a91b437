// The solids on a rectangle: CPrimitive2Rect3D adds the solid's height, the
// 3D record part and the 3D defaults to the rectangle (it is never made on
// its own); CPrimitive2Box (3D kind 0) extrudes the rectangle by the height
// into a prism, CPrimitive2Pyramid (3D kind 1) joins it to an apex straight
// above (or, for a negative height, below) the pivot. The base lies at the
// pivot's height, so the solid stands on it.
//
// Heights: m_dHeight here is the solid's height; it hides the moveable
// base's field of the same name (the pivot's height above the terrain),
// reached as CMoveable2::m_dHeight.
//
// Record (3D_PRIMITIVES, after the common prefix): the two corners, the
// corner angle (written 0), the pivot height, the solid height, yaw, pitch
// and roll, then "(XZ)" the pivot and "(LnWd)" the length and the width.
// Before 4.06.003 a corner angle was a turn of its own and joins the yaw. A
// record without "LnWd" keeps the corner form. A malformed or non-finite
// number among these throws the record reader's error text to the caller.
// Threads: the browser's thread only.
#pragma once

#include "app/primitives/mesh/ExpandEdge.h"
#include "app/primitives/mesh/ExpandFlat.h"
#include "app/primitives/rect/Rect.h"
#include "app/primitives/solids/SolidCommon.h"

class CPrimitive2Rect3D : public CPrimitive2Rect {
 public:
  explicit CPrimitive2Rect3D(int treeKind = 1);

  // Bits 1 and 2 the width and the length, bit 4 the height; draws once.
  void SetDimensions(double width, double length, double height, unsigned long& flags) override;
  void GetDimensions(double& width, double& length, double& height) override;
  // Sets the corner angle to 0 first.
  CString GetStringToSave() override;
  int Load(const CString& record) override;
  CString GetGeneralInfoString() override;
  CString GetType() override { return CString("3D Rectangle"); }
  CMoveable2* CreateCopy(int kind) override;
  // The rectangle's corners, the maximum raised by the solid's height.
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override;
  // The height as field 0x20023 after the rectangle's fields.
  void PropFieldUpdateData(CFieldValueMap* map) override;

  double m_dHeight = 0;

 protected:
  // A fresh bridge with the mesh, its pivot at the pivot's own height; it
  // replaces the shape's bridge, then the base Draw.
  int DrawMesh(int vertexCount, double* vertices, const tSolidLists& lists);
};

class CPrimitive2Box : public CPrimitive2Rect3D, private CPrimitive2ExpandFlat {
 public:
  explicit CPrimitive2Box(int treeKind = 1);

  CString GetType() override { return CString("Box"); }
  // Eight vertices: the base and the base raised by the height.
  int Draw() override;
  CMoveable2* CreateCopy(int kind) override;

  // Makes, places and stores a box: 0 with the box, 0x80000000 when it
  // cannot be initialised.
  static long ComCreateBox(double x, double z, double height, double width, double length, double solidHeight,
                           double yaw, long lineColor, double fillOpacity, long fillColor, int heightType, long group,
                           CString name, CPrimitive2Box** out);
};

class CPrimitive2Pyramid : public CPrimitive2Rect3D, private CPrimitive2ExpandEdge {
 public:
  explicit CPrimitive2Pyramid(int treeKind = 1);

  CString GetType() override { return CString("Pyramid"); }
  // Five vertices: the base and the apex (0, height, 0).
  int Draw() override;
  CMoveable2* CreateCopy(int kind) override;

  static long ComCreatePyramid(double x, double z, double height, double width, double length, double solidHeight,
                               double yaw, long lineColor, double fillOpacity, long fillColor, int heightType,
                               long group, CString name, CPrimitive2Pyramid** out);
};

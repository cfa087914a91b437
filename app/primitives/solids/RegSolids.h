// The two one-radius solids on a regular outline: CPrimitive2Cylinder (3D
// kind 2), the outline extruded by the height into a prism, and
// CPrimitive2Cone (3D kind 4), the outline joined to an apex straight above
// (or, for a negative height, below) the pivot. Both copy radius X into
// radius Z before every drawing, so their base is a regular polygon of n
// vertices, vertex 0 on the east axis, counter-clockwise seen from above.
// A record's vertex count must lie within 3 and the count whose 16-bit
// indices still fit: 5462 for the cylinder, 10923 for the cone.
// Threads: the browser's thread only.
#pragma once

#include "app/primitives/mesh/ExpandEdge.h"
#include "app/primitives/mesh/ExpandFlat.h"
#include "app/primitives/solids/Reg3D.h"

class CPrimitive2Cylinder : public CPrimitive2Reg3D, private CPrimitive2ExpandFlat {
 public:
  static constexpr int kMostSegments = 5462;

  explicit CPrimitive2Cylinder(int treeKind = 1);

  // One radius from the smaller of width and depth (a 0 is ignored); flag 4
  // sets the height and is reported.
  void SetDimensions(double width, double depth, double height, unsigned long& flags) override;
  CString GetType() override { return CString("Cylinder"); }
  int Draw() override;
  CMoveable2* CreateCopy(int kind) override;

  // Makes a cylinder and adds it to the store: 0 with the cylinder,
  // 0x80000000 when it cannot be made (a vertex count outside 3..5462).
  static long ComCreateCylinder(double x, double y, double height, double radius, double solidHeight, int segments,
                                long lineColor, double fillOpacity, long fillColor, int heightType, long group,
                                CString name, CPrimitive2Cylinder** out);

 protected:
  int MostRecordSegments() const override { return kMostSegments; }
};

class CPrimitive2Cone : public CPrimitive2Reg3D, private CPrimitive2ExpandEdge {
 public:
  static constexpr int kMostSegments = 10923;

  explicit CPrimitive2Cone(int treeKind = 1);

  void SetDimensions(double width, double depth, double height, unsigned long& flags) override;
  CString GetType() override { return CString("Cone"); }
  int Draw() override;
  CMoveable2* CreateCopy(int kind) override;

  // As the cylinder's, with counts up to 10923.
  static long ComCreateCone(double x, double y, double height, double radius, double solidHeight, int segments,
                            long lineColor, double fillOpacity, long fillColor, int heightType, long group,
                            CString name, CPrimitive2Cone** out);

 protected:
  int MostRecordSegments() const override { return kMostSegments; }
};

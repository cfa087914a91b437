// CPrimitive2Sphere: the sphere of the 3D shapes (kind 3): the ellipsoid
// mesh with both radii one radius r and the height the diameter 2r, in one
// of the five styles. Its setters keep the three measures tied; the radius
// Y and height properties change one alone. The measurement tools make
// spheres as markers (style 0, density 3).
//
// Record (3D_PRIMITIVES, after the common prefix, no tag): the style, an
// integer that is not used (written 0), the vertex count (its low 16 bits),
// x, the pivot height, y (in that order), r, yaw, pitch and roll. The
// density is no part of it. A count that gives fewer than four meridians
// (below 8) fails the load (0); a number that is missing, malformed or not
// finite throws the record reader's error text to the caller.
// Threads: the browser's thread only.
#pragma once

#include "app/primitives/solids/Ellipsoid.h"

class CPrimitive2Sphere : public CPrimitive2Ellipsoid {
 public:
  // The least record vertex count: four meridians.
  static constexpr int kMinRecordSegments = 8;
  // Creation densities are held to 1..10.
  static constexpr int kMaxCreateDensity = 10;

  explicit CPrimitive2Sphere(int treeKind = 1);

  // Flag 4: the height is the diameter; flags exactly 3: the mean of width
  // and depth; else flag 1 the width, flag 2 the depth; other flags alone a
  // diameter 0; no flags, no change. The flags word is left as it came.
  void SetDimensions(double width, double depth, double height, unsigned long& flags) override;
  CString GetStringToSave() override;
  int Load(const CString& record) override;
  // The regular base's text: the radius row, no height row.
  CString GetGeneralInfoString() override { return CPrimitive2Reg::GetGeneralInfoString(); }
  CString GetType() override { return CString("Sphere"); }
  CMoveable2* CreateCopy(int kind) override;
  // Both radii r, the height 2r; redraws.
  void SetRadiusX(double radius) override;

  // Makes a sphere, placed with its base at the height and stored: 0 with
  // the sphere, 0x80000000 when it cannot be initialised.
  static long ComCreateSphere(double x, double y, double height, double radius, SphereStyle style, int density,
                              long lineColor, double fillOpacity, long fillColor, int heightType, long group,
                              CString name, CPrimitive2Sphere** out);

 private:
  // Radii r and height 2r without drawing.
  void SetDiameter(double diameter);
};

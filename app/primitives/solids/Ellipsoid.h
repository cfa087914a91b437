// CPrimitive2Ellipsoid: the solid ellipsoid, a mesh of rings and meridians
// (EllipsoidMesh.h) around its centre with the half-axes radius X (east),
// half the height (up) and radius Z (north), drawn whole or as a half: a
// dome, or turned over about the east axis a bowl, open or closed at the
// cut. The mesh follows the vertex count alone; the density is a way to set
// it, (2d + 4)(d + 2) for a density d of 1 to 30. Only the sphere is made
// by the store; the ellipsoid gives it the mesh, the style and density and
// the placement.
//
// Placement: the stored height is the solid's base; the engine object's
// pivot is its centre, half the height above it, so the whole ellipsoid
// rests on the stored height (a bowl hangs from it with its rim there).
// Threads: the browser's thread only.
#pragma once

#include "app/primitives/solids/EllipsoidMesh.h"
#include "app/primitives/solids/Reg3D.h"

class CPrimitive2Ellipsoid : public CPrimitive2Reg3D {
 public:
  static constexpr int kMinDensity = 1;
  static constexpr int kMaxDensity = 30;

  explicit CPrimitive2Ellipsoid(int treeKind = 1);

  // Any value is kept; see SphereStyle. Redraws.
  void SetStyle(int style);
  // Densities outside 1..30 change nothing; otherwise sets the vertex
  // count it gives and redraws.
  void SetSegmentDensity(int density);
  // The vertex count a density gives.
  static int SegmentsOfDensity(int density) { return (2 * density + 4) * (density + 2); }

  // A height at or below -4,000,000 is the engine's mark of a height above
  // the terrain and is taken as that height (8,000,000 added). The engine
  // object's pivot goes half the solid's height above the height.
  int SetPosition(double x, double y, double height, double yaw, double pitch, double roll) override;
  // Builds the whole mesh afresh; 0 (and no engine object) when the vertex
  // count gives fewer than two meridians or more vertices than 16-bit
  // indices reach.
  int Draw() override;
  // The style (0x2003B) and density (0x2003C) after the 3D base's fields.
  void PropFieldUpdateData(CFieldValueMap* map) override;
  CMoveable2* CreateCopy(int kind) override;

  int m_nSegmentDensity = 1;
  SphereStyle m_nStyle = kSphereWhole;
};

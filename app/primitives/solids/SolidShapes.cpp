/*
 * Fills the shape creator table with one factory for each solid, all under the first key 2000.
 */
#include "app/primitives/solids/SolidShapes.h"

#include "app/objects/seams/ShapeServices.h"
#include "app/primitives/solids/Rect3D.h"
#include "app/primitives/solids/RegSolids.h"
#include "app/primitives/solids/Sphere.h"

// The second key equals the m_nKind the constructors store, for example 2 for the cylinder and 4
// for the cone, so the two must change together.
void RegisterSolidShapes() {
  RegisterShapeCreator(2000, 0, [](int treeKind) -> CMoveable2* { return new CPrimitive2Box(treeKind); });
  RegisterShapeCreator(2000, 1, [](int treeKind) -> CMoveable2* { return new CPrimitive2Pyramid(treeKind); });
  RegisterShapeCreator(2000, 2, [](int treeKind) -> CMoveable2* { return new CPrimitive2Cylinder(treeKind); });
  RegisterShapeCreator(2000, 3, [](int treeKind) -> CMoveable2* { return new CPrimitive2Sphere(treeKind); });
  RegisterShapeCreator(2000, 4, [](int treeKind) -> CMoveable2* { return new CPrimitive2Cone(treeKind); });
}

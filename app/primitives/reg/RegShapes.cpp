/*
 * Fills the shape creator table with factories that allocate a shape for the tree kind asked for.
 * The number 4 matches the m_nKind that CPrimitive2Regular's constructor sets, so the two must
 * change together.
 */
#include "app/primitives/reg/RegShapes.h"

#include "app/objects/seams/ShapeServices.h"
#include "app/primitives/reg/Arc.h"
#include "app/primitives/reg/Circle.h"
#include "app/primitives/reg/Ellipse.h"
#include "app/primitives/reg/Regular.h"

void RegisterRegularShapes() {
  RegisterShapeCreator(1000, 4, [](int treeKind) -> CMoveable2* { return new CPrimitive2Regular(treeKind); });
  RegisterShapeCreator(1000, 6, [](int treeKind) -> CMoveable2* { return new CPrimitive2Circle(treeKind); });
  RegisterShapeCreator(1000, 7, [](int treeKind) -> CMoveable2* { return new CPrimitive2Ellipse(treeKind); });
  RegisterShapeCreator(1000, 8, [](int treeKind) -> CMoveable2* { return new CPrimitive2Arc(treeKind); });
}

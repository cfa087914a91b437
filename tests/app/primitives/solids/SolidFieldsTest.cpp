// The solids' property fields: a query reports the heights, the style and
// the density; a change applies the style and the density through their
// setters (a density outside 1..30 is ignored as the setter ignores it) and
// writes a height straight into the solid without drawing it.
#include <gtest/gtest.h>

#include "app/objects/fields/FieldValue.h"
#include "app/primitives/solids/Rect3D.h"
#include "app/primitives/solids/RegSolids.h"
#include "app/primitives/solids/Sphere.h"
#include "tests/app/primitives/solids/SolidFixture.h"

namespace {

constexpr int kQueryOpen = CFieldValueMap::kQuery | CFieldValueMap::kOpen;

using SolidFieldsTest = orvtest::SolidTest;

CFieldVariant Reported(CMoveable2& solid, unsigned id) {
  CFieldValueMap map(kQueryOpen);
  solid.PropFieldUpdateData(&map);
  const OldAndNewVar* pair = map.Lookup(id);
  return pair ? pair->m_NewValue : CFieldVariant();
}

void Apply(CMoveable2& solid, unsigned id, const CFieldVariant& value) {
  CFieldValueMap change(CFieldValueMap::kOpen);
  change.SetAt(id, value);
  solid.PropFieldUpdateData(&change);
}

TEST_F(SolidFieldsTest, QueriesReportAndChangesApplyTheSolidsOwnFields) {
  CPrimitive2Sphere sphere;
  sphere.SetStyle(2);
  sphere.SetSegmentDensity(4);
  sphere.SetRadiusX(3);
  EXPECT_TRUE(Reported(sphere, 0x2003B) == CFieldVariant::Int(2));
  EXPECT_TRUE(Reported(sphere, 0x2003C) == CFieldVariant::Int(4));
  EXPECT_TRUE(Reported(sphere, 0x20024) == CFieldVariant::Double(6));

  const int meshes = entries.Count("PrimitiveAddIndexedVector");
  Apply(sphere, 0x2003B, CFieldVariant::Int(4));
  EXPECT_EQ(sphere.m_nStyle, kSphereClosedBowl);
  Apply(sphere, 0x2003C, CFieldVariant::Int(7));
  EXPECT_EQ(sphere.m_nNumOfSegments, 162);
  Apply(sphere, 0x2003C, CFieldVariant::Int(31));
  EXPECT_EQ(sphere.m_nSegmentDensity, 7);
  EXPECT_EQ(entries.Count("PrimitiveAddIndexedVector"), meshes + 2) << "the two setters that changed drew";
  Apply(sphere, 0x20024, CFieldVariant::Double(9));
  EXPECT_EQ(sphere.m_dHeight, 9);
  EXPECT_EQ(sphere.m_dRadiusX, 3) << "the height alone";
  EXPECT_EQ(entries.Count("PrimitiveAddIndexedVector"), meshes + 2) << "a height is not drawn";

  CPrimitive2Cone cone;
  cone.m_dHeight = 5;
  EXPECT_TRUE(Reported(cone, 0x20024) == CFieldVariant::Double(5));
  Apply(cone, 0x20024, CFieldVariant::Double(-2));
  EXPECT_EQ(cone.m_dHeight, -2);

  CPrimitive2Box box;
  box.m_dHeight = 12;
  EXPECT_TRUE(Reported(box, 0x20023) == CFieldVariant::Double(12));
  Apply(box, 0x20023, CFieldVariant::Double(4));
  EXPECT_EQ(box.m_dHeight, 4);
}

}  // namespace

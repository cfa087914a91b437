// The solids' property fields: the height of the box and pyramid (0x20023)
// and of the regular solids (0x20024), written straight into the solid
// without drawing, and the ellipsoid's style (0x2003B) and density
// (0x2003C), applied through their setters. Each class first hands the map
// to its base.
#include "app/objects/fields/FieldValue.h"
#include "app/objects/fields/MapField.h"
#include "app/primitives/solids/Ellipsoid.h"
#include "app/primitives/solids/Rect3D.h"
#include "app/primitives/solids/Reg3D.h"

namespace {

constexpr unsigned kFieldRectSolidHeight = 0x20023;
constexpr unsigned kFieldRegSolidHeight = 0x20024;
constexpr unsigned kFieldSphereStyle = 0x2003B;
constexpr unsigned kFieldSegmentDensity = 0x2003C;

// The ellipsoid's setters, bound into the registry's rows of the two
// fields; the heights are rows without a setter.
void BindSolidFields(CMapField& registry) {
  registry.Bind<CPrimitive2Ellipsoid>(kFieldSphereStyle, &CPrimitive2Ellipsoid::SetStyle);
  registry.Bind<CPrimitive2Ellipsoid>(kFieldSegmentDensity, &CPrimitive2Ellipsoid::SetSegmentDensity);
}

const int kSolidFieldsRegistered = CMapField::AddRegistrar(&BindSolidFields);

}  // namespace

void CPrimitive2Rect3D::PropFieldUpdateData(CFieldValueMap* map) {
  (void)kSolidFieldsRegistered;
  CPrimitive2Rect::PropFieldUpdateData(map);
  if (map->IsQuery())
    map->SetAt(kFieldRectSolidHeight, CFieldVariant::Double(m_dHeight));
  else
    map->UpdateValue(kFieldRectSolidHeight, m_dHeight);
}

void CPrimitive2Reg3D::PropFieldUpdateData(CFieldValueMap* map) {
  (void)kSolidFieldsRegistered;
  CPrimitive2Reg::PropFieldUpdateData(map);
  if (map->IsQuery())
    map->SetAt(kFieldRegSolidHeight, CFieldVariant::Double(m_dHeight));
  else
    map->UpdateValue(kFieldRegSolidHeight, m_dHeight);
}

void CPrimitive2Ellipsoid::PropFieldUpdateData(CFieldValueMap* map) {
  (void)kSolidFieldsRegistered;
  CPrimitive2Reg3D::PropFieldUpdateData(map);
  if (map->IsQuery()) {
    map->SetAt(kFieldSphereStyle, CFieldVariant::Int(static_cast<int>(m_nStyle)));
    map->SetAt(kFieldSegmentDensity, CFieldVariant::Int(m_nSegmentDensity));
    return;
  }
  CMapField::Apply<CPrimitive2Ellipsoid>(this, *map, kFieldSphereStyle);
  CMapField::Apply<CPrimitive2Ellipsoid>(this, *map, kFieldSegmentDensity);
}

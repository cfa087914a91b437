// The property exchange of the appearance that every shape shares: in query
// mode the shape reports its values, otherwise each field the set holds is
// applied through the registry's setter (a field without a setter, or not
// registered, is skipped).
#include <cstdint>

#include "app/objects/fields/FieldValue.h"
#include "app/objects/fields/MapField.h"
#include "app/primitives/base/Primitive2.h"

namespace {

constexpr unsigned kShapeFields[] = {0x20010, 0x20011, 0x20012, 0x20013, 0x20014, 0x20015, 0x20016,
                                     0x20017, 0x20018, 0x20019, 0x2001A, 0x2001B, 0x2001C, 0x20020};

CFieldVariant Word(std::uint32_t word) { return CFieldVariant::Unsigned(word); }

}  // namespace

void CPrimitive2::PropFieldUpdateData(CFieldValueMap* map) {
  CAttachmentMoveable::PropFieldUpdateData(map);
  if (!map->IsQuery()) {
    for (unsigned id : kShapeFields) CMapField::Apply<CPrimitive2>(this, *map, id);
    return;
  }
  map->SetAt(0x20010, CFieldVariant::Double(m_LineWidth));
  map->SetAt(0x20011, Word(m_LineBackColor));
  map->SetAt(0x20012, CFieldVariant::Int(m_LineBackColorOpacity));
  map->SetAt(0x20013, Word(m_LineColor));
  map->SetAt(0x20014, CFieldVariant::Double(m_OutlineOpacity), CFieldVariant::Int(1), CFieldVariant());
  map->SetAt(0x20015, Word(static_cast<std::uint32_t>(m_LineStyle)));
  map->SetAt(0x20016, Word(m_FillColor));
  map->SetAt(0x20017, CFieldVariant::Double(m_FillOpacity), CFieldVariant::Int(1), CFieldVariant());
  map->SetAt(0x20018, CFieldVariant::Text(m_TextureFileName));
  map->SetAt(0x20019, CFieldVariant::Int(m_TilingMethod));
  map->SetAt(0x2001A, CFieldVariant::Double(m_TextureScaleX));
  map->SetAt(0x2001B, CFieldVariant::Double(m_TextureScaleY));
  map->SetAt(0x2001C, CFieldVariant::Double(m_TextureRotate));
  map->SetAt(0x20020, CFieldVariant::Double(m_Order));
}

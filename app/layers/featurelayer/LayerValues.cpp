// The feature layer's property values: the dirty fields the template and
// every new object take, the classifications that compute a value per
// object from its attributes, and the completion of the template.
#include <memory>

#include "app/layers/featurelayer/GroupLayerData.h"
#include "app/objects/fields/MapField.h"
#include "app/objects/labels/TextLabel2.h"
#include "app/objects/moveable/Moveable2.h"
#include "platform/log/Log.h"
#include "wximpl/util/ComValue.h"

namespace {

constexpr int kHeightStyleAbsolute = 3;
constexpr int kChoiceAbsolute = 1;

// The registered field, or null for an id that is not registered.
const CFieldBase* FieldOf(unsigned id) {
  return CMapField::GetObject().GetField(id);
}

// The compound field whose second element a field is; 0 for none.
unsigned CompoundOf(unsigned id) {
  const CFieldBase* field = FieldOf(id);
  return field ? field->m_nValueFieldID : 0;
}

// Has object report into values (query mode) and leaves the mode as it was.
void Report(CMoveable2* object, CFieldValueMap& values) {
  const int mode = values.m_nFlags;
  values.m_nFlags = (mode | CFieldValueMap::kQuery) & ~CFieldValueMap::kOpen;
  object->PropFieldUpdateData(&values);
  values.m_nFlags = mode;
}

// Has object take values (query mode off).
void Apply(CMoveable2* object, CFieldValueMap& values) {
  values.m_nFlags &= ~CFieldValueMap::kQuery;
  object->PropFieldUpdateData(&values);
}

}  // namespace

int CGroupLayerData::SetFeatureProperty() { return m_bPropertiesAccepted = m_bAnnotation ? 0 : 1; }

int CGroupLayerData::SetAnnotationProperty() { return m_bPropertiesAccepted = m_bAnnotation ? 1 : 0; }

int CGroupLayerData::IsAnyClassificationUseAttrField(const CString& name) const {
  return m_Classifications.IsAnyClassificationUseAttrField(name) ? 1 : 0;
}

CFieldValueMap CGroupLayerData::LoadFieldValueMap(unsigned id) {
  CFieldValueMap values(CFieldValueMap::kOpen);
  const unsigned compound = CompoundOf(id);
  values.SetAt(compound ? compound : id);
  values.m_nFlags = (values.m_nFlags | CFieldValueMap::kQuery) & ~CFieldValueMap::kOpen;
  if (CMoveable2* dummy = GetCurrentDummy()) dummy->PropFieldUpdateData(&values);
  return values;
}

void CGroupLayerData::SetProperty(const CString& name, const CFieldVariant& value) {
  if (!m_bPropertiesAccepted) return;
  CMoveable2* dummy = GetCurrentDummy();
  if (!dummy) return;
  const unsigned id = CMapField::GetObject().CheckPropertyValid(name, dummy);
  const CString text = value.Kind() == CFieldVariant::kText ? value.ToString() : CString();
  if (text.Find('[') >= 0 && text.Find(']') >= 0) {
    auto list = std::make_unique<CClassificationList>();
    list->SetAttrFormula(text, 0);
    SetClassification(id, list.release());
    return;
  }
  CFieldVariant prepared = value;
  auto* label = dynamic_cast<CTextLabel2*>(dummy);
  if (id == kFieldFontSize && label) {
    prepared = CFieldVariant::Int(label->FontSizeIndexToRealSize(value.ToInt()));
  } else if (id == kFieldHeightStyle && value.ToInt() == kChoiceAbsolute) {
    prepared = CFieldVariant::Int(kHeightStyleAbsolute);
  }
  m_Classifications.Remove(id);
  CFieldValueMap values = LoadFieldValueMap(id);
  if (const unsigned compound = CompoundOf(id)) {
    values.UpdateAt(compound, CFieldVariant(), prepared);
  } else {
    values.UpdateAt(id, prepared, CFieldVariant());
  }
  m_DirtyFields += values;
  Apply(dummy, values);
}

void CGroupLayerData::SetClassifiaction(const CString& name, const CString& xml) {
  if (!m_bPropertiesAccepted) return;
  CMoveable2* dummy = GetCurrentDummy();
  if (!dummy) return;
  const unsigned id = CMapField::GetObject().CheckPropertyValid(name, dummy);
  SetClassification(id, CClassificationMap::CreateClassification(id, xml).release());
}

void CGroupLayerData::SetClassification(unsigned id, CClassificationList* list) {
  m_Classifications.Add(id, list);
  m_DirtyFields += LoadFieldValueMap(id);
}

void CGroupLayerData::SetClassificationMap(const CClassificationMap& map, int add) {
  if (add) {
    m_Classifications += map;
  } else {
    m_Classifications = map;
    LinkClassifications();
  }
}

CFieldVariant CGroupLayerData::GetPropertyValue(unsigned id) {
  if (CClassificationList* list = m_Classifications.GetClassification(id)) {
    std::unique_ptr<CClassXmlDocument> document = CreateClassXmlDocument();
    CClassXmlNode* node = document ? list->Save(*document) : nullptr;
    // Without a document service (none installed) no XML can be made: the
    // list's formula is then its only text.
    return CFieldVariant::Text(node ? node->GetXml() : list->GetAttrFormula());
  }
  CFieldValueMap values(CFieldValueMap::kOpen);
  values.SetAt(id);
  if (CMoveable2* dummy = GetCurrentDummy()) Report(dummy, values);
  const OldAndNewVar* pair = values.Lookup(id);
  if (!pair) return CFieldVariant();
  CFieldVariant result = pair->m_NewValue;
  if (result.Kind() == CFieldVariant::kArray) result = CFieldVariant(result.Array(0));
  if (id == kFieldFontSize) {
    if (auto* label = dynamic_cast<CTextLabel2*>(GetCurrentDummy())) return CFieldVariant::Int(label->GetFontSize(result.ToInt()));
  }
  if (id == kFieldHeightStyle && result.Kind() != CFieldVariant::kText && result.ToInt() == kHeightStyleAbsolute) {
    return CFieldVariant::Int(kChoiceAbsolute);
  }
  return result;
}

void CGroupLayerData::SetDirtyFieldMap(const CFieldValueMap& values, int add) {
  CMoveable2* dummy = GetCurrentDummy();
  if (!dummy) return;
  CFieldValueMap copy = values;
  // A field the template does not expose gives its values to the exposed
  // field of the same display name, replacing that field's own; without one
  // (or when that is the field itself) the entry is dropped. Every entry
  // before the one replaced is exposed, and so is the one written, so going
  // on from the next entry ends where a scan from the start would.
  for (auto entry = copy.m_map.begin(); entry != copy.m_map.end();) {
    const unsigned id = entry->first;
    if (dummy->IsPropertyFieldExist(id)) {
      ++entry;
      continue;
    }
    const CFieldBase* field = FieldOf(id);
    const unsigned other = field ? CMapField::GetObject().GetFieldIdBy(field->m_strName, dummy) : 0;
    const OldAndNewVar pair = entry->second;
    entry = copy.m_map.erase(entry);
    if (other != 0 && other != id && dummy->IsPropertyFieldExist(other)) copy.m_map[other] = pair;
  }
  if (add) {
    m_DirtyFields += copy;
  } else {
    const int mode = m_DirtyFields.m_nFlags;
    m_DirtyFields = copy;
    m_DirtyFields.m_nFlags = mode;
  }
  Apply(dummy, m_DirtyFields);
}

int CGroupLayerData::RemoveFieldFromDirtyList(const CString& name) {
  CMoveable2* dummy = GetCurrentDummy();
  const unsigned id = CMapField::GetObject().GetFieldIdBy(name, dummy);
  return id != 0 && m_DirtyFields.m_map.erase(id) ? 1 : 0;
}

void CGroupLayerData::SetVisibilityConditions(double minimum, double maximum) {
  m_dMaxVisibility = maximum;
  if (minimum > -1.0) m_dMinVisibility = minimum;
  CFieldValueMap values(CFieldValueMap::kOpen);
  values.SetAt(kFieldMaxVisibility, CFieldVariant::Double(maximum * 1.5), CFieldVariant::Int(0), CFieldVariant());
  if (minimum > -1.0) {
    values.SetAt(kFieldMinVisibility, CFieldVariant::Double(minimum), CFieldVariant::Int(0), CFieldVariant());
    values.SetAt(kFieldMinViewingHeight, CFieldVariant::Double(minimum));
  }
  if (CMoveable2* dummy = GetCurrentDummy()) Apply(dummy, values);
  m_DirtyFields += values;
}

void CGroupLayerData::InitDummy() {
  CMoveable2* dummy = GetCurrentDummy();
  if (!dummy) return;
  if (!dummy->IsNotReadyForCreateLomixInstance() && dummy->CanSave()) {
    dummy->Show(0);
    return;
  }
  CFieldValueMap before(CFieldValueMap::kOpen | CFieldValueMap::kQuery);
  dummy->PropFieldUpdateData(&before);
  dummy->DefaultInitialize();
  CFieldValueMap after(CFieldValueMap::kOpen | CFieldValueMap::kQuery);
  dummy->PropFieldUpdateData(&after);
  m_DirtyFields += after.GetUnEqualFields(before);
  if (dummy->IsNotReadyForCreateLomixInstance() || !dummy->CanSave()) {
    // The class's defaults do not complete it: the layer goes on with what
    // the template has and says so.
    OrvLog("feature layer: template of secondary id %d is incomplete after its defaults", m_nSecondStyle);
  }
  dummy->Show(0);
}

void CGroupLayerData::InitStreamLayer() {
  m_bStreaming = 1;
  CMoveable2* dummy = GetCurrentDummy();
  if (!dummy) return;
  m_DirtyFields.m_nFlags |= CFieldValueMap::kQuery;
  m_DirtyFields.SetLoadForDefaultFields(dummy);
  dummy->PropFieldUpdateData(&m_DirtyFields);
  m_DirtyFields.m_nFlags &= ~CFieldValueMap::kQuery;
}

// Applying the layer's values to a new object.
void CGroupLayerData::ApplyValues(CMoveable2* object) {
  object->m_bRedraw = 0;
  CXMLTree* attributes = object->StaticGetXMLClientData(CString());
  m_Classifications.SetFieldValueMap(m_DirtyFields, attributes);
  Apply(object, m_DirtyFields);
  if (!object->HasPropertyMultiDirtyField()) return;
  CMoveable2* dummy = GetCurrentDummy();
  if (!dummy || dummy == object) return;
  const CListMultiFieldValue lists = m_DirtyFields.GetMultiFieldValue();
  for (const auto& [id, allowed] : lists) {
    CFieldValueMap recorded(CFieldValueMap::kOpen);
    recorded.SetAt(id);
    Report(dummy, recorded);
    const OldAndNewVar* current = m_DirtyFields.Lookup(id);
    for (const CFieldVariant& value : *allowed) {
      if (current && value == current->m_NewValue) continue;
      CFieldValueMap one(CFieldValueMap::kOpen);
      one.SetAt(id, value);
      Apply(dummy, one);
      CFieldValueMap filled;
      filled.CopyOnlyID(m_DirtyFields);
      Report(dummy, filled);
      m_Classifications.SetFieldValueMap(filled, attributes);
      Apply(object, filled);
      Apply(object, recorded);
    }
    Apply(dummy, recorded);
  }
}

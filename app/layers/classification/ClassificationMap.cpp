/*
 * Owns one classification list for each property field id and carries them between XML, other maps
 * and a map of field values. Once filled, the map can be thinned by SetActive, AutoRemove and
 * RemoveNotActive, which judge a list by its formula and active flag. SetFieldValueMap then
 * evaluates the active lists against the attributes, or hands over their formulas as text when
 * there are none. Malformed XML leaves as an exception, whereas a text error thrown during
 * evaluation is shown to the user once for each list.
 */
#include "app/layers/classification/ClassificationMap.h"

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/objects/fields/FieldValueMap.h"
#include "app/layers/classification/FormulaString.h"
#include "app/objects/fields/MapField.h"

namespace {

// The "PropFieldId" of a map's "Classification": a whole decimal number,
// else 0 (refused as no property field).
unsigned ReadFieldId(CClassXmlNode& node) {
  CString text;
  if (!node.GetAttribute("PropFieldId", text)) return 0;
  const char* begin = text;
  char* end = nullptr;
  errno = 0;
  const unsigned long long id = std::strtoull(begin, &end, 10);
  // strtoull accepts a leading minus and wraps the number, hence the test for it. "12x" fails on
  // its unread rest and "4294967296" on the 32-bit limit.
  if (end == begin || *end != '\0' || errno == ERANGE || id > 0xFFFFFFFFull || *begin == '-') return 0;
  return static_cast<unsigned>(id);
}

CString FieldName(unsigned id, const CFieldBase* field) {
  if (field) return field->m_strName;
  CString text;
  text.Format("%u", id);
  return text;
}

// The formula a classification writes without attributes: its own (for a
// loaded list the attribute reference of its first entry), else the first
// entry's.
CFieldVariant WrittenFormula(const CClassificationList& list) {
  const CString& own = list.m_Formula.GetString();
  return CFieldVariant::Text(own.IsEmpty() ? list.GetAttrFormula() : own);
}

}  // namespace

bool IsClassificationFileField(unsigned id) {
  switch (id) {
    case 0x20018:
    case 0x2002F:
    case 0x20043:
    case 0x20054:
    case 0x20057:
    case 0x20062: return true;
    default: return false;
  }
}

CClassificationMap& CClassificationMap::operator=(const CClassificationMap& other) {
  Copy(other);
  return *this;
}

void CClassificationMap::Add(unsigned id, CClassificationList* list) {
  // The map takes ownership at once, so the list is deleted even when the id is refused and the
  // exception leaves.
  std::unique_ptr<CClassificationList> owned(list);
  if (id <= kLastNonField || !owned) {
    CString text;
    text.Format("%u is no property field", id);
    throw CClassXmlError(text);
  }
  CClassificationList* old = nullptr;
  if (m_Map.Lookup(id, old)) {
    // Adding the list that is already stored must neither delete it nor let the local owner do so;
    // a different list for the id is deleted and replaced.
    if (old == list) {
      owned.release();
      return;
    }
    delete old;
  }
  m_Map[id] = owned.release();
}

void CClassificationMap::Remove(unsigned id) {
  CClassificationList* list = nullptr;
  if (!m_Map.Lookup(id, list)) return;
  // The key goes first, so the map holds no pointer to a deleted list.
  m_Map.RemoveKey(id);
  delete list;
}

void CClassificationMap::RemoveAll() {
  for (unsigned id : GetIds()) Remove(id);
}

CClassificationList* CClassificationMap::GetClassification(unsigned id) const {
  CClassificationList* list = nullptr;
  return m_Map.Lookup(id, list) ? list : nullptr;
}

// The ids are copied out so that callers can remove lists inside their loops without disturbing a
// walk over the map itself.
std::vector<unsigned> CClassificationMap::GetIds() const {
  std::vector<unsigned> ids;
  POSITION position = m_Map.GetStartPosition();
  while (position) {
    unsigned id = 0;
    CClassificationList* list = nullptr;
    m_Map.GetNextAssoc(position, id, list);
    ids.push_back(id);
  }
  return ids;
}

CClassificationMap& CClassificationMap::operator+=(const CClassificationMap& other) {
  if (&other == this) return *this;
  // Each list is deep-copied, and an id present in both maps gets the other map's list in place of
  // its own; entries are not merged.
  for (unsigned id : other.GetIds()) {
    auto copy = std::make_unique<CClassificationList>();
    copy->Copy(*other.GetClassification(id));
    Add(id, copy.release());
  }
  return *this;
}

void CClassificationMap::Copy(const CClassificationMap& other) {
  if (&other == this) return;
  RemoveAll();
  *this += other;
  // The += operator brings over only the lists, so the filter used by Save is copied separately.
  m_FieldExposed = other.m_FieldExposed;
}

bool CClassificationMap::IsAnyClassificationUseAttrField(const CString& name) const {
  for (unsigned id : GetIds()) {
    // The list's own formula, or its first entry's.
    const CClassificationList* list = GetClassification(id);
    if (list->IsAttrFieldUsed(name) || list->GetAttrFormula().Find(CFormulaString::Reference(name)) >= 0) return true;
  }
  return false;
}

void CClassificationMap::SetActive(unsigned id) {
  if (CClassificationList* list = GetClassification(id)) list->m_bActive = list->GetAttrFormula().IsEmpty() ? 0 : 1;
}

void CClassificationMap::AutoRemove() {
  for (unsigned id : GetIds()) {
    CClassificationList* list = GetClassification(id);
    const CString formula = list->GetAttrFormula();
    // An active list whose formula names no attribute, such as a plain "5", is dropped. Inactive
    // lists stay until RemoveNotActive.
    if (list->m_bActive && (formula.Find('[') < 0 || formula.Find(']') < 0)) Remove(id);
  }
}

void CClassificationMap::RemoveNotActive() {
  for (unsigned id : GetIds()) {
    if (!GetClassification(id)->m_bActive) Remove(id);
  }
}

void CClassificationMap::TurnOnDisplayErrorFlag() {
  // Clearing the flag lets the next evaluation error of each list be shown again.
  for (unsigned id : GetIds()) GetClassification(id)->m_bErrorShown = 0;
}

void CClassificationMap::SetFieldValueMap(CFieldValueMap& values, CXMLTree* attributes) {
  for (unsigned id : GetIds()) {
    CClassificationList* list = GetClassification(id);
    if (!list->m_bActive) continue;
    if (!attributes) {
      // The formula goes in as the entry's text value, with nothing evaluated.
      values.UpdateAt(id, WrittenFormula(*list), CFieldVariant());
      continue;
    }
    const CFieldBase* field = CMapField::GetObject().GetField(id);
    // The try lies inside the loop, so a list that fails loses only its own update and the others
    // still run. The flag set after the first message keeps repeated evaluations from showing it
    // again until TurnOnDisplayErrorFlag or a new formula clears it.
    try {
      CFieldVariant value = list->GetValue(attributes);
      if (field) {
        double number = value.ToDouble();
        // The value becomes a double only when the conversion reports success; otherwise it keeps
        // its original kind.
        if (field->ExecuteConversionFunc(number, 1)) value = CFieldVariant::Double(number);
      }
      // A field that names a value field sends its result to that id as the third argument; others
      // store it under their own id as the second.
      if (field && field->m_nValueFieldID != 0) {
        values.UpdateAt(field->m_nValueFieldID, CFieldVariant(), value);
      } else {
        values.UpdateAt(id, value, CFieldVariant());
      }
    } catch (const char* error) {
      if (!list->m_bErrorShown) {
        CString text;
        text.Format("Classification Error in Property Field-%s.\nError Description: %s", FieldName(id, field), CString(error));
        ShowClassificationError(text);
        list->m_bErrorShown = 1;
      }
    } catch (const CString& error) {
      if (!list->m_bErrorShown) {
        CString text;
        text.Format("Classification Error in Property Field-%s.\nError Description: %s", FieldName(id, field), error);
        ShowClassificationError(text);
        list->m_bErrorShown = 1;
      }
    }
  }
}

void CClassificationMap::SetFileField(CFieldValueMap& values) const {
  for (unsigned id : GetIds()) {
    const CClassificationList* list = GetClassification(id);
    // Unlike SetFieldValueMap, this writes the formula text even where attributes exist, and only
    // for the file fields.
    if (list->m_bActive && IsClassificationFileField(id)) {
      values.UpdateAt(id, WrittenFormula(*list), CFieldVariant());
    }
  }
}

void CClassificationMap::Load(CClassXmlNode& node) {
  for (CClassXmlNode* element : node.SelectNodes("ClassificationsList/Classification")) {
    const unsigned id = ReadFieldId(*element);
    if (id <= kLastNonField) throw CClassXmlError("A classification without a property field");
    auto list = std::make_unique<CClassificationList>();
    // A nested Classification holds the classes; without one, the text of AttributeName becomes
    // the list's formula as it stands.
    if (CClassXmlNode* child = element->SelectSingleNode("Classification")) {
      list->Load(id, *child);
    } else {
      CClassXmlNode* name = element->SelectSingleNode("AttributeName");
      if (!name) throw CClassXmlError("A classification without classes or attribute");
      list->SetAttrFormula(name->GetText(), 0);
    }
    // Until this call the unique_ptr owns the list, so an exception while reading frees it. Lists
    // added from earlier elements stay in the map.
    Add(id, list.release());
  }
}

void CClassificationMap::Save(CClassXmlNode& node, CClassXmlDocument& document) const {
  CClassXmlNode* all = document.CreateElement("ClassificationsList");
  if (!all) return;
  node.AppendChild(all);
  for (unsigned id : GetIds()) {
    const CClassificationList* list = GetClassification(id);
    // With no filter installed every field is written.
    if (m_FieldExposed && !m_FieldExposed(id)) continue;
    CClassXmlNode* element = document.CreateElement("Classification");
    if (!element) continue;
    CString text;
    text.Format("%u", id);
    element->SetAttribute("PropFieldId", text);
    all->AppendChild(element);
    if (CClassXmlNode* child = list->Save(document)) element->AppendChild(child);
  }
}

std::unique_ptr<CClassificationList> CClassificationMap::CreateClassification(unsigned id, const CString& xml) {
  if (id <= kLastNonField) throw CClassXmlError("A classification without a property field");
  std::unique_ptr<CClassXmlDocument> document = CreateClassXmlDocument();
  // The empty document service refuses all text, so without an installed service this throws.
  if (!document->LoadXml(xml)) throw CClassXmlError("The classification does not parse");
  CClassXmlNode* element = document->SelectSingleNode("//Classification");
  if (!element) throw CClassXmlError("No classification");
  auto list = std::make_unique<CClassificationList>();
  list->Load(id, *element);
  // The document and its nodes are destroyed on return, so the list must hold copies of what it
  // read.
  return list;
}

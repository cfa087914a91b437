/*
 * Chooses a field's value from attribute values: a list asks its entries in order whether their
 * condition holds and takes the value of the first that does, else its default. Formulas are text
 * that names an attribute in brackets, and SetAttrFormula rewrites them between plain references
 * and conditions. Saving works from the inside out, the value element being built first and then
 * wrapped by the base class, while loading picks an entry's kind from the shape of its XML before
 * the entry reads itself. A list owns its entries, so copying one clones them.
 */
#include "app/layers/classification/Classification.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/layers/classification/ClassificationRange.h"
#include "app/objects/fields/MapField.h"
#include "wximpl/base/Assert.h"
#include "wximpl/dialogs/MessageBox.h"

void ShowClassificationError(const CString& text) { AfxMessageBox(text, 0x80, 0); }

// ---- CClassification ----

std::unique_ptr<CClassification> CClassification::Create(Kind kind) {
  switch (kind) {
    case kSpecValue: return std::make_unique<CClassificationSpecValue>();
    case kValueRange: return std::make_unique<CClassificationValueRange>();
    case kUniqeValue: return std::make_unique<CClassificationUniqeValue>();
    case kColorRange: return std::make_unique<CClassificationColorRange>();
    case kColorPalette: return std::make_unique<CClassificationColorPalette>();
    case kList: return std::make_unique<CClassificationList>();
    case kBase: break;
  }
  return std::make_unique<CClassification>();
}

// Create makes an object of the same kind and the virtual Copy fills it. A kind without a case in
// Create would come back as a plain base entry, without its own fields.
std::unique_ptr<CClassification> CClassification::Clone() const {
  std::unique_ptr<CClassification> copy = Create(GetKind());
  copy->Copy(*this);
  return copy;
}

CClassXmlNode* CClassification::Save(CClassXmlNode* valueNode, CClassXmlDocument& document) const {
  CClassXmlNode* node = document.CreateElement("Class");
  if (!node) return nullptr;
  AppendIfAny(node, CreateTextElement(document, "Condition", m_Formula.GetString()));
  AppendIfAny(node, valueNode);
  return node;
}

CClassXmlNode* CClassification::Save(CClassXmlDocument& document) const {
  try {
    // This overload is virtual, so the kind's own Save runs and supplies its value itself; null
    // only says that none is passed in.
    return Save(nullptr, document);
  } catch (const CClassXmlError& error) {
    ShowClassificationError("Error in loading the Classification: " + error.Description());
    return nullptr;
  }
}

void CClassification::Load(CClassXmlNode& node) {
  CClassXmlNode* condition = node.SelectSingleNode("Condition");
  SetAttrFormula(condition ? condition->GetText() : CString(), 0);
}

void CClassification::Copy(const CClassification& other) {
  if (&other == this) return;
  m_Formula = other.m_Formula;
  m_bErrorShown = other.m_bErrorShown;
  m_bActive = other.m_bActive;
}

// For "[Width]" the brackets stand at 0 and 6, so Mid(1, 5) gives "Width". A missing bracket, or a
// "]" before the first "[", gives an empty name.
CString CClassification::GetAttrName() const {
  const CString& formula = m_Formula.GetString();
  const int open = formula.Find('[');
  const int close = formula.Find(']');
  if (open < 0 || close <= open) return CString();
  return formula.Mid(open + 1, close - open - 1);
}

void CClassification::SetAttrFormula(const CString& given, int mode) {
  OV_ASSERT(mode >= 0 && mode <= 5);
  CString text = given;
  CString trimmed = given;
  trimmed.TrimLeft();
  trimmed.TrimRight();
  // Only a condition loses its leading blanks; other text keeps them and is trimmed on the right
  // alone.
  if (CFormulaString::IsCondition(trimmed)) {
    text = trimmed;
  } else {
    text.TrimRight();
  }
  m_bErrorShown = 0;
  switch (mode) {
    case 0: m_Formula = text; break;
    case 1: m_Formula = CFormulaString::Reference(text); break;
    case 2:
    case 3: {
      // With no formula yet there is no name to replace, so the text becomes a reference as in
      // mode 1.
      if (m_Formula.GetString().IsEmpty()) {
        m_Formula = CFormulaString::Reference(text);
        break;
      }
      const CString name = GetAttrName();
      if (!name.IsEmpty()) m_Formula.m_str.Replace(name, text);
      if (CFormulaString::IsCondition(m_Formula.GetString())) {
        // The renamed condition is rebuilt from its value part, as a number for mode 2 and as
        // quoted text for mode 3. For a special value holding "<[A]=5>", mode 2 with "B" first
        // gives "<[B]=5>", then takes "5" from it and writes the condition again through mode 5.
        SetAttrFormula(GetDisplayCondition(), mode == 2 ? 5 : 4);
      }
      break;
    }
    // Modes 4 and 5 read the attribute name from the old formula before the assignment replaces
    // it, so the formula must already name an attribute.
    case 4: m_Formula = "<\"" + CFormulaString::Reference(GetAttrName()) + "\"=\"" + text + "\">"; break;
    case 5: m_Formula = "<" + CFormulaString::Reference(GetAttrName()) + "=" + text + ">"; break;
    default: break;
  }
}

bool CClassification::IsAttrFieldUsed(const CString& name) const {
  return m_Formula.GetString().Find(CFormulaString::Reference(name)) >= 0;
}

// ---- CClassificationWithValue ----

CClassXmlNode* CClassificationWithValue::Save(CClassXmlNode* valueNode, CClassXmlDocument& document) const {
  CClassXmlNode* value = document.CreateElement("Value");
  if (!value) return nullptr;
  AppendIfAny(value, valueNode);
  // The finished Value element goes to the base as its valueNode, which gives a Class with
  // Condition first and Value second.
  return CClassification::Save(value, document);
}

// ---- CClassificationSpecValue ----

CClassXmlNode* CClassificationSpecValue::Save(CClassXmlNode* /*valueNode*/, CClassXmlDocument& document) const {
  // The value is written as text and Load makes a text value of it, so a number does not keep its
  // kind through a save and a load.
  CClassXmlNode* value = CreateTextElement(document, "Value", m_Value.ToString());
  if (!value) return nullptr;
  return CClassification::Save(value, document);
}

void CClassificationSpecValue::Load(CClassXmlNode& node) {
  CClassification::Load(node);
  CClassXmlNode* value = node.SelectSingleNode("Value");
  m_Value = CFieldVariant::Text(value ? value->GetText() : CString());
}

CString CClassificationSpecValue::GetDisplayCondition() const {
  const CString& formula = m_Formula.GetString();
  const int length = formula.GetLength();
  // A doubled condition loses only its outer pair: "<<a>>" has length 5, so Mid(1, 3) leaves
  // "<a>".
  if (length >= 4 && formula.Left(2) == "<<" && formula.Right(2) == ">>") return formula.Mid(1, length - 2);
  // Takes what lies between the first "=" and the closing ">". In "<[A]=5>" the "=" is at 4 and
  // the length is 7, so Mid(5, 1) gives "5"; quotes around a text value are dropped afterwards.
  const int start = formula.Find('=') + 1;
  CString value = formula.Mid(start, length - start - 1);
  value.Replace("\"", "");
  return value;
}

CFieldVariant CClassificationSpecValue::GetValue(CXMLTree* attributes) const {
  // Without attributes the stored text is returned as it stands, not evaluated.
  if (attributes && m_Value.Kind() == CFieldVariant::kText) {
    return CFormulaString(m_Value.ToString()).GetValue(attributes);
  }
  return m_Value;
}

void CClassificationSpecValue::Copy(const CClassification& other) {
  CClassification::Copy(other);
  // A source of another kind passes on its base fields only and leaves m_Value unchanged.
  if (const auto* spec = dynamic_cast<const CClassificationSpecValue*>(&other)) m_Value = spec->m_Value;
}

bool CClassificationSpecValue::CheckCondition(CXMLTree* attributes) const {
  return CFormulaString::IsConditionTrue(m_Formula.GetValue(attributes).ToString());
}

// ---- CClassificationList ----

int CClassificationList::GetIcon() const {
  if (IsUniqe()) return kUniqueIconResource;
  return m_Entries.empty() ? 0 : kListIconResource;
}

bool CClassificationList::IsUniqe() const {
  for (const auto& entry : m_Entries) {
    if (IsUniqueKind(entry->GetKind())) return true;
  }
  return false;
}

CFieldVariant CClassificationList::GetValue(CXMLTree* attributes) const {
  // A list without entries stands for one unconditional formula, the form that Load keeps for a
  // single class without a condition.
  if (m_Entries.empty()) return m_Formula.GetValue(attributes);
  for (const auto& entry : m_Entries) {
    if (!entry->CheckCondition(attributes)) continue;
    if (IsUniqueKind(entry->GetKind())) {
      // Unique kinds give a generated value instead of GetValue. The cast relies on each kind that
      // IsUniqueKind accepts deriving from CClassificationUniqeValue.
      return static_cast<const CClassificationUniqeValue&>(*entry).GetGeneratedValue(attributes);
    }
    return entry->GetValue(attributes);
  }
  if (m_DefVal.Kind() == CFieldVariant::kText) return CFormulaString(m_DefVal.ToString()).GetValue(attributes);
  return m_DefVal;
}

void CClassificationList::Copy(const CClassification& other) {
  // Without this test a list copied to itself would delete its entries before reading them.
  if (&other == this) return;
  RemoveAll();
  CClassification::Copy(other);
  if (const auto* list = dynamic_cast<const CClassificationList*>(&other)) {
    m_DefVal = list->m_DefVal;
    m_nFuncType = list->m_nFuncType;
    AddClass(*list);
  }
}

CClassXmlNode* CClassificationList::Save(CClassXmlDocument& document) const {
  try {
    CClassXmlNode* node = document.CreateElement("Classification");
    if (!node) return nullptr;
    for (const auto& entry : m_Entries) {
      if (entry->m_bActive) AppendIfAny(node, entry->Save(document));
    }
    // The single Class written here has a Value but no Condition, which is how Load recognises a
    // plain formula.
    if (m_Entries.empty()) {
      CClassXmlNode* entry = document.CreateElement("Class");
      AppendIfAny(entry, CreateTextElement(document, "Value", m_Formula.GetString()));
      AppendIfAny(node, entry);
    }
    CString type;
    type.Format("%d", m_nFuncType);
    node->SetAttribute("FuncType", type);
    AppendIfAny(node, CreateTextElement(document, "DefaultValue", m_DefVal.ToString()));
    return node;
  } catch (const CClassXmlError& error) {
    ShowClassificationError("Error in loading a layer: " + error.Description());
    return nullptr;
  }
}

// The kind follows from two questions: whether Value holds a Range, and whether a Unique is
// present. Value type 1 then turns a unique value into its colour form, so Value/Unique gives a
// colour palette for such a field and a unique value for others. An unknown field counts as not a
// colour.
std::unique_ptr<CClassification> CClassificationList::CreateClass(unsigned fieldId, CClassXmlNode& node) {
  CClassXmlNode* value = node.SelectSingleNode("Value");
  if (!value) throw CClassXmlError("A class without a value");
  const CFieldBase* field = CMapField::GetObject().GetField(fieldId);
  const bool colour = field && field->m_nValueType == 1;
  if (CClassXmlNode* range = value->SelectSingleNode("Range")) {
    if (!range->SelectSingleNode("Unique")) return Create(kValueRange);
    return Create(colour ? kColorRange : kUniqeValue);
  }
  if (value->SelectSingleNode("Unique")) return Create(colour ? kColorPalette : kUniqeValue);
  return Create(kSpecValue);
}

void CClassificationList::Load(unsigned fieldId, CClassXmlNode& node) {
  const std::vector<CClassXmlNode*> classes = node.SelectNodes("Class");
  if (classes.empty()) throw CClassXmlError("A classification without classes");
  if (classes.size() == 1) {
    CClassXmlNode* value = classes.front()->SelectSingleNode("Value");
    if (!value) throw CClassXmlError("A class without a value");
    const CString text = value->GetText();
    // A lone class without a condition but with text is a plain formula; it is stored in the list
    // itself and no entry is made.
    if (!classes.front()->SelectSingleNode("Condition") && !text.IsEmpty()) {
      SetAttrFormula(text, 0);
      return;
    }
  }
  // Entries are appended to those already present, so the list should be fresh when it is loaded.
  for (CClassXmlNode* entryNode : classes) {
    std::unique_ptr<CClassification> entry = CreateClass(fieldId, *entryNode);
    entry->Load(*entryNode);
    m_Entries.push_back(std::move(entry));
  }
  if (CClassXmlNode* value = node.SelectSingleNode("DefaultValue")) m_DefVal = CFieldVariant::Text(value->GetText());
  CString type;
  if (node.GetAttribute("FuncType", type)) {
    const long long value = std::strtoll(type, nullptr, 10);
    // Clamping keeps the narrowing to int in range: "3000000000" becomes 2147483647. Text that
    // does not start with a number gives 0.
    m_nFuncType = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
  }
  // At least one class was read by now, so front() exists. The list's own formula is taken from
  // the bracketed part of that entry's condition.
  SetAttrFormula(m_Entries.front()->m_Formula.Mid(CString("["), CString("]"), 1, 1), 0);
}

CString CClassificationList::GetAttrFormula() const {
  return m_Entries.empty() ? m_Formula.GetString() : m_Entries.front()->GetAttrFormula();
}

void CClassificationList::AddClass(const CClassification& entry) { m_Entries.push_back(entry.Clone()); }

void CClassificationList::AddClass(const CClassificationList& list) {
  if (&list == this) {
    // Copies of the entries as they were before the first append.
    const std::size_t count = m_Entries.size();
    auto it = m_Entries.begin();
    // Appending to a std::list keeps the iterator valid, and the fixed count stops the loop from
    // reaching its own copies: two entries become four.
    for (std::size_t i = 0; i < count; ++i, ++it) m_Entries.push_back((*it)->Clone());
    return;
  }
  for (const auto& entry : list.m_Entries) m_Entries.push_back(entry->Clone());
}

void CClassificationList::RemoveAll() {
  m_Entries.clear();
  // clear() invalidates a cursor that stood on an entry, so it goes back to the end.
  m_Cursor = m_Entries.end();
}

void CClassificationList::Remove(Kind kind) {
  for (auto it = m_Entries.begin(); it != m_Entries.end();) {
    if ((*it)->GetKind() == kind) {
      // The cursor must leave the entry before erase destroys it.
      if (m_Cursor == it) ++m_Cursor;
      it = m_Entries.erase(it);
    } else {
      ++it;
    }
  }
}

CClassification* CClassificationList::GetClassification(Kind kind) const {
  for (const auto& entry : m_Entries) {
    if (entry->GetKind() == kind) return entry.get();
  }
  return nullptr;
}

// GetFirst and GetNext share the list's one cursor, so a second walk begun inside a first one
// moves the first as well.
CClassification* CClassificationList::GetFirst() const {
  m_Cursor = m_Entries.begin();
  return m_Cursor == m_Entries.end() ? nullptr : m_Cursor->get();
}

CClassification* CClassificationList::GetNext() const {
  // The cursor starts at the end, so GetNext without a GetFirst gives null instead of stepping
  // past the end.
  if (m_Cursor == m_Entries.end()) return nullptr;
  ++m_Cursor;
  return m_Cursor == m_Entries.end() ? nullptr : m_Cursor->get();
}

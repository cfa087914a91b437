// Classification: the value of one property field of a feature layer's
// objects chosen by the objects' attribute values. An entry (a special
// value, a value range or one of the unique-value kinds) has a formula (a
// condition or an attribute reference); a list holds a field's entries in
// the order they are tested, with a default value.
//
// Values are typed property values: empty, a text, an integer or a double.
// Entries and lists are read from and written as XML through the documents
// of ClassXml.h.
// Threads: the browser's thread only.
#pragma once

#include <list>
#include <memory>

#include "app/layers/classification/ClassXml.h"
#include "app/layers/classification/FormulaString.h"
#include "app/objects/fields/FieldVariant.h"
#include "wximpl/string/String.h"

class CXMLTree;

// The image resources of the kinds' icons (16 by 16).
inline constexpr int kUniqueIconResource = 668;
inline constexpr int kListIconResource = 669;

class CClassification {
 public:
  enum Kind { kBase, kSpecValue, kValueRange, kUniqeValue, kColorRange, kColorPalette, kList };

  CClassification() = default;
  CClassification(const CClassification&) = delete;
  CClassification& operator=(const CClassification&) = delete;
  virtual ~CClassification() = default;

  virtual Kind GetKind() const { return kBase; }
  // A new entry of the same kind filled by Copy.
  std::unique_ptr<CClassification> Clone() const;
  // A new empty entry of a kind.
  static std::unique_ptr<CClassification> Create(Kind kind);
  // Whether the kind is a unique value, a colour range or a colour palette.
  static bool IsUniqueKind(Kind kind) { return kind == kUniqeValue || kind == kColorRange || kind == kColorPalette; }

  // Writes the entry as a "Class" element whose "Value" holds valueNode;
  // null when the document creates no element.
  virtual CClassXmlNode* Save(CClassXmlNode* valueNode, CClassXmlDocument& document) const;
  virtual void SetValue(const CFieldVariant&) {}
  // The icon's image resource; 0 for none.
  virtual int GetIcon() const { return 0; }
  virtual void Print() const {}
  // Reads the formula from the "Condition" child of a "Class" element.
  virtual void Load(CClassXmlNode& node);
  virtual CString GetDisplayCondition() const { return m_Formula.GetString(); }
  virtual void Init() {}
  // The value of the formula for the attributes.
  virtual CFieldVariant GetValue(CXMLTree* attributes) const { return m_Formula.GetValue(attributes); }
  // The base fields, and the kind's own fields when other is of this kind.
  virtual void Copy(const CClassification& other);
  virtual CString GetAttrFormula() const { return m_Formula.GetString(); }
  // Save with a document; an XML error is shown and gives null.
  virtual CClassXmlNode* Save(CClassXmlDocument& document) const;
  virtual void Load(unsigned /*fieldId*/, CClassXmlNode& /*node*/) {}
  virtual bool CheckCondition(CXMLTree* /*attributes*/) const { return true; }

  // Sets the formula from text by mode (0 as it stands, 1 the attribute
  // reference, 2 and 3 renaming the attribute, 4 the text condition, 5 the
  // number condition) and clears the error-shown flag. A mode above 5 is a
  // programming error (fatal assertion).
  void SetAttrFormula(const CString& text, int mode);
  CString GetCondition() const { return m_Formula.GetString(); }
  // Whether the formula holds the reference of the attribute name.
  bool IsAttrFieldUsed(const CString& name) const;
  // The attribute name of the formula: between its first "[" and first "]".
  CString GetAttrName() const;

  CFormulaString m_Formula;
  int m_bErrorShown = 0;
  int m_bActive = 1;
};

class CClassificationWithValue : public CClassification {
 public:
  CClassXmlNode* Save(CClassXmlNode* valueNode, CClassXmlDocument& document) const override;
  using CClassification::Save;
  bool CheckCondition(CXMLTree* /*attributes*/) const override { return true; }
};

// A fixed value chosen by a condition.
class CClassificationSpecValue : public CClassificationWithValue {
 public:
  Kind GetKind() const override { return kSpecValue; }
  CClassXmlNode* Save(CClassXmlNode* valueNode, CClassXmlDocument& document) const override;
  using CClassificationWithValue::Save;
  void SetValue(const CFieldVariant& value) override { m_Value = value; }
  void Load(CClassXmlNode& node) override;
  using CClassification::Load;
  // The value part of the condition.
  CString GetDisplayCondition() const override;
  // A text value is evaluated as a formula when attributes are given.
  CFieldVariant GetValue(CXMLTree* attributes) const override;
  void Copy(const CClassification& other) override;
  // Holds when the formula's value (the condition with the attributes
  // substituted) is true.
  bool CheckCondition(CXMLTree* attributes) const override;

  CFieldVariant m_Value;
};

// The entries of a field, tested in the order they were added, and the
// default value.
class CClassificationList : public CClassification {
 public:
  CClassificationList() { m_DefVal = CFieldVariant::Int(0); }
  ~CClassificationList() override { RemoveAll(); }

  Kind GetKind() const override { return kList; }
  // Sets the default value.
  void SetValue(const CFieldVariant& value) override { m_DefVal = value; }
  // 668 with an entry of a unique-value kind, else 669 with entries, else 0.
  int GetIcon() const override;
  // The lookup: the first entry whose condition holds gives the value; the
  // default when none holds; the formula's value without entries.
  CFieldVariant GetValue(CXMLTree* attributes) const override;
  void Copy(const CClassification& other) override;
  // The "Classification" element; an XML error is shown and gives null.
  CClassXmlNode* Save(CClassXmlDocument& document) const override;
  using CClassification::Save;
  // Reads the list from its "Classification" element; throws CClassXmlError
  // for a malformed element (the list is then to be discarded).
  void Load(unsigned fieldId, CClassXmlNode& node) override;
  using CClassification::Load;
  // The formula of the first entry, or the list's own without entries.
  CString GetAttrFormula() const override;

  // Appends a copy of entry; appends copies of the entries of a list.
  void AddClass(const CClassification& entry);
  void AddClass(const CClassificationList& list);
  void RemoveAll();
  // Deletes every entry of a kind.
  void Remove(Kind kind);
  // The first entry of a kind, or null.
  CClassification* GetClassification(Kind kind) const;
  // Whether the list holds an entry of a unique-value kind.
  bool IsUniqe() const;
  CClassification* GetFirst() const;
  CClassification* GetNext() const;
  const CFieldVariant& GetDefVal() const { return m_DefVal; }
  int GetCount() const { return static_cast<int>(m_Entries.size()); }
  const std::list<std::unique_ptr<CClassification>>& Entries() const { return m_Entries; }

  int m_nFuncType = 0;

 private:
  // An entry of the kind the "Class" element and the field's type give.
  static std::unique_ptr<CClassification> CreateClass(unsigned fieldId, CClassXmlNode& node);

  std::list<std::unique_ptr<CClassification>> m_Entries;
  CFieldVariant m_DefVal;
  mutable std::list<std::unique_ptr<CClassification>>::const_iterator m_Cursor = m_Entries.end();
};

// Shows an error text in the feature layers' message box (flags 0x80).
void ShowClassificationError(const CString& text);

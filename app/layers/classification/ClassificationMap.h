// CClassificationMap: the classifications of a feature layer, one list per
// property-field id (ids above 0x1FFFF). It computes the classified values
// of an object into the value map that is then applied to the object, and
// reads and writes the layer's "ClassificationsList".
// Threads: the browser's thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/layers/classification/Classification.h"
#include "wximpl/containers/LFCCMap.h"
#include "wximpl/string/String.h"

class CFieldValueMap;
class CXMLTree;

class CClassificationMap {
 public:
  // The highest id that is no property field.
  static constexpr unsigned kLastNonField = 0x1FFFF;
  // Whether the layer exposes a property field (decides what Save writes).
  using FieldExposed = std::function<bool(unsigned id)>;

  CClassificationMap() = default;
  CClassificationMap(const CClassificationMap& other) { Copy(other); }
  CClassificationMap& operator=(const CClassificationMap& other);
  ~CClassificationMap() { RemoveAll(); }

  // Stores list under id in place of any other list there; the map owns
  // it. An id at or below 0x1FFFF or no list throws CClassXmlError and
  // deletes the list.
  void Add(unsigned id, CClassificationList* list);
  void Remove(unsigned id);
  void RemoveAll();
  CClassificationList* GetClassification(unsigned id) const;
  bool IsExist(unsigned id) const { return GetClassification(id) != nullptr; }
  int GetCount() const { return m_Map.GetCount(); }
  // The ids in the map's order.
  std::vector<unsigned> GetIds() const;

  // Adds a copy of each of other's lists under the same ids.
  CClassificationMap& operator+=(const CClassificationMap& other);
  void Copy(const CClassificationMap& other);

  bool IsAnyClassificationUseAttrField(const CString& name) const;
  // The list under id becomes active when its formula is not empty.
  void SetActive(unsigned id);
  // Removes every active list whose formula lacks "[" or "]".
  void AutoRemove();
  void RemoveNotActive();
  // Lets every list report an error again.
  void TurnOnDisplayErrorFlag();

  // Writes the value of every active classification for the attributes
  // into values; without attributes, each formula as a text.
  void SetFieldValueMap(CFieldValueMap& values, CXMLTree* attributes);
  // The formulas of the active file-name fields, as texts.
  void SetFileField(CFieldValueMap& values) const;

  // Reads every "ClassificationsList/Classification" under node. A
  // malformed classification throws CClassXmlError; the lists read before
  // it stay.
  void Load(CClassXmlNode& node);
  // Appends a "ClassificationsList" to node with the exposed fields' lists.
  void Save(CClassXmlNode& node, CClassXmlDocument& document) const;
  // A new list from the XML text of a "Classification"; throws
  // CClassXmlError when the text or the id is refused.
  static std::unique_ptr<CClassificationList> CreateClassification(unsigned id, const CString& xml);

  void SetFieldExposed(FieldExposed exposed) { m_FieldExposed = std::move(exposed); }

 private:
  CMap<unsigned, unsigned, CClassificationList*, CClassificationList*> m_Map;
  FieldExposed m_FieldExposed;
};

// The file-name fields whose formulas SetFileField writes.
bool IsClassificationFileField(unsigned id);

// Typed property values and change sets. A change set maps a property-field
// id to the pair of its old and new value; the same set carries the values an
// object reports about itself (query mode).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "wximpl/string/String.h"

class CFieldVariantArr;

class CFieldVariant {
 public:
  enum Kind { kEmpty = 0, kUnsigned = 1, kInt = 2, kUnsigned3 = 3, kDouble = 4, kText = 6, kArray = 7 };

  CFieldVariant() = default;
  CFieldVariant(const char* text);  // NOLINT(google-explicit-constructor): kind 6
  explicit CFieldVariant(const CFieldVariantArr& array);
  CFieldVariant(const CFieldVariant& other);
  CFieldVariant& operator=(const CFieldVariant& other);
  ~CFieldVariant();

  static CFieldVariant Unsigned(std::uint32_t word);
  static CFieldVariant Int(int value);
  static CFieldVariant Double(double value);
  static CFieldVariant Text(const CString& text);

  void Clear();
  void Copy(const CFieldVariant& other);
  int Kind() const { return m_nType; }
  bool IsEmpty() const { return m_nType == kEmpty; }

  const CFieldVariant& Array(int index) const;
  int ArraySize() const;
  void SetArray(int index, const CFieldVariant& value);

  int ToInt() const;
  unsigned long ToULong() const;
  double ToDouble() const;
  CString ToString() const;

  bool operator==(const CFieldVariant& other) const;
  bool operator!=(const CFieldVariant& other) const { return !(*this == other); }
  // True when the variant holds a double equal to value. Values from layer
  // descriptions may carry any kind: a variant of another kind is unequal.
  bool operator==(double value) const;

 private:
  int m_nType = kEmpty;
  std::uint32_t m_word = 0;
  double m_double = 0;
  CString m_text;
  std::unique_ptr<CFieldVariantArr> m_array;
};

class CFieldVariantArr {
 public:
  std::vector<CFieldVariant> m_items;
  bool operator==(const CFieldVariantArr& other) const { return m_items == other.m_items; }
};

struct OldAndNewVar {
  CFieldVariant m_OldValue;
  CFieldVariant m_NewValue;
};

class CFieldValueMap {
 public:
  // Mode bits of m_nFlags.
  static constexpr int kUnconditional = 1;
  static constexpr int kRecordOld = 2;
  static constexpr int kQuery = 4;
  static constexpr int kOpen = 8;

  CFieldValueMap() = default;
  // The mode always gains the unconditional bit.
  explicit CFieldValueMap(int mode) : m_nFlags(mode | kUnconditional) {}
  virtual ~CFieldValueMap() = default;

  bool IsQuery() const { return (m_nFlags & kQuery) != 0; }

  // Stores one value: without the open bit only ids the set holds take it;
  // with the record-old bit it becomes the old value, otherwise the new one.
  void SetAt(unsigned id, const CFieldVariant& value);
  // Stores a value with extra setter arguments as an array (the second
  // extra is left out when empty).
  void SetAt(unsigned id, const CFieldVariant& value, const CFieldVariant& first,
             const CFieldVariant& second);
  // Adds the id with an empty pair unless the set holds it.
  void SetAt(unsigned id);

  // Applies the stored change of the id to a member; 1 when it changed.
  int UpdateValue(unsigned id, double& member) const;
  int UpdateValue(unsigned id, int& member) const;
  int UpdateValue(unsigned id, CString& member) const;
  // The two-int form: element 0 and 1 of an array value.
  int UpdateValue(unsigned id, int& first, int& second) const;

  int IsFieldExist(const unsigned& id) const { return m_map.count(id) ? 1 : 0; }
  const OldAndNewVar* Lookup(unsigned id) const;

  std::map<unsigned, OldAndNewVar> m_map;
  int m_nFlags = kUnconditional;

 private:
  // Whether the pair's old value lets a change apply to the member's value.
  bool OldValueAllows(const OldAndNewVar& pair, const CFieldVariant& current) const;
};

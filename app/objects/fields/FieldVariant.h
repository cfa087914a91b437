// Typed property values: a value is empty, an unsigned word (colours, line
// patterns), a signed word (choices, flags, whole numbers), a double, a text
// or an array of values (a value followed by extra setter arguments).
//
// Values reach these operations from layer descriptions, so every
// conversion and comparison answers for every kind: different kinds compare
// unequal, a conversion of a kind it does not expect gives the empty value
// of its target (0, 0.0, an empty text, an empty script value), a double
// that is not a number converts to 0 and one beyond an integer's range
// saturates, and an array element outside the array reads as empty.
#pragma once

#include <cstdint>

#include "wximpl/containers/LFCCArray.h"
#include "wximpl/string/String.h"
#include "wximpl/util/ComValue.h"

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

  // Releases what the value owns and leaves it empty.
  void Clear();
  void Copy(const CFieldVariant& other);
  int Kind() const { return m_nType; }
  bool IsEmpty() const { return m_nType == kEmpty; }

  // Element index of an array value; an empty value when this is no array
  // or the index lies outside it.
  const CFieldVariant& Array(int index) const;
  // The number of elements of an array value; 0 for any other kind.
  int ArraySize() const;
  // Element index of an array value becomes a copy of value; nothing is
  // written when this is no array or the index lies outside it.
  void SetArray(int index, const CFieldVariant& value);

  int ToInt() const;
  unsigned long ToULong() const;
  double ToDouble() const;
  CString ToString() const;
  _variant_t ToVariant() const;

  // Kinds 1 and 3 compare their words, kind 4 its doubles (a NaN equals
  // nothing), kind 6 its texts exactly, kind 7 its arrays element by element.
  bool operator==(const CFieldVariant& other) const;
  bool operator!=(const CFieldVariant& other) const { return !(*this == other); }
  // A kind-2 value equal to value; any other kind is unequal.
  bool operator==(int value) const;
  // A kind-4 value equal to value; any other kind is unequal.
  bool operator==(double value) const;
  // A kind-6 value equal to text; any other kind is unequal.
  bool operator==(const CString& text) const;
  bool operator!=(const CString& text) const { return !(*this == text); }
  // Copies a text value into text; 1 when it did, 0 (text unchanged) for
  // any other kind.
  int CopyTo(CString& text) const;

 private:
  int m_nType = kEmpty;
  // The value of the kind: the word (kinds 1 to 3), the double (4), or the
  // owned text (6) or array (7). The platform's system strings allocate
  // nothing, so a text is an owned CString.
  union tValue {
    std::uint32_t word;
    double real;
    CString* text;
    CFieldVariantArr* array;
  } m_value{};
};

// The values of an array value: a value followed by extra setter arguments.
class CFieldVariantArr : public CMyArray<CFieldVariant, CFieldVariant> {
 public:
  CFieldVariantArr() = default;
  // The same number of elements, each equal to the one at its index.
  int operator==(const CFieldVariantArr& other) const;
};

struct OldAndNewVar {
  CFieldVariant m_OldValue;
  CFieldVariant m_NewValue;
};

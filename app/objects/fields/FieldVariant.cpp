/*
 * Implements a tagged value in which m_nType tells which member of m_value is in use. Texts and
 * arrays are heap objects owned by the value: Copy duplicates them and Clear frees them, so kind
 * and payload must change together. The reading methods switch on the kind and convert, giving 0
 * or an empty result where a kind has no conversion. Equality, by contrast, converts nothing and
 * requires the same kind.
 */
#include "app/objects/fields/FieldVariant.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "wximpl/base/Assert.h"

namespace {

// A double truncated toward zero into [low, high]; NaN gives 0.
double TruncateInto(double value, double low, double high) {
  // NaN has to be caught first: both comparisons below are false for it, and it would reach the
  // caller's integer cast.
  if (std::isnan(value)) return 0;
  // The limits keep the caller's cast in range: 3e9 read as an int gives 2147483647.
  if (value <= low) return low;
  if (value >= high) return high;
  return std::trunc(value);
}

// A text read as a decimal integer the way atol reads it on the 32-bit
// original (leading blanks, a sign, digits), saturated to the 32-bit range.
long ReadInteger(const CString& text) {
  // Reading stops at the first character that does not fit, so "12abc" gives 12 and "abc" gives 0.
  // Where long has 64 bits, the tests below do the saturating.
  long value = std::strtol(static_cast<const char*>(text), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return value;
}

// One shared instance lets Array return a reference even when there is no element.
const CFieldVariant& EmptyValue() {
  static const CFieldVariant empty;
  return empty;
}

}  // namespace

// A null pointer gives an empty text, which is of kind kText and so does not equal an empty value.
CFieldVariant::CFieldVariant(const char* text) : m_nType(kText) { m_value.text = new CString(text ? text : ""); }

CFieldVariant::CFieldVariant(const CFieldVariantArr& array) : m_nType(kArray) {
  m_value.array = new CFieldVariantArr(array);
}

// Copy clears this value before filling it, so m_nType must already be kEmpty here; otherwise
// Clear would delete an unset pointer.
CFieldVariant::CFieldVariant(const CFieldVariant& other) { Copy(other); }

CFieldVariant::~CFieldVariant() { Clear(); }

CFieldVariant& CFieldVariant::operator=(const CFieldVariant& other) {
  if (this != &other) Copy(other);
  return *this;
}

CFieldVariant CFieldVariant::Unsigned(std::uint32_t word) {
  CFieldVariant v;
  v.m_nType = kUnsigned;
  v.m_value.word = word;
  return v;
}

CFieldVariant CFieldVariant::Int(int value) {
  CFieldVariant v;
  v.m_nType = kInt;
  v.m_value.word = static_cast<std::uint32_t>(value);
  return v;
}

CFieldVariant CFieldVariant::Double(double value) {
  CFieldVariant v;
  v.m_nType = kDouble;
  v.m_value.real = value;
  return v;
}

CFieldVariant CFieldVariant::Text(const CString& text) {
  CFieldVariant v;
  v.m_nType = kText;
  v.m_value.text = new CString(text);
  return v;
}

void CFieldVariant::Clear() {
  if (m_nType == kText) delete m_value.text;
  if (m_nType == kArray) delete m_value.array;
  // Resetting the kind makes a second Clear, such as the one in the destructor, free nothing.
  m_nType = kEmpty;
  m_value = tValue{};
}

void CFieldVariant::Copy(const CFieldVariant& other) {
  if (this == &other) return;
  // The kinds are closed: kind 5 and kinds above 7 cannot be made.
  OV_ASSERT(other.m_nType >= kEmpty && other.m_nType <= kArray && other.m_nType != 5);
  // The copy is made first: other may be an element of this very array.
  const int kind = other.m_nType;
  // For a text or an array this takes only the pointer. The next two lines replace it with a
  // duplicate, without which both values would delete the same object.
  tValue value = other.m_value;
  if (kind == kText) value.text = new CString(*other.m_value.text);
  if (kind == kArray) value.array = new CFieldVariantArr(*other.m_value.array);
  Clear();
  m_nType = kind;
  m_value = value;
}

// An index outside the array, or a value of another kind, gives the empty value. A reference to an
// element holds only until this value is cleared or assigned.
const CFieldVariant& CFieldVariant::Array(int index) const {
  if (index < 0 || index >= ArraySize()) return EmptyValue();
  return (*m_value.array)[index];
}

int CFieldVariant::ArraySize() const {
  return m_nType == kArray ? m_value.array->GetSize() : 0;
}

void CFieldVariant::SetArray(int index, const CFieldVariant& value) {
  // The array does not grow: a write outside it is ignored.
  if (index < 0 || index >= ArraySize()) return;
  // A copy first: value may be an element of this very array.
  CFieldVariant copy(value);
  (*m_value.array)[index] = copy;
}

int CFieldVariant::ToInt() const {
  switch (m_nType) {
    case kUnsigned:
    case kUnsigned3:
    case kInt: return static_cast<int>(m_value.word);
    // The fraction is cut off, not rounded: 2.9 gives 2 and -2.9 gives -2.
    case kDouble: return static_cast<int>(TruncateInto(m_value.real, INT_MIN, INT_MAX));
    case kText: return static_cast<int>(ReadInteger(*m_value.text));
    default: return 0;
  }
}

unsigned long CFieldVariant::ToULong() const {
  switch (m_nType) {
    case kUnsigned:
    case kUnsigned3:
    // A negative Int comes back as its 32-bit word, so -1 gives 4294967295, whereas the Double
    // -1.0 is limited to 0 below.
    case kInt: return m_value.word;
    case kDouble: return static_cast<unsigned long>(TruncateInto(m_value.real, 0, 4294967295.0));
    // A negative text wraps into the 32-bit word, as it does on the original.
    case kText: return static_cast<std::uint32_t>(ReadInteger(*m_value.text));
    default: return 0;
  }
}

double CFieldVariant::ToDouble() const {
  switch (m_nType) {
    case kUnsigned:
    case kUnsigned3: return static_cast<double>(m_value.word);
    case kInt: return static_cast<double>(static_cast<int>(m_value.word));
    case kDouble: return m_value.real;
    case kText: return std::atof(static_cast<const char*>(*m_value.text));
    default: return 0.0;
  }
}

CString CFieldVariant::ToString() const {
  switch (m_nType) {
    case kUnsigned:
    case kUnsigned3: {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%u", m_value.word);
      return CString(buf);
    }
    case kInt: {
      // The longest result, -2147483648, takes 11 characters and the terminating zero, which fits.
      char buf[16];
      std::snprintf(buf, sizeof buf, "%d", static_cast<int>(m_value.word));
      return CString(buf);
    }
    case kDouble: {
      // "%f" of the largest double needs more than 300 characters.
      int size = std::snprintf(nullptr, 0, "%f", m_value.real);
      // The measured size leaves out the terminating zero, hence the extra one: 1.5 prints as
      // 1.500000, which is 8 characters in a buffer of 9.
      std::vector<char> buf(static_cast<size_t>(size) + 1);
      std::snprintf(buf.data(), buf.size(), "%f", m_value.real);
      return CString(buf.data());
    }
    case kText: return (*m_value.text);
    default: return CString();
  }
}

_variant_t CFieldVariant::ToVariant() const {
  switch (m_nType) {
    case kUnsigned:
    case kUnsigned3: return _variant_t(static_cast<long>(m_value.word));
    case kInt: return _variant_t(static_cast<int>(m_value.word));
    case kDouble: return _variant_t(m_value.real);
    case kText: return _variant_t(static_cast<const char*>(*m_value.text));
    // Empty values and arrays both become an empty script value.
    default: return _variant_t();
  }
}

bool CFieldVariant::operator==(const CFieldVariant& other) const {
  if (m_nType != other.m_nType) return false;
  switch (m_nType) {
    case kEmpty: return true;
    case kDouble: return m_value.real == other.m_value.real;
    case kText: return (*m_value.text) == (*other.m_value.text);
    case kArray: return *m_value.array == *other.m_value.array;
    // The integer kinds compare their words. The signs need no care, because the kinds are already
    // known to be equal.
    default: return m_value.word == other.m_value.word;
  }
}

bool CFieldVariant::operator==(int value) const {
  // Only kInt matches a plain int; an Unsigned with the same number does not.
  return m_nType == kInt && static_cast<int>(m_value.word) == value;
}

bool CFieldVariant::operator==(double value) const { return m_nType == kDouble && m_value.real == value; }

// Elements are compared by position with the operator for values, so nested arrays are compared in
// depth. Two arrays without elements are equal.
int CFieldVariantArr::operator==(const CFieldVariantArr& other) const {
  if (GetSize() != other.GetSize()) return 0;
  for (int i = 0; i < GetSize(); ++i)
    if (!((*this)[i] == other[i])) return 0;
  return 1;
}

bool CFieldVariant::operator==(const CString& text) const { return m_nType == kText && (*m_value.text) == text; }

int CFieldVariant::CopyTo(CString& text) const {
  // Unlike ToString this converts nothing: for another kind the result is 0 and the caller's text
  // stays as it was.
  if (m_nType != kText) return 0;
  text = (*m_value.text);
  return 1;
}

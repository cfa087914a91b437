#include "app/objects/fields/FieldVariant.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "wximpl/base/Assert.h"

namespace {

// A double truncated toward zero into [low, high]; NaN gives 0.
double TruncateInto(double value, double low, double high) {
  if (std::isnan(value)) return 0;
  if (value <= low) return low;
  if (value >= high) return high;
  return std::trunc(value);
}

// A text read as a decimal integer the way atol reads it on the 32-bit
// original (leading blanks, a sign, digits), saturated to the 32-bit range.
long ReadInteger(const CString& text) {
  long value = std::strtol(static_cast<const char*>(text), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return value;
}

const CFieldVariant& EmptyValue() {
  static const CFieldVariant empty;
  return empty;
}

}  // namespace

CFieldVariant::CFieldVariant(const char* text) : m_nType(kText), m_text(text ? text : "") {}

CFieldVariant::CFieldVariant(const CFieldVariantArr& array)
    : m_nType(kArray), m_array(std::make_unique<CFieldVariantArr>(array)) {}

CFieldVariant::CFieldVariant(const CFieldVariant& other) { Copy(other); }

CFieldVariant::~CFieldVariant() { Clear(); }

CFieldVariant& CFieldVariant::operator=(const CFieldVariant& other) {
  if (this != &other) Copy(other);
  return *this;
}

CFieldVariant CFieldVariant::Unsigned(std::uint32_t word) {
  CFieldVariant v;
  v.m_nType = kUnsigned;
  v.m_word = word;
  return v;
}

CFieldVariant CFieldVariant::Int(int value) {
  CFieldVariant v;
  v.m_nType = kInt;
  v.m_word = static_cast<std::uint32_t>(value);
  return v;
}

CFieldVariant CFieldVariant::Double(double value) {
  CFieldVariant v;
  v.m_nType = kDouble;
  v.m_double = value;
  return v;
}

CFieldVariant CFieldVariant::Text(const CString& text) {
  CFieldVariant v;
  v.m_nType = kText;
  v.m_text = text;
  return v;
}

void CFieldVariant::Clear() {
  m_nType = kEmpty;
  m_word = 0;
  m_double = 0;
  m_text = CString();
  m_array.reset();
}

void CFieldVariant::Copy(const CFieldVariant& other) {
  if (this == &other) return;
  // The kinds are closed: kind 5 and kinds above 7 cannot be made.
  OV_ASSERT(other.m_nType >= kEmpty && other.m_nType <= kArray && other.m_nType != 5);
  Clear();
  m_nType = other.m_nType;
  m_word = other.m_word;
  m_double = other.m_double;
  if (m_nType == kText) m_text = other.m_text;
  if (m_nType == kArray) m_array = std::make_unique<CFieldVariantArr>(*other.m_array);
}

const CFieldVariant& CFieldVariant::Array(int index) const {
  if (index < 0 || index >= ArraySize()) return EmptyValue();
  return m_array->m_items[static_cast<size_t>(index)];
}

int CFieldVariant::ArraySize() const {
  return m_nType == kArray ? static_cast<int>(m_array->m_items.size()) : 0;
}

void CFieldVariant::SetArray(int index, const CFieldVariant& value) {
  if (index < 0 || index >= ArraySize()) return;
  // A copy first: value may be an element of this very array.
  CFieldVariant copy(value);
  m_array->m_items[static_cast<size_t>(index)] = copy;
}

int CFieldVariant::ToInt() const {
  switch (m_nType) {
    case kUnsigned:
    case kUnsigned3:
    case kInt: return static_cast<int>(m_word);
    case kDouble: return static_cast<int>(TruncateInto(m_double, INT_MIN, INT_MAX));
    case kText: return static_cast<int>(ReadInteger(m_text));
    default: return 0;
  }
}

unsigned long CFieldVariant::ToULong() const {
  switch (m_nType) {
    case kUnsigned:
    case kUnsigned3:
    case kInt: return m_word;
    case kDouble: return static_cast<unsigned long>(TruncateInto(m_double, 0, 4294967295.0));
    // A negative text wraps into the 32-bit word, as it does on the original.
    case kText: return static_cast<std::uint32_t>(ReadInteger(m_text));
    default: return 0;
  }
}

double CFieldVariant::ToDouble() const {
  switch (m_nType) {
    case kUnsigned:
    case kUnsigned3: return static_cast<double>(m_word);
    case kInt: return static_cast<double>(static_cast<int>(m_word));
    case kDouble: return m_double;
    case kText: return std::atof(static_cast<const char*>(m_text));
    default: return 0.0;
  }
}

CString CFieldVariant::ToString() const {
  switch (m_nType) {
    case kUnsigned:
    case kUnsigned3: {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%u", m_word);
      return CString(buf);
    }
    case kInt: {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%d", static_cast<int>(m_word));
      return CString(buf);
    }
    case kDouble: {
      // "%f" of the largest double needs more than 300 characters.
      int size = std::snprintf(nullptr, 0, "%f", m_double);
      std::vector<char> buf(static_cast<size_t>(size) + 1);
      std::snprintf(buf.data(), buf.size(), "%f", m_double);
      return CString(buf.data());
    }
    case kText: return m_text;
    default: return CString();
  }
}

_variant_t CFieldVariant::ToVariant() const {
  switch (m_nType) {
    case kUnsigned:
    case kUnsigned3: return _variant_t(static_cast<long>(m_word));
    case kInt: return _variant_t(static_cast<int>(m_word));
    case kDouble: return _variant_t(m_double);
    case kText: return _variant_t(static_cast<const char*>(m_text));
    default: return _variant_t();
  }
}

bool CFieldVariant::operator==(const CFieldVariant& other) const {
  if (m_nType != other.m_nType) return false;
  switch (m_nType) {
    case kEmpty: return true;
    case kDouble: return m_double == other.m_double;
    case kText: return m_text == other.m_text;
    case kArray: return *m_array == *other.m_array;
    default: return m_word == other.m_word;
  }
}

bool CFieldVariant::operator==(int value) const {
  return m_nType == kInt && static_cast<int>(m_word) == value;
}

bool CFieldVariant::operator==(double value) const { return m_nType == kDouble && m_double == value; }

bool CFieldVariant::operator==(const CString& text) const { return m_nType == kText && m_text == text; }

int CFieldVariant::CopyTo(CString& text) const {
  if (m_nType != kText) return 0;
  text = m_text;
  return 1;
}

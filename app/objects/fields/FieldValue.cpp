/*
 * Implements a tagged value that holds an integer word, a double, a text or an array, and a change
 * set that maps a field id to an old and a new value. SetAt fills the set, and the mode bits
 * decide whether an id is accepted and which side of the pair is written. UpdateValue then looks
 * up the pair for a member, checks the old value unless the set is unconditional, converts the new
 * value and writes it only if it differs. Its result of 1 or 0 tells the caller whether the member
 * changed.
 */
#include "app/objects/fields/FieldValue.h"

#include <cstdio>
#include <cstdlib>

#include "wximpl/base/Assert.h"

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
  m_text = CString();
  m_array.reset();
}

void CFieldVariant::Copy(const CFieldVariant& other) {
  // Kind 5 and kinds above 7 are no values.
  OV_ASSERT(other.m_nType >= kEmpty && other.m_nType <= kArray && other.m_nType != 5);
  // The self test has to come before Clear, which would drop the text and array that are about to
  // be copied.
  if (this == &other) return;
  Clear();
  m_nType = other.m_nType;
  m_word = other.m_word;
  m_double = other.m_double;
  if (m_nType == kText) m_text = other.m_text;
  // The array is duplicated, so a later SetArray on one value leaves the other as it was.
  if (m_nType == kArray) m_array = std::make_unique<CFieldVariantArr>(*other.m_array);
}

// The index must lie below ArraySize. A value that is not an array has size 0, so no index is
// valid for it.
const CFieldVariant& CFieldVariant::Array(int index) const {
  OV_ASSERT(m_nType == kArray && index >= 0 && index < ArraySize());
  return m_array->m_items[static_cast<size_t>(index)];
}

int CFieldVariant::ArraySize() const {
  return m_nType == kArray ? static_cast<int>(m_array->m_items.size()) : 0;
}

void CFieldVariant::SetArray(int index, const CFieldVariant& value) {
  OV_ASSERT(m_nType == kArray && index >= 0 && index < ArraySize());
  m_array->m_items[static_cast<size_t>(index)] = value;
}

int CFieldVariant::ToInt() const {
  switch (m_nType) {
    case kDouble: return static_cast<int>(m_double);
    case kText: return std::atoi(static_cast<const char*>(m_text));
    default: return static_cast<int>(m_word);
  }
}

unsigned long CFieldVariant::ToULong() const {
  switch (m_nType) {
    case kDouble: {
      // The negated test also catches NaN, for which the comparison is false. NaN, zero and
      // negative values therefore give 0.
      if (!(m_double > 0)) return 0;
      if (m_double >= 4294967295.0) return 4294967295UL;
      return static_cast<unsigned long>(m_double);
    }
    case kText: return static_cast<unsigned long>(std::atol(static_cast<const char*>(m_text)));
    default: return m_word;
  }
}

double CFieldVariant::ToDouble() const {
  switch (m_nType) {
    case kUnsigned:
    case kUnsigned3: return static_cast<double>(m_word);
    // The word is read as signed first: a stored -1 is the word 0xFFFFFFFF and must give -1.0, not
    // 4294967295.0.
    case kInt: return static_cast<double>(static_cast<int>(m_word));
    case kDouble: return m_double;
    case kText: return std::atof(static_cast<const char*>(m_text));
    default: return 0.0;
  }
}

CString CFieldVariant::ToString() const {
  char buf[64];
  switch (m_nType) {
    case kUnsigned:
    case kUnsigned3: std::snprintf(buf, sizeof buf, "%u", m_word); return CString(buf);
    case kInt: std::snprintf(buf, sizeof buf, "%d", static_cast<int>(m_word)); return CString(buf);
    case kDouble: std::snprintf(buf, sizeof buf, "%f", m_double); return CString(buf);
    case kText: return m_text;
    default: return CString();
  }
}

bool CFieldVariant::operator==(const CFieldVariant& other) const {
  OV_ASSERT(m_nType != 5 && m_nType <= kArray && other.m_nType != 5 && other.m_nType <= kArray);
  // Values of different kinds are unequal even when their numbers agree: Int 5 does not equal
  // Unsigned 5.
  if (m_nType != other.m_nType) return false;
  switch (m_nType) {
    case kEmpty: return true;
    case kDouble: return m_double == other.m_double;
    case kText: return m_text == other.m_text;
    case kArray: return *m_array == *other.m_array;
    default: return m_word == other.m_word;
  }
}

void CFieldValueMap::SetAt(unsigned id, const CFieldVariant& value) {
  // A closed set acts as a filter: a caller may offer many fields, and only the ids entered
  // beforehand keep a value.
  if (!(m_nFlags & kOpen) && !m_map.count(id)) return;
  // The pair starts empty and replaces the stored one as a whole, so storing a new value also
  // discards an old value recorded earlier for the id.
  OldAndNewVar pair;
  if (m_nFlags & kRecordOld) {
    OV_ASSERT(!(m_nFlags & kUnconditional));
    pair.m_OldValue = value;
  } else {
    pair.m_NewValue = value;
  }
  m_map[id] = pair;
}

void CFieldValueMap::SetAt(unsigned id, const CFieldVariant& value, const CFieldVariant& first,
                           const CFieldVariant& second) {
  OV_ASSERT(id != 0x20004);
  CFieldVariantArr array;
  array.m_items.push_back(value);
  array.m_items.push_back(first);
  if (!second.IsEmpty()) array.m_items.push_back(second);
  SetAt(id, CFieldVariant(array));
}

// A pair already stored is left untouched. Unlike the form with a value, this one ignores the open
// bit, so it can name the ids of a closed set.
void CFieldValueMap::SetAt(unsigned id) { m_map.try_emplace(id); }

const OldAndNewVar* CFieldValueMap::Lookup(unsigned id) const {
  auto it = m_map.find(id);
  return it == m_map.end() ? nullptr : &it->second;
}

bool CFieldValueMap::OldValueAllows(const OldAndNewVar& pair, const CFieldVariant& current) const {
  if (m_nFlags & kUnconditional) return true;
  // A recorded old value of another kind never matches: a set filled from
  // outside may carry one, and it must not stop the viewer.
  return pair.m_OldValue == current;
}

int CFieldValueMap::UpdateValue(unsigned id, double& member) const {
  const OldAndNewVar* pair = Lookup(id);
  // The member is wrapped as a Double, so a recorded Int 3 does not match a member of 3.0 and the
  // change is refused.
  if (!pair || !OldValueAllows(*pair, CFieldVariant::Double(member))) return 0;
  double value = pair->m_NewValue.ToDouble();
  if (value == member) return 0;
  member = value;
  return 1;
}

int CFieldValueMap::UpdateValue(unsigned id, int& member) const {
  const OldAndNewVar* pair = Lookup(id);
  if (!pair || !OldValueAllows(*pair, CFieldVariant::Int(member))) return 0;
  int value = pair->m_NewValue.ToInt();
  if (value == member) return 0;
  member = value;
  return 1;
}

int CFieldValueMap::UpdateValue(unsigned id, CString& member) const {
  const OldAndNewVar* pair = Lookup(id);
  if (!pair || !OldValueAllows(*pair, CFieldVariant::Text(member))) return 0;
  CString value = pair->m_NewValue.ToString();
  if (value == member) return 0;
  member = value;
  return 1;
}

bool CFieldVariant::operator==(double value) const { return m_nType == kDouble && m_double == value; }

int CFieldValueMap::UpdateValue(unsigned id, int& first, int& second) const {
  const OldAndNewVar* pair = Lookup(id);
  if (!pair) return 0;
  const CFieldVariant& next = pair->m_NewValue;
  const CFieldVariant& prev = pair->m_OldValue;
  // A plain value or an array of one element changes neither member.
  if (next.ArraySize() < 2) return 0;
  int changed = 0;
  int* members[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    int& member = *members[i];
    // The two elements are checked and applied independently. With old {1, 2}, new {5, 6} and
    // members 1 and 9, the first becomes 5, the second stays 9 and the result is 1.
    if (!(m_nFlags & kUnconditional) &&
        (prev.ArraySize() < 2 || !(prev.Array(i) == CFieldVariant::Int(member))))
      continue;
    int value = next.Array(i).ToInt();
    if (value == member) continue;
    member = value;
    changed = 1;
  }
  return changed;
}

/*
 * Replaces the bracketed attribute names of a formula by an object's values and judges the
 * comparisons such formulas can hold. GetValue substitutes first, looking up each name through
 * GetAttrValue, and strips the angle brackets afterwards. IsConditionTrue expects text in that
 * stripped form: "<[a]=5>" with a = 5 becomes "5=5", which holds.
 */
#include "app/layers/classification/FormulaString.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "wximpl/xml/XMLNode.h"
#include "wximpl/xml/XMLTree.h"

namespace {

// A whole text read as a finite number; false for anything else.
bool ReadWholeNumber(const CString& text, double& value) {
  // Leading white space is skipped by strtod and trailing blanks and tabs by the loop, so " 12 "
  // is accepted and "12x" is not. The finite test refuses "inf", "nan" and numbers too large for a
  // double.
  const char* begin = static_cast<const char*>(text);
  if (!begin || !*begin) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(begin, &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  return end != begin && *end == '\0' && std::isfinite(value);
}

// The side of a text condition: quoted at both ends.
bool IsQuoted(const CString& side) {
  // The length test keeps a lone quote from serving as both ends.
  return side.GetLength() >= 2 && side.GetAt(0) == '"' && side.GetAt(side.GetLength() - 1) == '"';
}

}  // namespace

CFieldVariant CFormulaString::GetAttrValue(CXMLTree* attributes, const CString& name, bool& found) {
  if (!attributes || !attributes->m_pRoot) return CFieldVariant();
  const CString path = "FieldsData\\" + name;
  CXMLNode* node = attributes->m_pRoot->GetNode(path);
  if (!node) return CFieldVariant();
  char* type = nullptr;
  if (!node->GetAttrib(nullptr, "t", &type) || !type) return CFieldVariant();
  char* end = nullptr;
  const long code = std::strtol(type, &end, 10);
  // The whole attribute must be a number, so an empty "t" or "1x" is refused.
  if (end == type || *end != '\0') {
    found = false;
    return CFieldVariant();
  }
  switch (code) {
    case 0: {
      char* text = nullptr;
      if (node->GetKey(nullptr, &text) && text) {
        found = true;
        return CFieldVariant::Text(CString(text));
      }
      break;
    }
    case 1: {
      int value = 0;
      if (node->GetKey(nullptr, &value)) {
        found = true;
        return CFieldVariant::Int(value);
      }
      break;
    }
    case 2: {
      double value = 0;
      if (node->GetKey(nullptr, &value)) {
        found = true;
        return CFieldVariant::Double(value);
      }
      break;
    }
    default: break;
  }
  // A known type whose value cannot be read also ends up here, through the breaks above.
  found = false;
  return CFieldVariant();
}

// The flag follows the last reference only. If [a] is 5 and [b] has an unknown type, "[b] [a]"
// gives "[b] 5", while "[a] [b]" comes back as written.
CString CFormulaString::AttribNameToAttribValue(CXMLTree* attributes) const {
  CString result;
  CString name;
  bool inside = false;
  bool replaced = false;
  const int length = m_str.GetLength();
  for (int i = 0; i < length; ++i) {
    const char c = m_str.GetAt(i);
    if (c == '[') {
      // Every "[" starts the name afresh, a second one before a "]" too.
      inside = true;
      replaced = false;
      name.Empty();
    } else if (c == ']') {
      // Every "]" reads the name collected last, even outside brackets.
      inside = false;
      // Starting with true makes a missing attribute count as replaced, by an empty text, because
      // GetAttrValue leaves the flag alone in that case.
      bool found = true;
      const CFieldVariant value = GetAttrValue(attributes, name, found);
      if (found) {
        result += value.ToString();
      } else {
        result += Reference(name);
      }
      replaced = found;
    } else if (inside) {
      name += c;
    } else {
      result += c;
    }
  }
  // A reference never closed left the mark cleared: the formula comes back
  // as written.
  return replaced ? result : m_str;
}

CFieldVariant CFormulaString::GetValue(CXMLTree* attributes) const {
  CString text = AttribNameToAttribValue(attributes);
  if (IsCondition(text)) {
    // Nested pairs go one by one: "<<5=5>>" becomes "5=5". Brackets that came from an attribute's
    // value are removed as well, since substitution is already done.
    while (text.GetLength() >= 2 && text.GetAt(0) == '<' && text.GetAt(text.GetLength() - 1) == '>') {
      text = text.Mid(1, text.GetLength() - 2);
    }
  }
  return CFieldVariant::Text(text);
}

bool CFormulaString::IsCondition(const CString& text) {
  return text.GetLength() > 1 && text.GetAt(0) == '<' && text.GetAt(text.GetLength() - 1) == '>';
}

bool CFormulaString::IsConditionTrue(const CString& condition) {
  // Any later "=" belongs to the right side.
  const int equals = condition.Find('=');
  if (equals < 0) return false;
  const CString left = condition.Left(equals);
  const CString right = condition.Mid(equals + 1);
  // Quoted sides must match exactly, so "5" and "5.0" differ as texts but are equal as numbers.
  // With only one side quoted the number reading fails on the quote and the condition is false.
  if (IsQuoted(left) && IsQuoted(right)) return left == right;
  double a = 0;
  double b = 0;
  return ReadWholeNumber(left, a) && ReadWholeNumber(right, b) && a == b;
}

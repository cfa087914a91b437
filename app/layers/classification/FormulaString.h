// CFormulaString: a text in which an attribute name between "[" and "]"
// stands for the value of that attribute of an object. The object's
// attributes are a key tree: the attribute called name is the node
// "FieldsData\<name>", whose attribute "t" gives the value's type (0 text,
// 1 integer, 2 double).
//
// Formulas also hold conditions: "<" [a] "=" value ">" compares numbers,
// "<" "[a]" "=" "value" ">" (both sides quoted) compares texts.
// Threads: the browser's thread only.
#pragma once

#include "app/objects/fields/FieldVariant.h"
#include "app/objects/util/StringEx.h"
#include "wximpl/string/String.h"

class CXMLTree;

class CFormulaString : public CStringEx {
 public:
  CFormulaString() = default;
  explicit CFormulaString(const CString& text) : CStringEx(text) {}
  ~CFormulaString() override = default;
  CFormulaString(const CFormulaString&) = default;
  CFormulaString& operator=(const CFormulaString&) = default;
  CString operator=(const CString& text) { return CStringEx::operator=(text); }

  // Reads the attribute called name. With a "t" attribute on its node the
  // value is read as that type and found is set (cleared, with an empty
  // value, for a type code other than 0, 1 or 2 or one that is no number);
  // a missing node or "t" gives an empty value and leaves found as it was.
  static CFieldVariant GetAttrValue(CXMLTree* attributes, const CString& name, bool& found);

  // The formula with each attribute reference replaced by the text form of
  // its value; a reference whose value is not found stays as written. When
  // the last reference was not replaced the formula comes back unchanged.
  CString AttribNameToAttribValue(CXMLTree* attributes) const;
  // The substituted text with every enclosing pair of "<" and ">" removed,
  // as a text value.
  CFieldVariant GetValue(CXMLTree* attributes) const;

  // Whether text is longer than one character and enclosed in "<" ">".
  static bool IsCondition(const CString& text);
  // Judges a condition whose brackets are removed: the two sides of the
  // first "=" as texts when both are quoted, else as numbers (both must
  // read whole as finite numbers). No "=" never holds.
  static bool IsConditionTrue(const CString& condition);

  // The reference of an attribute: its name between "[" and "]".
  static CString Reference(const CString& name) { return "[" + name + "]"; }
};

// CStringEx: a text with searches and deletions on top of CString: the part
// of the text between two markers, deleting characters or texts inside
// marked stretches, removing the blanks between XML tags, and reading a
// number that stands right before or after a marker. Positions count from
// 0; a text or character that is not there is never read past: every
// operation answers empty (or changes nothing) where its markers are
// missing.
// Threads: any; one helper belongs to one caller.
#pragma once

#include "wximpl/string/String.h"

class CStringEx {
 public:
  CStringEx() = default;
  explicit CStringEx(const CString& text) : m_str(text) {}
  virtual ~CStringEx() = default;
  CStringEx(const CStringEx&) = default;
  CStringEx& operator=(const CStringEx&) = default;

  // Replaces the text; a copy of the new text.
  CString operator=(const CString& text);

  // The text between the first occurrence of first and the first occurrence
  // of second after it, with either marker kept by its flag; empty when a
  // marker is missing.
  CString Mid(const CString& first, const CString& second, int keepFirst, int keepSecond) const;
  // The text between the first occurrences of first and second (each
  // searched from the start), with either character kept by its flag. When
  // second is missing: first alone with keepFirst, else empty. Empty when
  // first is missing or second stands before it.
  CString Mid(char first, char second, int keepFirst, int keepSecond) const;
  // The text after the first occurrence of ch; the whole text without one.
  CString Mid(char ch) const;

  // Removes every ch; -1.
  int DeleteAll(char ch);
  // Inside each stretch from an occurrence of start to the next occurrence
  // of end after it, removes every occurrence of what; a start without an
  // end after it removes nothing. 0.
  int DeleteAll(const CString& start, const CString& what, const CString& end);
  // Removes every ch at positions first up to (not including) last, the
  // range shrinking with each removal; the number removed.
  int DeleteEx(int first, int last, char ch);
  // Removes line breaks, then the text between each ">" and the next "<"
  // unless that "<" opens a closing tag.
  void XMLDeleteSpaces();
  // The number (digits and points, with a minus sign in front when one
  // stands there) that ends right before the first marker; empty without
  // one.
  CString GetNumBefor(const CString& marker) const;
  // The number (an optional minus sign, then digits and points) that begins
  // right after the first marker; empty when the marker is missing.
  CString GetNumAfter(const CString& marker) const;

  const CString& GetString() const { return m_str; }

  CString m_str;
};

// CLineProfile: a record parser that splits one record line into its tags
// ahead of time instead of scanning the line on every request, and CTAG,
// one tag with the spans of its items. The items before the first "(" form
// the tag "Default"; each name in parentheses starts a tag holding the items
// up to the next "(". Items are separated by blanks or commas; a string
// between "<{>" and "<}>" is one item whose span covers its text.
// Threads: any; one parser per record.
#pragma once

#include <memory>
#include <vector>

#include "wximpl/geometry/Point.h"
#include "wximpl/string/String.h"

class CTAG {
 public:
  static constexpr int kMaxName = 255;

  CTAG() = default;
  // The next item's span (x: the index of its first character, y: its
  // length), advancing the cursor; past the last span, (-1, 0).
  CPoint GetCurrentParam();
  void Rewind() { m_nCursor = 0; }

  int m_nCursor = 0;
  char m_szName[kMaxName + 1] = {};
  // A vector, not the platform's array: that grows by at most 1024 items a
  // step, so a line of many items would cost the square of its length.
  std::vector<CPoint> m_Params;
};

class CLineProfile {
 public:
  CLineProfile() = default;
  virtual ~CLineProfile() = default;

  // Splits line into its tags; 0 for an empty line and for a string whose
  // end marker is missing (the parser is then empty).
  int SetLine(const CString& line);
  // Selects the first tag named label and rewinds it; 0 when there is none.
  int SetLabelInBuffer(CString label);
  // atoi of the selected tag's next item; 1, or 0 with value unchanged
  // when no tag is selected or the tag has no more items.
  int GetIntegerFromBuffer(int* value);
  // Nothing is read here: the output stays as it was.
  void GetStringFromBuffer(CString& value);
  void GetDoubleFromBuffer(double* value);

  int GetTagCount() const { return static_cast<int>(m_Tags.size()); }
  const CTAG* GetTag(int index) const;

 private:
  CTAG& NewTag(const char* name, std::size_t length);

  CString m_strLine;
  int m_nLength = 0;
  int m_nSelected = 0;
  // Owned; a vector for the reason at CTAG::m_Params.
  std::vector<std::unique_ptr<CTAG>> m_Tags;
};

/*
 * Cuts, cleans and reads pieces of one held text by searching for markers in it. The Mid and
 * GetNum methods return copies and leave the text alone, while the Delete methods and
 * XMLDeleteSpaces change it in place. After each removal the following characters move down, so
 * the loops carry on from the same position and correct their end.
 */
#include "app/objects/util/StringEx.h"

namespace {

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

}  // namespace

CString CStringEx::operator=(const CString& text) {
  m_str = text;
  return m_str;
}

CString CStringEx::Mid(const CString& first, const CString& second, int keepFirst, int keepSecond) const {
  const int begin = m_str.Find(first);
  if (begin < 0) return CString();
  // Searching for second starts behind first, so equal markers work. "a[b]c" with "[" and "]"
  // gives "b", or "[b]" with both flags set.
  const int inner = begin + first.GetLength();
  const int end = m_str.Find(second, inner);
  if (end < 0) return CString();
  const int from = keepFirst ? begin : inner;
  const int to = keepSecond ? end + second.GetLength() : end;
  return m_str.Mid(from, to - from);
}

CString CStringEx::Mid(char first, char second, int keepFirst, int keepSecond) const {
  const int begin = m_str.Find(first);
  if (begin < 0) return CString();
  const int end = m_str.Find(second);
  if (end < 0) return keepFirst ? m_str.Mid(begin, 1) : CString();
  // Both searches start at 0, so the same character given twice finds one position and the answer
  // is empty.
  if (end <= begin) return CString();
  const int from = keepFirst ? begin : begin + 1;
  const int to = keepSecond ? end + 1 : end;
  return m_str.Mid(from, to - from);
}

CString CStringEx::Mid(char ch) const {
  const int at = m_str.Find(ch);
  return at < 0 ? m_str : m_str.Mid(at + 1);
}

int CStringEx::DeleteAll(char ch) {
  for (int at = m_str.Find(ch); at >= 0; at = m_str.Find(ch, at)) m_str.Delete(at, 1);
  return -1;
}

int CStringEx::DeleteAll(const CString& start, const CString& what, const CString& end) {
  if (start.IsEmpty() || what.IsEmpty() || end.IsEmpty()) return 0;
  for (int open = m_str.Find(start); open >= 0; open = m_str.Find(start, open + start.GetLength())) {
    const int inner = open + start.GetLength();
    int close = m_str.Find(end, inner);
    if (close < 0) break;
    for (int at = m_str.Find(what, inner); at >= 0 && at < close; at = m_str.Find(what, at)) {
      m_str.Delete(at, what.GetLength());
      // The removal moved the end marker, so it is looked up again before the next comparison.
      close = m_str.Find(end, inner);
      if (close < 0) return 0;
    }
  }
  return 0;
}

int CStringEx::DeleteEx(int first, int last, char ch) {
  if (first < 0) first = 0;
  if (last > m_str.GetLength()) last = m_str.GetLength();
  int removed = 0;
  for (int at = first; at < last;) {
    if (m_str.GetAt(at) == ch) {
      m_str.Delete(at, 1);
      // The range shrinks with the text: "aXXb" with 0, 3 and 'X' becomes "ab" and answers 2.
      --last;
      ++removed;
    } else {
      ++at;
    }
  }
  return removed;
}

void CStringEx::XMLDeleteSpaces() {
  DeleteAll('\r');
  DeleteAll('\n');
  int search = 0;
  for (;;) {
    const int close = m_str.Find('>', search);
    if (close < 0) return;
    const int open = m_str.Find('<', close);
    if (open < 0 || open == m_str.GetLength() - 2) return;
    if (open + 1 < m_str.GetLength() && m_str.GetAt(open + 1) == '/') {
      // Text before a closing tag may be an element's content, so it stays: "<b> x </b>" keeps its
      // blanks.
      search = open;
      continue;
    }
    // Whatever stands here goes, not only blanks: "<a>text<b>" becomes "<a><b>".
    m_str.Delete(close + 1, open - close - 1);
    search = close + 1;
  }
}

CString CStringEx::GetNumBefor(const CString& marker) const {
  const int at = m_str.Find(marker);
  if (at <= 0) return CString();
  int begin = at;
  while (begin > 0 && IsNumberChar(m_str.GetAt(begin - 1))) --begin;
  if (begin == at) return CString();
  // The minus is taken whatever stands before it, so "10-5px" with "px" gives "-5".
  if (begin > 0 && m_str.GetAt(begin - 1) == '-') --begin;
  return m_str.Mid(begin, at - begin);
}

CString CStringEx::GetNumAfter(const CString& marker) const {
  const int at = m_str.Find(marker);
  if (at < 0) return CString();
  const int begin = at + marker.GetLength();
  int end = begin;
  // A minus with no digit behind it is returned alone as "-".
  if (end < m_str.GetLength() && m_str.GetAt(end) == '-') ++end;
  while (end < m_str.GetLength() && IsNumberChar(m_str.GetAt(end))) ++end;
  return m_str.Mid(begin, end - begin);
}

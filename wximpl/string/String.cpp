/*
 * Searches, compares, cuts, edits and formats the bytes of one std::string, m_text. Search results
 * pass through ToIndex, so "not found" is -1, and ordering comparisons come back as -1, 0 or 1.
 * Methods that extract a part build a new CString, while those that change the text edit m_text in
 * place. Formatting hands the arguments to FormatTyped or, for a table id, fetches the format with
 * StringTableLookup and uses FormatInOrder. GetBuffer and ReleaseBuffer work as a pair:
 * ReleaseBuffer overwrites m_text with the lent block, so changes made to the string in between
 * are lost.
 */
#include "wximpl/string/String.h"

#include <algorithm>
#include <cstring>

#include "wximpl/string/StringTable.h"
#include "wximpl/string/TypedFormat.h"

namespace {

const char kWhiteSpace[] = " \t\n\v\f\r";

// Plain range tests keep the result independent of the locale, and bytes above 127 pass unchanged,
// so UTF-8 sequences survive a case change.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int Sign(int v) { return (v > 0) - (v < 0); }

// Byte-wise comparison (as unsigned characters), optionally folding ASCII case.
int CompareBytes(const std::string& a, const char* b, bool foldCase) {
  if (b == nullptr) b = "";
  const size_t blen = std::strlen(b);
  const size_t n = std::min(a.size(), blen);
  for (size_t i = 0; i < n; ++i) {
    // Without the unsigned cast a byte such as 0xE9 would be negative where char is signed and
    // would sort before the ASCII letters.
    unsigned char x = static_cast<unsigned char>(foldCase ? LowerAscii(a[i]) : a[i]);
    unsigned char y = static_cast<unsigned char>(foldCase ? LowerAscii(b[i]) : b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // The shared bytes are equal here, so the shorter text sorts first: "ab" against "abc" gives 0 -
  // 1 = -1.
  return Sign(static_cast<int>(a.size() > blen) - static_cast<int>(a.size() < blen));
}

int ToIndex(size_t pos) { return pos == std::string::npos ? -1 : static_cast<int>(pos); }

}  // namespace

CString::CString(const char* text) : m_text(text ? text : "") {}

CString::CString(const unsigned char* text) : m_text(text ? reinterpret_cast<const char*>(text) : "") {}

CString::CString(const unsigned char* text, unsigned long n) {
  // Copies exactly n bytes, zero bytes included, so the caller must have n readable bytes at text.
  if (text) m_text.assign(reinterpret_cast<const char*>(text), n);
}

// A failed lookup leaves m_text empty, since LoadString changes it only on success.
CString::CString(unsigned int id) { LoadString(id); }

char CString::GetAt(int i) const {
  // Checked, though callers keep within the text: an index outside it would read past the text.
  if (i < 0 || static_cast<size_t>(i) >= m_text.size()) return '\0';
  return m_text[static_cast<size_t>(i)];
}

int CString::Find(char c) const { return ToIndex(m_text.find(c)); }

int CString::ReverseFind(char c) const { return ToIndex(m_text.rfind(c)); }

int CString::Find(char c, int start) const {
  if (start < 0) return -1;
  // A start beyond the end needs no test of its own: std::string::find then returns npos, which
  // becomes -1.
  return ToIndex(m_text.find(c, static_cast<size_t>(start)));
}

int CString::Find(const char* s) const { return Find(s, 0); }

int CString::Find(const char* s, int start) const {
  // start may equal the length; an empty s is then found at that index.
  if (s == nullptr || start < 0 || static_cast<size_t>(start) > m_text.size()) return -1;
  return ToIndex(m_text.find(s, static_cast<size_t>(start)));
}

int CString::FindOneOf(const char* set) const {
  if (set == nullptr || *set == '\0') return -1;
  return ToIndex(m_text.find_first_of(set));
}

int CString::FindOneOf(const CString& set) const { return FindOneOf(set.m_text.c_str()); }

// std::string::compare may return any magnitude, hence Sign. Zero bytes count here, while the
// const char* overload ends the other text at its first zero.
int CString::Compare(const CString& other) const { return Sign(m_text.compare(other.m_text)); }

int CString::Compare(const char* other) const { return CompareBytes(m_text, other, false); }

int CString::CompareNoCase(const CString& other) const {
  // Walks both stored lengths instead of calling CompareBytes, whose strlen would cut other at a
  // zero byte.
  const size_t n = std::min(m_text.size(), other.m_text.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(LowerAscii(m_text[i]));
    unsigned char y = static_cast<unsigned char>(LowerAscii(other.m_text[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return Sign(static_cast<int>(m_text.size() > other.m_text.size()) -
              static_cast<int>(m_text.size() < other.m_text.size()));
}

int CString::CompareNoCase(const char* other) const { return CompareBytes(m_text, other, true); }

CString CString::Left(unsigned long n) const {
  CString out;
  out.m_text = m_text.substr(0, n);
  return out;
}

CString CString::Right(int n) const {
  CString out;
  if (n <= 0) return out;
  const size_t count = std::min(static_cast<size_t>(n), m_text.size());
  // "hello" with n = 3 starts at 5 - 3 = 2 and gives "llo"; the min above keeps the subtraction
  // from wrapping.
  out.m_text = m_text.substr(m_text.size() - count);
  return out;
}

CString CString::Mid(int first) const {
  CString out;
  const size_t from = static_cast<size_t>(std::max(first, 0));
  // substr throws out_of_range for a start beyond the end; this test gives an empty string
  // instead.
  if (from < m_text.size()) out.m_text = m_text.substr(from);
  return out;
}

CString CString::Mid(int first, int count) const {
  CString out;
  const size_t from = static_cast<size_t>(std::max(first, 0));
  // A negative first moves to 0 without shortening count: Mid(-2, 3) of "hello" gives "hel".
  if (count > 0 && from < m_text.size()) out.m_text = m_text.substr(from, static_cast<size_t>(count));
  return out;
}

CString CString::SpanExcluding(const char* set) const {
  CString out;
  // An empty set excludes no character, so null returns the whole text.
  if (set == nullptr) set = "";
  const size_t begin = m_text.find_first_not_of(set);
  if (begin == std::string::npos) return out;
  // Cannot be npos, since begin already found a character outside set. Characters of set between
  // the two ends stay: "--a-b--" with "-" gives "a-b".
  const size_t end = m_text.find_last_not_of(set);
  out.m_text = m_text.substr(begin, end - begin + 1);
  return out;
}

char* CString::AllocSysString() const {
  char* copy = new char[m_text.size() + 1];
  // The extra byte is the terminator; memcpy also carries zero bytes inside the text.
  std::memcpy(copy, m_text.c_str(), m_text.size() + 1);
  return copy;
}

CString& CString::operator+=(const char* text) {
  if (text) m_text += text;
  return *this;
}

CString& CString::operator+=(char c) {
  m_text += c;
  return *this;
}

CString& CString::operator+=(const CString& other) {
  m_text += other.m_text;
  return *this;
}

int CString::Insert(int index, const char* text) {
  // Index 99 on "ab" becomes 2, so the text is appended; std::string::insert would throw for a
  // position beyond the end.
  const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), m_text.size());
  if (text) m_text.insert(at, text);
  return GetLength();
}

int CString::Delete(int index, int count) {
  const size_t at = static_cast<size_t>(std::max(index, 0));
  // erase stops at the end of the text: Delete(3, 10) on "hello" leaves "hel".
  if (count > 0 && at < m_text.size()) m_text.erase(at, static_cast<size_t>(count));
  return 0;
}

void CString::SetAt(int i, char c) {
  // Checked, though callers keep within the text: an index outside it would write past the text.
  if (i >= 0 && static_cast<size_t>(i) < m_text.size()) m_text[static_cast<size_t>(i)] = c;
}

int CString::Replace(const char* oldText, const char* newText) {
  // An empty oldText would match at every position, and the loop below might never end.
  if (oldText == nullptr || *oldText == '\0') return 0;
  if (newText == nullptr) newText = "";
  const size_t oldLen = std::strlen(oldText);
  const size_t newLen = std::strlen(newText);
  int count = 0;
  size_t pos = 0;
  while ((pos = m_text.find(oldText, pos, oldLen)) != std::string::npos) {
    m_text.replace(pos, oldLen, newText, newLen);
    // Steps over the inserted text, so replacing "a" with "aa" ends. Matches do not overlap:
    // "banana" with "ana" replaced by "x" becomes "bxna", count 1.
    pos += newLen;
    ++count;
  }
  return count;
}

int CString::Replace(char oldChar, char newChar) {
  int count = 0;
  for (char& c : m_text) {
    if (c == oldChar) {
      c = newChar;
      ++count;
    }
  }
  return count;
}

CString& CString::MakeLower() {
  for (char& c : m_text) c = LowerAscii(c);
  return *this;
}

CString& CString::MakeUpper() {
  for (char& c : m_text) c = UpperAscii(c);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(m_text.begin(), m_text.end());
  return *this;
}

CString& CString::TrimLeft() { return TrimLeft(kWhiteSpace); }

CString& CString::TrimRight() { return TrimRight(kWhiteSpace); }

CString& CString::TrimLeft(char c) {
  size_t n = 0;
  while (n < m_text.size() && m_text[n] == c) ++n;
  // One erase after counting moves the remaining bytes once, not once for each removed character.
  m_text.erase(0, n);
  return *this;
}

// Differs from the set overload: on "xx", TrimRight('x') leaves "x" while TrimRight("x") leaves
// nothing.
CString& CString::TrimRight(char c) {
  while (m_text.size() > 1 && m_text.back() == c) m_text.pop_back();
  return *this;
}

CString& CString::TrimLeft(const char* set) {
  if (set == nullptr) return *this;
  const size_t begin = m_text.find_first_not_of(set);
  m_text.erase(0, begin == std::string::npos ? m_text.size() : begin);
  return *this;
}

CString& CString::TrimRight(const char* set) {
  if (set == nullptr) return *this;
  const size_t last = m_text.find_last_not_of(set);
  // last + 1 is the new length: "ab  " trimmed of spaces has last = 1, so the erase starts at 2.
  m_text.erase(last == std::string::npos ? 0 : last + 1);
  return *this;
}

char* CString::GetBuffer(int n) {
  // Runs before n is checked, so even a call with a negative n ends an earlier loan: its pointer
  // dies and its bytes are dropped.
  m_buffer.reset();
  m_lentLength = -1;
  if (n < 0) return nullptr;
  const size_t size = static_cast<size_t>(n);
  m_buffer = std::make_unique<char[]>(size + 1);  // zero-filled
  // A text that fits is copied with its terminator where there is room; a longer one fills n bytes
  // and the zero-filled last byte ends it. With n = 3, "hello" is lent as "hel".
  std::memcpy(m_buffer.get(), m_text.c_str(), std::min(size, m_text.size() + 1));
  m_lentLength = n;
  return m_buffer.get();
}

char* CString::GetBufferSetLength(int n) {
  // Only shortens, and at once: a text shorter than n keeps its length until ReleaseBuffer sets a
  // new one.
  if (n >= 0 && m_text.size() > static_cast<size_t>(n)) m_text.resize(static_cast<size_t>(n));
  return GetBuffer(n);
}

void CString::ReleaseBuffer(int n) {
  if (!m_buffer) return;
  const size_t lent = static_cast<size_t>(m_lentLength);
  // Never beyond the block that was lent: a longer length would read past it.
  const size_t count = n < 0 ? strnlen(m_buffer.get(), lent) : std::min(static_cast<size_t>(n), lent);
  // For a loan of 10 holding "abc", n = -1 takes 3 bytes, while n = 20 takes 10, trailing zero
  // bytes included. The block may be freed only after this copy.
  m_text.assign(m_buffer.get(), count);
  m_buffer.reset();
  m_lentLength = -1;
}

void CString::Format(const char* format, val_wrapper a1, val_wrapper a2, val_wrapper a3, val_wrapper a4,
                     val_wrapper a5, val_wrapper a6, val_wrapper a7, val_wrapper a8, val_wrapper a9,
                     val_wrapper a10, val_wrapper a11, val_wrapper a12, val_wrapper a13, val_wrapper a14,
                     val_wrapper a15, val_wrapper a16, val_wrapper a17, val_wrapper a18, val_wrapper a19,
                     val_wrapper a20) {
  if (format == nullptr) return;
  // A modifiable array, because FormatTyped marks each argument it uses by clearing its kind.
  val_wrapper args[20] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20};
  FormatArgs(format, args);
}

void CString::Format(unsigned int id, val_wrapper a1, val_wrapper a2, val_wrapper a3, val_wrapper a4,
                     val_wrapper a5, val_wrapper a6, val_wrapper a7, val_wrapper a8, val_wrapper a9,
                     val_wrapper a10, val_wrapper a11, val_wrapper a12, val_wrapper a13, val_wrapper a14,
                     val_wrapper a15, val_wrapper a16, val_wrapper a17, val_wrapper a18, val_wrapper a19,
                     val_wrapper a20) {
  const val_wrapper args[20] = {a1,  a2,  a3,  a4,  a5,  a6,  a7,  a8,  a9,  a10,
                                a11, a12, a13, a14, a15, a16, a17, a18, a19, a20};
  std::string format;
  // The result needs no check: an absent id leaves format empty, which empties the text, whereas a
  // null format in the other overload keeps it.
  StringTableLookup(id, format);  // empty when absent
  // A table text pairs its conversions with the arguments in printf order.
  // Every argument is read before the old text goes: one may point into it.
  m_text = FormatInOrder(format.c_str(), args, 20);
}

void CString::FormatArgs(const char* format, val_wrapper* args) {
  // Every argument is read before the old text goes: one may point into it.
  m_text = FormatTyped(format, args, 20);
}

BOOL CString::LoadString(unsigned int id) {
  std::string text;
  if (!StringTableLookup(id, text)) return FALSE;
  m_text = std::move(text);
  return TRUE;
}

// Appends to a copy of a, so neither operand changes; the overloads below follow the same pattern.
CString operator+(const CString& a, const CString& b) {
  CString out(a);
  out += b;
  return out;
}

CString operator+(const CString& a, const char* b) {
  CString out(a);
  out += b;
  return out;
}

CString operator+(const CString& a, char c) {
  CString out(a);
  out += c;
  return out;
}

CString operator+(const char* a, const CString& b) {
  CString out(a);
  out += b;
  return out;
}

UINT HashKey(const CString& key) {
  UINT hash = 0;
  const char* p = key;
  // Computes hash * 33 + byte, wrapping on overflow: "ab" gives 97 * 33 + 98 = 3299. The loop runs
  // to the stored length, so zero bytes count too, and equal texts hash alike.
  for (int i = 0, n = key.GetLength(); i < n; ++i) hash = (hash << 5) + hash + static_cast<unsigned char>(p[i]);
  return hash;
}

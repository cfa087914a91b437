// CString: the text value type of the application layer, with the MFC-style
// operations. Texts are 8-bit bytes (a std::string, which may hold zero
// bytes); copying copies the text.
//
// Format takes up to twenty typed arguments (val_wrapper) and pairs them with
// the conversions from the right end of the format; Format with a
// string-table id pairs them in printf order (see TypedFormat.h). The string
// table (StringTable.h) serves LoadString, CString(id) and Format(id).
//
// GetBuffer lends a separate zero-filled block: the string keeps its old text
// until ReleaseBuffer takes the block's bytes back.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "wximpl/base/Win32Types.h"
#include "wximpl/string/ValWrapper.h"

class CString {
 public:
  CString() = default;
  CString(const char* text);  // null gives an empty string
  CString(const unsigned char* text);
  CString(const unsigned char* text, unsigned long n);
  // The string-table text of id; empty when there is none. Explicit, so that
  // a character or a number never turns into a string-table lookup unasked.
  explicit CString(unsigned int id);
  // Copies take the text only, never a lent buffer.
  CString(const CString& other) : m_text(other.m_text) {}
  CString(CString&& other) noexcept
      : m_text(std::move(other.m_text)),
        m_buffer(std::move(other.m_buffer)),
        m_lentLength(std::exchange(other.m_lentLength, -1)) {}
  ~CString() = default;

  CString& operator=(const CString& other) {
    if (this != &other) m_text = other.m_text;
    return *this;
  }
  CString& operator=(CString&& other) noexcept {
    if (this != &other) {
      m_text = std::move(other.m_text);
      m_buffer = std::move(other.m_buffer);
      m_lentLength = std::exchange(other.m_lentLength, -1);
    }
    return *this;
  }

  // Reading.
  int GetLength() const { return static_cast<int>(m_text.size()); }
  int length() const { return static_cast<int>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }
  // The character at i; 0 for an index outside the text.
  char GetAt(int i) const;
  operator const char*() const { return m_text.c_str(); }
  operator val_wrapper() const { return val_wrapper(m_text.c_str()); }

  int Find(char c) const;
  int ReverseFind(char c) const;
  int Find(char c, int start) const;
  int Find(const char* s) const;
  int Find(const char* s, int start) const;
  int FindOneOf(const char* set) const;
  int FindOneOf(const CString& set) const;

  int Compare(const CString& other) const;
  int Compare(const char* other) const;
  int CompareNoCase(const CString& other) const;
  int CompareNoCase(const char* other) const;

  bool operator==(const CString& other) const { return m_text == other.m_text; }
  bool operator==(const char* other) const { return Compare(other) == 0; }
  bool operator==(char* const& other) const { return Compare(other) == 0; }
  bool operator!=(const char* other) const { return Compare(other) != 0; }
  bool operator!=(char* const& other) const { return Compare(other) != 0; }
  bool operator<(const char* other) const { return Compare(other) < 0; }
  bool operator<=(const char* other) const { return Compare(other) <= 0; }

  CString Left(unsigned long n) const;
  CString Right(int n) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  // The text without its leading and trailing characters of set.
  CString SpanExcluding(const char* set) const;
  // A copy of the text allocated with new[]; the caller deletes it with delete[].
  char* AllocSysString() const;

  // Changing.
  CString& operator+=(const char* text);
  CString& operator+=(char c);
  CString& operator+=(const CString& other);
  // Inserts text before index (clamped to the text); returns the new length.
  int Insert(int index, const char* text);
  // Removes count characters from index (clamped to the text); returns 0.
  int Delete(int index, int count);
  void Empty() { m_text.clear(); }
  // Replaces the character at i; an index outside the text is ignored.
  void SetAt(int i, char c);
  // Replaces every occurrence, left to right; returns how many.
  int Replace(const char* oldText, const char* newText);
  int Replace(char oldChar, char newChar);
  CString& MakeLower();
  CString& MakeUpper();
  CString& MakeReverse();
  CString& TrimLeft();
  CString& TrimRight();
  CString& TrimLeft(char c);
  // Never removes the first character: a string made only of c keeps one.
  CString& TrimRight(char c);
  CString& TrimLeft(const char* set);
  CString& TrimRight(const char* set);
  void FreeExtra() { m_text.shrink_to_fit(); }

  // Lends a zero-filled block of n + 1 bytes holding the start of the text;
  // null for a negative n. A block lent before is freed first.
  char* GetBuffer(int n);
  // Cuts the text to n characters, then GetBuffer(n).
  char* GetBufferSetLength(int n);
  // Takes the lent block back: n = -1 (or any negative n) up to its first
  // zero byte, else its first n bytes (at most the lent length).
  void ReleaseBuffer(int n = -1);

  // Formats with typed arguments; a null format leaves the string unchanged.
  void Format(const char* format, val_wrapper a1 = val_wrapper(), val_wrapper a2 = val_wrapper(),
              val_wrapper a3 = val_wrapper(), val_wrapper a4 = val_wrapper(), val_wrapper a5 = val_wrapper(),
              val_wrapper a6 = val_wrapper(), val_wrapper a7 = val_wrapper(), val_wrapper a8 = val_wrapper(),
              val_wrapper a9 = val_wrapper(), val_wrapper a10 = val_wrapper(), val_wrapper a11 = val_wrapper(),
              val_wrapper a12 = val_wrapper(), val_wrapper a13 = val_wrapper(), val_wrapper a14 = val_wrapper(),
              val_wrapper a15 = val_wrapper(), val_wrapper a16 = val_wrapper(), val_wrapper a17 = val_wrapper(),
              val_wrapper a18 = val_wrapper(), val_wrapper a19 = val_wrapper(), val_wrapper a20 = val_wrapper());
  // The string-table text of id (empty when absent) as a printf format: its
  // conversions take the arguments in order from the first, "%%" gives "%".
  void Format(unsigned int id, val_wrapper a1 = val_wrapper(), val_wrapper a2 = val_wrapper(),
              val_wrapper a3 = val_wrapper(), val_wrapper a4 = val_wrapper(), val_wrapper a5 = val_wrapper(),
              val_wrapper a6 = val_wrapper(), val_wrapper a7 = val_wrapper(), val_wrapper a8 = val_wrapper(),
              val_wrapper a9 = val_wrapper(), val_wrapper a10 = val_wrapper(), val_wrapper a11 = val_wrapper(),
              val_wrapper a12 = val_wrapper(), val_wrapper a13 = val_wrapper(), val_wrapper a14 = val_wrapper(),
              val_wrapper a15 = val_wrapper(), val_wrapper a16 = val_wrapper(), val_wrapper a17 = val_wrapper(),
              val_wrapper a18 = val_wrapper(), val_wrapper a19 = val_wrapper(), val_wrapper a20 = val_wrapper());

  // Replaces the text by the string-table entry of id and returns 1; returns 0
  // and leaves the string unchanged when there is no such entry or no table.
  BOOL LoadString(unsigned int id);

 private:
  void FormatArgs(const char* format, val_wrapper* args);

  std::string m_text;
  std::unique_ptr<char[]> m_buffer;  // the lent block, or null
  int m_lentLength = -1;             // -1 when nothing is lent
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const CString& a, char c);
CString operator+(const char* a, const CString& b);

// Comparisons with the text on the left compare the characters, never the
// pointers.
inline bool operator==(const char* a, const CString& b) { return b == a; }
inline bool operator!=(const char* a, const CString& b) { return b != a; }

// The hash of a string key in CMap.
UINT HashKey(const CString& key);

// COrvandelLabel2: the description of a label's text and look (text, text
// and background colours as fractions of 256, background opacity, font
// name, size and style) that text labels build their engine label from and
// that the store's text list (the project's TEXT section) shares between
// labels. The drawing-time fields (image path, alignments, font handle) are
// set by the label before it draws and are neither copied nor compared.
//
// Its text form in the TEXT section:
//   "%lf %lf %lf %lf %lf %lf <{>font<}> size bold italic underline <{>text<}> (BA) opacity "
// with the text in one-line form (line breaks as backslash n).
// Threads: the browser's thread only.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/string/String.h"

class CProfile;

class COrvandelLabel2 {
 public:
  COrvandelLabel2() = default;
  COrvandelLabel2(const COrvandelLabel2& other) { CopyFrom(other); }
  COrvandelLabel2& operator=(const COrvandelLabel2& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }

  // Equal colours, opacity, the two integers, font name (exact), size,
  // style and text (both absent, or equal).
  bool operator==(const COrvandelLabel2& other) const;

  // The TEXT-section form (ends with a blank).
  CString GetStringToSave() const;
  // Reads the TEXT-section form from the profile's current record; throws
  // the text layer's error when an item is malformed. A missing "(BA)"
  // gives opacity 1; an opacity that is not a number from 0 to 1 is
  // refused with "Error reading parameters".
  void LoadFromBuffer(CProfile& profile);

  void SetText(const char* text);
  bool HasText() const { return m_bHasText; }
  const CString& GetText() const { return m_strText; }

  double m_dTextRed = 0, m_dTextGreen = 0, m_dTextBlue = 0;
  double m_dBackRed = 0, m_dBackGreen = 0, m_dBackBlue = 0;
  double m_dBackOpacity = 0;
  int m_nFirst = 0, m_nSecond = 0;
  // Drawing-time fields.
  const char* m_pImagePath = nullptr;
  int m_nTextVerticalAlign = 0;
  int m_nAlignCode = 0;
  HFONT m_hFont = nullptr;

  CString m_strFontName;
  int m_nFontSize = 0;
  int m_bBold = 0, m_bItalic = 0, m_bUnderline = 0;

 private:
  void CopyFrom(const COrvandelLabel2& other);

  CString m_strText;
  bool m_bHasText = false;
};

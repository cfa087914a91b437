/*
 * Copies, compares and converts a label's text and look to and from a text record. Saving writes
 * the fields in a fixed order, and loading reads them back in that order into locals before it
 * touches the label. Copying and comparing cover the same set of fields, while m_nFirst and
 * m_nSecond belong to that set but not to the record, so a load leaves them as they were.
 */
#include "app/objects/store/OrvandelLabel2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/base/project/Profile.h"

// Both the copy constructor and the assignment end here, so a new descriptive field has to be
// added here and in operator== or labels lose it or are wrongly taken as equal.
void COrvandelLabel2::CopyFrom(const COrvandelLabel2& other) {
  m_strText = other.m_strText;
  m_bHasText = other.m_bHasText;
  m_dTextRed = other.m_dTextRed;
  m_dTextGreen = other.m_dTextGreen;
  m_dTextBlue = other.m_dTextBlue;
  m_dBackRed = other.m_dBackRed;
  m_dBackGreen = other.m_dBackGreen;
  m_dBackBlue = other.m_dBackBlue;
  m_dBackOpacity = other.m_dBackOpacity;
  m_nFirst = other.m_nFirst;
  m_nSecond = other.m_nSecond;
  m_strFontName = other.m_strFontName;
  m_nFontSize = other.m_nFontSize;
  m_bBold = other.m_bBold;
  m_bItalic = other.m_bItalic;
  m_bUnderline = other.m_bUnderline;
}

bool COrvandelLabel2::operator==(const COrvandelLabel2& other) const {
  if (m_dTextRed != other.m_dTextRed || m_dTextGreen != other.m_dTextGreen || m_dTextBlue != other.m_dTextBlue)
    return false;
  if (m_dBackRed != other.m_dBackRed || m_dBackGreen != other.m_dBackGreen || m_dBackBlue != other.m_dBackBlue)
    return false;
  if (m_dBackOpacity != other.m_dBackOpacity || m_nFirst != other.m_nFirst || m_nSecond != other.m_nSecond)
    return false;
  if (!(m_strFontName == other.m_strFontName) || m_nFontSize != other.m_nFontSize || m_bBold != other.m_bBold ||
      m_bItalic != other.m_bItalic || m_bUnderline != other.m_bUnderline)
    return false;
  if (m_bHasText != other.m_bHasText) return false;
  // A null text and an empty one differ: the flag, not the string, tells them apart.
  return !m_bHasText || m_strText == other.m_strText;
}

void COrvandelLabel2::SetText(const char* text) {
  m_bHasText = text != nullptr;
  m_strText = text ? text : "";
}

CString COrvandelLabel2::GetStringToSave() const {
  CString text;
  // The record holds numbers with six decimals, so a colour of 1.0/3 is saved as 0.333333 and a
  // reloaded label need not equal the original under operator==.
  text.Format("%lf %lf %lf %lf %lf %lf <{>%s<}> %d %d %d %d <{>%s<}> (BA) %lf ", m_dTextRed, m_dTextGreen,
              m_dTextBlue, m_dBackRed, m_dBackGreen, m_dBackBlue, static_cast<const char*>(m_strFontName),
              m_nFontSize, m_bBold, m_bItalic, m_bUnderline,
              static_cast<const char*>(CProfile::ConverMultiLineToLine(m_strText)), m_dBackOpacity);
  return text;
}

namespace {

// A NaN has to be stopped here: std::clamp would pass it on unchanged, and a label holding one
// would not even equal itself.
double FiniteFromBuffer(CProfile& profile) {
  double value = 0;
  profile.GetDoubleFromBuffer(&value);
  if (!std::isfinite(value)) throw CProfileError("Error reading parameters");
  return value;
}

}  // namespace

void COrvandelLabel2::LoadFromBuffer(CProfile& profile) {
  // Everything is read into locals first, so an error thrown midway leaves the label as it was.
  double colours[6];
  for (double& colour : colours) colour = FiniteFromBuffer(profile);
  CString font;
  profile.GetStringFromBuffer(font);
  int style[4];
  for (int& value : style) profile.GetIntegerFromBuffer(&value);
  CString text;
  profile.GetStringFromBuffer(text);
  double opacity = 1.0;
  if (profile.SetLabelInBuffer("BA")) {
    // Any number is read; an opacity outside 0..1 is taken at the nearest
    // end, not refused with the whole text record.
    opacity = std::clamp(FiniteFromBuffer(profile), 0.0, 1.0);
  }
  m_dTextRed = colours[0];
  m_dTextGreen = colours[1];
  m_dTextBlue = colours[2];
  m_dBackRed = colours[3];
  m_dBackGreen = colours[4];
  m_dBackBlue = colours[5];
  m_strFontName = font;
  m_nFontSize = style[0];
  m_bBold = style[1];
  m_bItalic = style[2];
  m_bUnderline = style[3];
  SetText(CProfile::ConverLineToMultiLine(text));
  m_dBackOpacity = opacity;
}

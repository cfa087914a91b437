// Block widths of the terrain's block pyramid as texts of a choice list and
// back: the width of a block at a level, the list of selectable widths from
// 2,097,152 metres down to 1 metre with an "Auto" choice, and the parsing of
// such a text into metres.
#pragma once

#include "wximpl/string/String.h"

class CBlockWidthFormat {
 public:
  // The earth's circumference (2 pi x 6,378,137 m) and the metres of one
  // degree of longitude at the equator.
  static constexpr double kCircumference = 40075016.68557849;
  static constexpr double kMetresPerDegree = 111319.49079327358;

  virtual ~CBlockWidthFormat() = default;

  // The width in metres of a block at level 0 to 22; 0 for other levels.
  double GetBlockWidth(int level) const;
  // 0 for exactly 0; on a geographic terrain the width taken as degrees
  // and turned into metres, otherwise the width unchanged.
  double GetBlockWidthForCurMpt(double width) const;
  // The level-0 width.
  double GetBlockWidthForCurMpt(int level) const;
  // The choice list: "Auto{{0}}" and then one line per width, each the
  // shown text and the value in double braces, ended by a line feed.
  CString GetListStr() const;
  // The metres of a choice text: "<n> km", "<n> m", "<n> cm" or "Auto"
  // (0). A text of none of these forms, or whose number is not above 0,
  // answers 0.
  double GetBlockWidth(const CString& text) const;
};

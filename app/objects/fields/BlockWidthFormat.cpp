/*
 * Computes block widths by halving the circumference once per level, and converts widths to and
 * from the texts of a choice list.
 */
#include "app/objects/fields/BlockWidthFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/base/services/AppServices.h"

double CBlockWidthFormat::GetBlockWidth(int level) const {
  if (level < 0 || level > 22) return 0;
  // Level 1 gives 40075016.69 / 2, about 20037508.34 m.
  return kCircumference / std::ldexp(1.0, level);
}

double CBlockWidthFormat::GetBlockWidthForCurMpt(double width) const {
  if (width == 0) return 0;
  return ViewServices().IsGeographic() ? width * kMetresPerDegree : width;
}

double CBlockWidthFormat::GetBlockWidthForCurMpt(int /*level*/) const { return kCircumference; }

CString CBlockWidthFormat::GetListStr() const {
  std::string list = "Auto{{0}}\n";
  char line[64];
  // Runs over the powers of two from 2^21 to 2^0. The kilometre text is cut to whole kilometres,
  // so 16384 shows as "16 km" while its braces keep 16384; 8192 stays "8192 m".
  for (int w = 2097152; w >= 1; w /= 2) {
    if (w > 10000)
      std::snprintf(line, sizeof line, "%d km{{%d}}\n", w / 1000, w);
    else
      std::snprintf(line, sizeof line, "%d m{{%d}}\n", w, w);
    list += line;
  }
  return CString(list.c_str());
}

namespace {

// The number of text with the unit removed, times metres and divided by
// parts; 0 unless the result is a number above 0.
double ReadWidth(const std::string& text, const char* unit, double metres, double parts) {
  std::string number = text;
  // The unit must occur in the text, as the caller has checked: erase throws for npos. "250 cm"
  // becomes "250", then 250 * 1 / 100 = 2.5.
  number.erase(number.find(unit), std::string(unit).size());
  double width = std::atof(number.c_str()) * metres / parts;
  return std::isfinite(width) && width > 0 ? width : 0;
}

}  // namespace

double CBlockWidthFormat::GetBlockWidth(const CString& text) const {
  std::string value = static_cast<const char*>(text);
  if (value.find(" km") != std::string::npos) return ReadWidth(value, " km", 1000, 1);
  if (value.find(" m") != std::string::npos) return ReadWidth(value, " m", 1, 1);
  if (value.find(" cm") != std::string::npos) return ReadWidth(value, " cm", 1, 100);
  return 0;
}

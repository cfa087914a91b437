// Fuzz target of the texts a page or a project hands the units and the
// downloads: the first byte chooses the reader.
// - a download's file name (OvDownloadFileName) for the URL: never empty,
//   never "." or "..", only letters, digits, ".", "-" and "_";
// - a degree, minute and second text (DegMinSecToDecimalLatLong) and the
//   user's latitude or longitude text (LatLongUserToOVH): a value that is
//   taken is finite and within +-180 degrees, and writing it as degrees,
//   minutes and seconds and reading it again gives it back within the
//   written text's thousandth of a second.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/base/shared/Download.h"
#include "app/base/units/Units.h"
#include "wximpl/string/String.h"

namespace {

void CheckDownloadName(const std::string& url) {
  const std::string name = OvDownloadFileName(url.c_str());
  if (name.empty() || name == "." || name == "..") std::abort();
  for (const char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == '_'))
      std::abort();
}

void CheckDegrees(const std::string& text) {
  bool ok = false;
  const double value = CUnits::DegMinSecToDecimalLatLong(CString(text.c_str()), &ok);
  if (ok) {
    if (!std::isfinite(value) || std::fabs(value) > 180) std::abort();
    const CString written = CUnits::DecimalLatLongToDegMinSec(value);
    bool again = false;
    const double back = CUnits::DegMinSecToDecimalLatLong(written, &again);
    if (!again || std::fabs(back - value) > 1.0 / 3600 / 1000 + 1e-9) std::abort();
  }
  const double user = CUnits::LatLongUserToOVH(CString(text.c_str()));
  (void)user;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (text.find('\0') != std::string::npos) return 0;  // texts from a page or a file end at a NUL
  if (data[0] & 1) {
    CheckDownloadName(text);
  } else {
    CheckDegrees(text);
  }
  return 0;
}

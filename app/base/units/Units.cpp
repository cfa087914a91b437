/*
 * Keeps the user's chosen units as static state and converts between internal values (metres,
 * metres per second, degrees) and the numbers or texts the user sees. The setters change a static
 * value and pass it on to the settings registry; Init reads the stored values back, so it must run
 * before conversions if saved choices are to count. Conversions look up the current unit on each
 * call, and the velocity and distance callbacks build on them with rounding requested. Position
 * texts depend on both the location type and the lat-long format.
 */
#include "app/base/units/Units.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/base/services/AppServices.h"
#include "app/base/settings/Registry.h"

// Coordinate-system conversions are in UnitsConvert.cpp, the database's
// start and end and grid references in UnitsGrid.cpp.

VelocityUnit CUnits::m_VelocityUnit = kVelocityKmh;
AltitudeUnit CUnits::m_AltitudeUnit = kAltitudeMeters;
AltitudeType CUnits::m_AltitudeType = kAltitudeAboveGround;
LatLongUnit CUnits::m_LatLongUnit = kLatLongDegMinSec;
LocationType CUnits::m_LocationType = kLocationMetric;
int CUnits::m_nConversionKey = kConvertNone;
// A handle of -1 means none is held: ReleaseCSHandle skips it, and the database conversion steps
// refuse any handle of 0 or less.
long CUnits::m_hSourceCoordSys = -1;
long CUnits::m_hDestCoordSys = -1;
long CUnits::m_hLLCoordSys = -1;
long CUnits::m_hMGRSCoordSys = -1;
// 0 stands for a closed database; the database conversion steps test this before they use a
// handle.
long CUnits::m_hDbase = 0;
int CUnits::m_bGeoCalcReadOnly = 0;
CString CUnits::m_strDestGroupKey;
CString CUnits::m_strDestSystemKey;
CString CUnits::m_strDestDatumKey;
CString CUnits::m_strDestUnitKey;
int CUnits::m_bDestFakeLL = 0;
CString CUnits::m_strDbasePath;

namespace {

// String-table ids of the unit names.
constexpr unsigned kKnotsText = 57005;
constexpr unsigned kFeetText = 57006;
constexpr unsigned kMetersText = 57007;

constexpr int kRoundDigits = 9;
constexpr double kAngleLimit = 10000.0;
// Beyond this many degrees a value has no degrees-minutes-seconds text.
constexpr double kDegMinSecLimit = 1e9;
// A single byte, not a UTF-8 sequence: the formatter prints it with %c and the parser searches for
// the same byte with strchr, so both rely on this one constant.
constexpr char kDegreeSign = static_cast<char>(176);

double Rounded(double v, bool round) { return round ? CUnits::AccuracyEx(kRoundDigits, v) : v; }

// Factors by unit; a unit outside the table gives 0.
double ByUnit(int unit, const double* factors, int count, double v) {
  if (unit < 0 || unit >= count) return 0.0;
  return v * factors[unit];
}

// Indexed by VelocityUnit, so the order must follow the enum, and the count of 3 passed to ByUnit
// must follow the length. Example: 36 km/h x 1/3.6 = 10 m/s.
constexpr double kVelocityToInternal[] = {1.0 / 3.6, 0.44704, 0.5144444};
constexpr double kVelocityToUser[] = {3.6, 2.2369362920544, 1.9438446603753};
// Shorter factors than those in kVelocityToUser, so swapping the tables would change displayed
// values: 10 gives 22.36936 here for mph, but 22.369362920544 there.
constexpr double kAccelToUser[] = {3.6, 2.236936, 1.943844};

CRegistry* Settings() { return AppServices().GetRegistry(); }

// Without a registry the write is dropped, and the new unit lasts only as long as the static value
// does.
void Store(const char* name, int value) {
  if (CRegistry* registry = Settings()) registry->Write(REGISTRY_GLOBAL, name, value);
}

// Even the largest double has 309 digits before the point, so 512 characters hold any value
// printed with the %f formats used here.
CString Formatted(const char* format, double v) {
  char text[512];
  std::snprintf(text, sizeof text, format, v);
  return CString(text);
}

}  // namespace

// --- Settings ---

int CUnits::Init() {
  int velocity = kVelocityKmh;
  int altitude = kAltitudeMeters;
  int type = kAltitudeAboveGround;
  int latLong = kLatLongDegMinSec;
  if (CRegistry* registry = Settings()) {
    registry->Read(REGISTRY_GLOBAL, "VelocityUnit", velocity);
    registry->Read(REGISTRY_GLOBAL, "AltitudeUnit", altitude);
    registry->Read(REGISTRY_GLOBAL, "AltitudeAboveGround", type);
    registry->Read(REGISTRY_GLOBAL, "LatLongUnit", latLong);
  }
  // The casts do no range check, so the functions that use these values handle unknown ones
  // themselves: ByUnit gives 0 and the name functions give "Invalid".
  m_VelocityUnit = static_cast<VelocityUnit>(velocity);
  m_AltitudeUnit = static_cast<AltitudeUnit>(altitude);
  m_AltitudeType = static_cast<AltitudeType>(type);
  m_LatLongUnit = static_cast<LatLongUnit>(latLong);
  return 1;
}

void CUnits::SetVelocityUnit(VelocityUnit unit) {
  m_VelocityUnit = unit;
  Store("VelocityUnit", unit);
}

void CUnits::SetAltitudeUnit(AltitudeUnit unit) {
  m_AltitudeUnit = unit;
  Store("AltitudeUnit", unit);
}

void CUnits::SetAltitudeType(AltitudeType type) {
  m_AltitudeType = type;
  Store("AltitudeAboveGround", type);
}

void CUnits::SetLatLongUnit(LatLongUnit unit) {
  m_LatLongUnit = unit;
  Store("LatLongUnit", unit);
}

void CUnits::SetOVHLocationUnits(LocationType type) { m_LocationType = type; }

void CUnits::ChangeUnits(VelocityUnit velocity, AltitudeUnit altitude, AltitudeType type, LatLongUnit latLong) {
  // The tests stand here because the setters accept and store whatever they are given. Each unit
  // is judged alone, so one value out of range does not block the other three.
  if (velocity >= kVelocityKmh && velocity <= kVelocityKnots) SetVelocityUnit(velocity);
  if (altitude == kAltitudeMeters || altitude == kAltitudeFeet) SetAltitudeUnit(altitude);
  if (type == kAltitudeAboveGround || type == kAltitudeAbsolute) SetAltitudeType(type);
  if (latLong == kLatLongDecimal || latLong == kLatLongDegMinSec) SetLatLongUnit(latLong);
}

// --- Unit names ---

CString CUnits::GetVelocityString() {
  switch (m_VelocityUnit) {
    case kVelocityKmh:
      return CString("Km/h");
    case kVelocityMph:
      return CString("Mph");
    case kVelocityKnots:
      return CString(kKnotsText);
  }
  return CString("Invalid");
}

CString CUnits::GetAltitudeString() {
  switch (m_AltitudeUnit) {
    case kAltitudeMeters:
      return CString(kMetersText);
    case kAltitudeFeet:
      return CString(kFeetText);
  }
  return CString("Invalid");
}

CString CUnits::GetDistanceString() { return GetAltitudeString(); }

CString CUnits::GetAltitudeTypeString() {
  return m_AltitudeType == kAltitudeAboveGround ? CString("AGL") : CString();
}

CString CUnits::GetLocationString() {
  return m_LocationType == kLocationMetric ? CString("Meter") : CString("Long/Lat");
}

// --- Values ---

double CUnits::UserVelocityToOVHVelocity(double v, bool round) {
  return Rounded(ByUnit(m_VelocityUnit, kVelocityToInternal, 3, v), round);
}

double CUnits::OVHVelocityToUserVelocity(double v, bool round) {
  return Rounded(ByUnit(m_VelocityUnit, kVelocityToUser, 3, v), round);
}

double CUnits::UserAccelToOVHAccel(double v, bool round) {
  // An acceleration is the velocity unit per second, so the velocity factor applies as it is: 36
  // km/h per second becomes 10 m/s per second.
  return Rounded(ByUnit(m_VelocityUnit, kVelocityToInternal, 3, v), round);
}

double CUnits::OVHAccelToUserAccel(double v, bool round) {
  return Rounded(ByUnit(m_VelocityUnit, kAccelToUser, 3, v), round);
}

double CUnits::UserAltitudeToOVHAltitude(double v, bool round) {
  if (m_AltitudeUnit == kAltitudeMeters) return v;
  if (m_AltitudeUnit == kAltitudeFeet) return Rounded(v * 0.3048, round);
  return Rounded(0.0, round);
}

double CUnits::OVHAltitudeToUserAltitude(double v, bool round) {
  if (m_AltitudeUnit == kAltitudeMeters) return v;
  if (m_AltitudeUnit == kAltitudeFeet) return Rounded(v * 3.280839895013, round);
  return Rounded(0.0, round);
}

double CUnits::AccuracyEx(int digits, double v) {
  // Not finite: log10 would give an infinity to convert to an integer.
  if (v == 0.0 || !std::isfinite(v)) return v;
  // Works on the magnitude and picks a power of ten that moves the wanted digits in front of the
  // point. For 9 digits and 123.4567891234, log10 is about 2.09, k is 6, the scaled value is
  // 123456789 and the result 123.456789.
  const double a = std::fabs(v);
  const double k = std::trunc(static_cast<double>(digits) - std::log10(a));
  const double f = std::pow(10.0, k);
  // A tiny value (below about 1e-300) would make the factor infinite and the
  // result NaN; a huge digit count the same.
  if (!std::isfinite(f) || f == 0.0) return v;
  // Adding 0.5 to a magnitude rounds halves away from zero; copysign then restores the sign, so v
  // and -v round alike.
  const double scaled = std::floor(a * f + 0.5);
  if (!std::isfinite(scaled)) return v;
  return std::copysign(scaled / f, v);
}

// The fraction is measured from the floor, so cutting goes downwards for negative values too: with
// one decimal 1.25 gives 1.2, and -1.25 gives -2 + 0.7 = -1.3.
double CUnits::Accuracy(int decimals, double v) {
  if (!std::isfinite(v)) return v;
  const double whole = std::floor(v);
  const double scale = std::pow(10.0, decimals);
  if (!std::isfinite(scale) || scale == 0.0) return v;
  return whole + std::trunc((v - whole) * scale) / scale;
}

void CUnits::CutAngle(double& angle) {
  // The limit also bounds the loops below to 28 turns at most. Their order matters: a tiny
  // negative angle plus 360 can round to exactly 360, which the second loop then brings to 0.
  if (!std::isfinite(angle) || angle < -kAngleLimit || angle > kAngleLimit) {
    angle = 0.0;
    return;
  }
  while (angle < 0.0) angle += 360.0;
  while (angle >= 360.0) angle -= 360.0;
}

// --- Value callbacks ---

CString CUnits::CallbackConvertYaw(double* value, int) {
  // Reverses the sense of rotation. The mapping is its own inverse (90 to 270 and back to 90),
  // which is why the direction argument is ignored.
  if (value != nullptr) {
    *value = 360.0 - *value;
    CutAngle(*value);
  }
  return CString();
}

// Mirrors like yaw, then shows the result as a signed angle: internal 350 becomes 10, and internal
// 10 becomes 350, then -10. Towards the internal side the subtraction is left out so the value
// stays in [0, 360): -10 becomes 370, then 10.
CString CUnits::CallbackConvertRoll(double* value, int toInternal) {
  CallbackConvertYaw(value, toInternal);
  if (value != nullptr && toInternal == 0 && *value > 180.0) *value -= 360.0;
  return CString();
}

CString CUnits::CallbackConvertVelocity(double* value, int toInternal) {
  // A null value is allowed and simply asks for the unit name.
  if (value != nullptr)
    *value = toInternal ? UserVelocityToOVHVelocity(*value, true) : OVHVelocityToUserVelocity(*value, true);
  return GetVelocityString();
}

CString CUnits::CallbackConvertDistance(double* value, int toInternal) {
  if (value != nullptr)
    *value = toInternal ? UserAltitudeToOVHAltitude(*value, true) : OVHAltitudeToUserAltitude(*value, true);
  return GetAltitudeString();
}

// --- Positions ---

double CUnits::CoordinateUserToOVH(double v) {
  // Only flat lat-long terrains hold scaled positions; metric and globe values pass through.
  // Example: 90 degrees becomes 10000000.
  return m_LocationType == kLocationFlatLatLong ? v * kScaledPerDegree : v;
}

double CUnits::CoordinateOVHToUser(double v) {
  return m_LocationType == kLocationFlatLatLong ? v / kScaledPerDegree : v;
}

CString CUnits::LatLongOVHToUser(double v) {
  if (m_LocationType == kLocationFlatLatLong) v /= kScaledPerDegree;
  if (m_LatLongUnit == kLatLongDegMinSec) return DecimalLatLongToDegMinSec(v);
  if (m_LatLongUnit == kLatLongDecimal) return Formatted("%5.5f", v);
  return CString();
}

// A text that the degrees-minutes-seconds parser refuses comes back as 0, just like a real zero.
// To tell them apart, call DegMinSecToDecimalLatLong with its ok argument.
double CUnits::LatLongUserToOVH(const CString& text) {
  double v = 0.0;
  if (m_LatLongUnit == kLatLongDecimal)
    v = std::strtod(text, nullptr);
  else if (m_LatLongUnit == kLatLongDegMinSec)
    v = DegMinSecToDecimalLatLong(text);
  else
    return 0.0;
  return m_LocationType == kLocationFlatLatLong ? v * kScaledPerDegree : v;
}

CString CUnits::DecimalLatLongToDegMinSec(double v) {
  const double a = std::fabs(v);
  // The bound keeps the cast to int below in range; converting a larger double would be undefined.
  if (!std::isfinite(a) || a > kDegMinSecLimit) return CString();
  const int degrees = static_cast<int>(a);
  // A thousandth of a degree is 0.06 minutes. For 32.5125: 512.5 x 0.06 = 30.75, so 30 minutes and
  // 0.75 x 60 = 45 seconds.
  const double minutes = (a * 1000.0 - degrees * 1000.0) * 0.06;
  const int wholeMinutes = static_cast<int>(minutes);
  const double seconds = (minutes - wholeMinutes) * 60.0;
  char text[64];
  // The sign is printed apart from the degrees, because -0.5 has 0 whole degrees and an integer 0
  // would lose it.
  std::snprintf(text, sizeof text, "%s%d%c%d'%2.3f\"", v < 0.0 ? "-" : "", degrees, kDegreeSign, wholeMinutes,
                seconds);
  return CString(text);
}

double CUnits::DegMinSecToDecimalLatLong(const CString& text, bool* ok) {
  // Set to false first, so that each early return below reports a refusal.
  if (ok != nullptr) *ok = false;
  const char* s = text;
  const char* sign = std::strchr(s, kDegreeSign);
  // Searched from the degree sign onwards, so an apostrophe in front of it does not count.
  const char* apostrophe = sign != nullptr ? std::strchr(sign, '\'') : nullptr;
  if (apostrophe == nullptr) return 0.0;
  char* end = nullptr;
  const double degrees = std::strtod(s, &end);
  if (end == s) return 0.0;
  // Missing minutes or seconds count as 0, since strtod returns 0 when it finds no number; only
  // the degrees must be present.
  const double minutes = std::strtod(sign + 1, nullptr);
  const double seconds = std::strtod(apostrophe + 1, nullptr);
  double value = std::fabs(degrees) + (minutes + seconds / 60.0) / 60.0;
  // The test of the first character catches "-0": strtod gives negative zero, which is not less
  // than 0, yet -0 degrees 30 minutes must become -0.5.
  if (degrees < 0.0 || s[0] == '-') value = -value;
  if (!std::isfinite(value) || value < -180.0 || value > 180.0) return 0.0;
  if (ok != nullptr) *ok = true;
  return value;
}

void CUnits::BuildLocationString(double x, double y, CString& xText, CString& yText, CString& xCaption,
                                 CString& yCaption) {
  if (m_LocationType == kLocationMetric) {
    xText = Formatted("%.2f", x);
    yText = Formatted("%.2f", y);
    xCaption = "Location W-E";
    yCaption = "Location S-N";
    return;
  }
  // x and y are passed by value, so this in-place conversion leaves the caller's position alone.
  // Globe positions are taken as degrees already.
  if (m_LocationType == kLocationFlatLatLong) ConvertFakeLL2LL(x, y);
  if (m_LatLongUnit == kLatLongDegMinSec) {
    xText = DecimalLatLongToDegMinSec(x);
    yText = DecimalLatLongToDegMinSec(y);
  } else {
    xText = Formatted("%f", x);
    yText = Formatted("%f", y);
  }
  xCaption = "Longitude";
  yCaption = "Latitude";
}

CString CUnits::BuildLocationString(double x, double y) {
  if (m_LocationType == kLocationMetric) {
    char text[700];
    std::snprintf(text, sizeof text, "W-E: %.2f , S-N: %.2f", x, y);
    return CString(text);
  }
  CString longitude;
  CString latitude;
  CString xCaption;
  CString yCaption;
  // The captions are needed only for the call and are dropped. The joined text puts latitude
  // first, the reverse of the x, y argument order.
  BuildLocationString(x, y, longitude, latitude, xCaption, yCaption);
  CString text = latitude;
  text += "  ";
  text += longitude;
  return text;
}

// Repeats the initial values of the static members, so a new member needs a line here as well. The
// settings registry is not touched.
void CUnits::ResetForTests() {
  m_VelocityUnit = kVelocityKmh;
  m_AltitudeUnit = kAltitudeMeters;
  m_AltitudeType = kAltitudeAboveGround;
  m_LatLongUnit = kLatLongDegMinSec;
  m_LocationType = kLocationMetric;
  m_nConversionKey = kConvertNone;
  m_hSourceCoordSys = -1;
  m_hDestCoordSys = -1;
  m_hLLCoordSys = -1;
  m_hMGRSCoordSys = -1;
  m_hDbase = 0;
  m_bGeoCalcReadOnly = 0;
  m_strDestGroupKey.Empty();
  m_strDestSystemKey.Empty();
  m_strDestDatumKey.Empty();
  m_strDestUnitKey.Empty();
  m_bDestFakeLL = 0;
  m_strDbasePath.Empty();
}

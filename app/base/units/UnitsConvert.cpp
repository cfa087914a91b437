// CUnits: coordinate systems, conversion keys and conversions, and UTM.
// The units themselves and the text forms are in Units.cpp.
#include "app/base/units/Units.h"

#include <cmath>
#include <cstring>

#include "app/base/services/AppServices.h"
#include "app/base/stubs/GeoCalc.h"

namespace {

// The longest key of a coordinate system the database takes.
constexpr std::size_t kMaxKeyChars = 63;

// The match is exact and case-sensitive; a null group counts as not lat-long, and GetConversionKey
// then treats the system as projected.
bool IsLatLong(const char* group) { return group != nullptr && std::strcmp(group, kLatLongGroup) == 0; }

// Null is compared as an empty text, so a missing key equals an empty destination key.
bool SameText(const char* a, const CString& b) { return b == (a != nullptr ? a : ""); }

}  // namespace

void CUnits::SetConversionDest(const char* group, const char* system, const char* datum, const char* unit,
                               int fakeLL) {
  // GetConversionKey compares source systems with these four keys and the scaling flag, so keys
  // worked out for an earlier destination no longer apply after this call.
  m_strDestGroupKey = group;
  m_strDestSystemKey = system;
  m_strDestDatumKey = datum;
  m_strDestUnitKey = unit;
  m_bDestFakeLL = fakeLL;
  AppServices().ResetConversionKey();
  // Released before the assignment below overwrites it, as the old handle would otherwise be lost.
  ReleaseCSHandle(m_hDestCoordSys);
  m_hDestCoordSys = GetCSHandle(group, system, datum, unit, 0);
}

// Picks the key in two stages: first whether source and destination are the same system, then
// which side is lat-long. Example: both sides "LAT-LONG" with equal keys, source not scaled and
// destination scaled, gives kConvertLLToFake, which needs no database.
int CUnits::GetConversionKey(const char* group, const char* system, const char* datum, const char* unit,
                             int fakeLL) {
  const bool sourceFake = fakeLL != 0;
  const bool destFake = m_bDestFakeLL != 0;
  const bool sourceLL = IsLatLong(group);
  const bool destLL = IsLatLong(m_strDestGroupKey);
  if (SameText(group, m_strDestGroupKey) && SameText(system, m_strDestSystemKey) &&
      SameText(datum, m_strDestDatumKey) && SameText(unit, m_strDestUnitKey)) {
    if (sourceFake == destFake) return kConvertNone;
    // Scaling has meaning only for lat-long. A projected system whose flags differ falls through
    // and ends as kConvertProjToProj.
    if (sourceLL) return sourceFake ? kConvertFakeToLL : kConvertLLToFake;
  }
  // Here the destination is projected, so only the source's scaling flag matters; in the next line
  // it is only the destination's.
  if (sourceLL && !destLL) return sourceFake ? kConvertFakeToProj : kConvertLLToProj;
  if (!sourceLL && destLL) return destFake ? kConvertProjToFake : kConvertProjToLL;
  if (!sourceLL && !destLL) return kConvertProjToProj;
  if (sourceFake == destFake) return kConvertLLToLL;
  return sourceFake ? kConvertFakeToLLToLL : kConvertLLToLLToFake;
}

int CUnits::GetConversionKey(long handle) {
  // The system's keys come from the database, which is never open here.
  if (handle <= 0 || m_hDbase == 0) return kConvertNone;
  return GeoCalc_CoordSysRead(handle, nullptr) ? kConvertProjToProj : kConvertNone;
}

// Swaps the two sides of a conversion. The keys with the same kind on both sides map to
// themselves, so a caller using the reversed key must also exchange the source and destination
// handles.
int CUnits::GetReverseConversionKey(int key) {
  switch (key) {
    case kConvertFakeToLL:
      return kConvertLLToFake;
    case kConvertLLToFake:
      return kConvertFakeToLL;
    case kConvertProjToFake:
      return kConvertFakeToProj;
    case kConvertFakeToProj:
      return kConvertProjToFake;
    case kConvertProjToLL:
      return kConvertLLToProj;
    case kConvertLLToProj:
      return kConvertProjToLL;
    case kConvertProjToProj:
      return kConvertProjToProj;
    case kConvertLLToLL:
      return kConvertLLToLL;
    case kConvertFakeToLLToLL:
      return kConvertLLToLLToFake;
    case kConvertLLToLLToFake:
      return kConvertFakeToLLToLL;
    default:
      return kConvertNone;
  }
}

// The previous key is returned so that a caller can switch for a while and put it back;
// SetUseSourceCS works the same way.
int CUnits::SetUseConversion(int key) {
  const int previous = m_nConversionKey;
  m_nConversionKey = key;
  return previous;
}

long CUnits::SetUseSourceCS(long handle) {
  const long previous = m_hSourceCoordSys;
  m_hSourceCoordSys = handle;
  return previous;
}

// Takes key and handles from the shared static state, so its result depends on the last
// SetUseConversion, SetUseSourceCS and SetConversionDest calls.
int CUnits::ConvertCoord(double& x, double& y, int forward) {
  return ThreadSafeConvertCoord(x, y, forward, m_nConversionKey, m_hSourceCoordSys, m_hDestCoordSys);
}

int CUnits::ConvertCoord(double& x, double& y, long source, long destination) {
  if (source <= 0 || destination <= 0) return 0;
  // The key comes from both systems' keys in the database (never open here).
  if (m_hDbase == 0) return 0;
  return ThreadSafeConvertCoord(x, y, 1, kConvertProjToProj, source, destination) == 1 ? 1 : 0;
}

int CUnits::ConvertCoord(double& x, double& y, long source, long destination, int key) {
  // Both handles are required even for keys that only scale; ThreadSafeConvertCoord itself accepts
  // those keys with any handles.
  if (source <= 0 || destination <= 0) return 0;
  return ThreadSafeConvertCoord(x, y, 1, key, source, destination) == 1 ? 1 : 0;
}

// Each key names a chain of steps. Going back runs the inverse steps in the opposite order with
// the handles exchanged: kConvertProjToFake forward is projected to lat-long and then scale, and
// back it is unscale and then lat-long to projected, from t to s.
int CUnits::ThreadSafeConvertCoord(double& x, double& y, int forward, int key, long source, long destination) {
  const long s = source;
  const long t = destination;
  // Two steps: a failed first step skips the second; a failed second step
  // keeps the scaling already done.
  switch (key) {
    case kConvertFakeToLL:
      forward ? ConvertFakeLL2LL(x, y) : ConvertLL2FakeLL(x, y);
      return 1;
    case kConvertLLToFake:
      forward ? ConvertLL2FakeLL(x, y) : ConvertFakeLL2LL(x, y);
      return 1;
    case kConvertProjToFake:
      if (forward) {
        if (!ConvertProj2LL(x, y, s, t)) return 0;
        ConvertLL2FakeLL(x, y);
        return 1;
      }
      ConvertFakeLL2LL(x, y);
      return ConvertLL2Proj(x, y, t, s);
    case kConvertProjToLL:
      return forward ? ConvertProj2LL(x, y, s, t) : ConvertLL2Proj(x, y, t, s);
    case kConvertFakeToProj:
      if (forward) {
        // The scaling happens in place before the step that can fail. With no database open, an x
        // of 10000000 comes back as 90 together with a result of 0, so a caller that needs its
        // input after a failure must keep a copy.
        ConvertFakeLL2LL(x, y);
        return ConvertLL2Proj(x, y, s, t);
      }
      if (!ConvertProj2LL(x, y, t, s)) return 0;
      ConvertLL2FakeLL(x, y);
      return 1;
    case kConvertLLToProj:
      return forward ? ConvertLL2Proj(x, y, s, t) : ConvertProj2LL(x, y, t, s);
    case kConvertProjToProj:
      return forward ? ConvertProj2Proj(x, y, s, t) : ConvertProj2Proj(x, y, t, s);
    case kConvertLLToLL:
      return forward ? ConvertLL2LL(x, y, s, t) : ConvertLL2LL(x, y, t, s);
    case kConvertFakeToLLToLL:
      if (forward) {
        ConvertFakeLL2LL(x, y);
        return ConvertLL2LL(x, y, s, t);
      }
      if (!ConvertLL2LL(x, y, t, s)) return 0;
      ConvertLL2FakeLL(x, y);
      return 1;
    case kConvertLLToLLToFake:
      if (forward) {
        if (!ConvertLL2LL(x, y, s, t)) return 0;
        ConvertLL2FakeLL(x, y);
        return 1;
      }
      ConvertFakeLL2LL(x, y);
      return ConvertLL2LL(x, y, t, s);
    default:
      // kConvertNone and any unknown key: no change.
      return 1;
  }
}

// Both axes use the same factor, so 1 degree becomes about 111111.11 in x and in y alike.
void CUnits::ConvertLL2FakeLL(double& x, double& y) {
  x *= kScaledPerDegree;
  y *= kScaledPerDegree;
}

void CUnits::ConvertFakeLL2LL(double& x, double& y) {
  // Multiplying before dividing gives 10000000 x 360 / 40000000 = 90.
  x = x * 360.0 / 40000000.0;
  y = y * 360.0 / 40000000.0;
}

int CUnits::ConvertProj2Proj(double& x, double& y, long from, long to) {
  if (m_hDbase == 0 || from <= 0 || to <= 0) return 0;
  XYPT in{x, y};
  // The result goes into a separate point, and x and y are written only after success, so a failed
  // call leaves them unchanged. The three functions below follow the same pattern.
  XYPT out{x, y};
  if (!GeoCalc_CoordSysConvertXy(from, &in, to, &out)) return 0;
  x = out.x;
  y = out.y;
  return 1;
}

int CUnits::ConvertLL2Proj(double& x, double& y, long from, long to) {
  if (m_hDbase == 0 || from <= 0 || to <= 0) return 0;
  // The point type takes latitude first, whereas x is the longitude, hence the exchanged order.
  LATLONPT in{y, x};
  XYPT out{x, y};
  // Only the destination handle reaches the library here; the source handle is merely checked
  // above. In ConvertProj2LL it is the other way round.
  if (!GeoCalc_CoordSysFromLatLong(to, &in, &out)) return 0;
  x = out.x;
  y = out.y;
  return 1;
}

int CUnits::ConvertLL2LL(double& x, double& y, long from, long to) {
  if (m_hDbase == 0 || from <= 0 || to <= 0) return 0;
  LATLONPT in{y, x};
  LATLONPT out{y, x};
  if (!GeoCalc_CoordSysConvertLatLong(from, &in, to, &out)) return 0;
  x = out.lon;
  y = out.lat;
  return 1;
}

int CUnits::ConvertProj2LL(double& x, double& y, long from, long to) {
  if (m_hDbase == 0 || from <= 0 || to <= 0) return 0;
  XYPT in{x, y};
  LATLONPT out{y, x};
  if (!GeoCalc_CoordSysToLatLong(from, &in, &out)) return 0;
  x = out.lon;
  y = out.lat;
  return 1;
}

long CUnits::GetCSHandle(const char* group, const char* system, const char* datum, const char* unit, long) {
  if (m_hDbase == 0) return -1;
  for (const char* key : {group, system, datum, unit}) {
    if (key == nullptr || std::strlen(key) > kMaxKeyChars) return -1;
  }
  return -1;
}

// Takes the handle by reference and sets it to -1, so releasing the same variable twice reaches
// the library only once.
void CUnits::ReleaseCSHandle(long& handle) {
  if (handle == -1) return;
  GeoCalc_ObjectRelease(handle);
  handle = -1;
}

// --- UTM ---

int CUnits::UtmZone(double latitude, double longitude) {
  // Wraps longitudes from 180 upwards into [-180, 180): 190 becomes -170, and 180 becomes -180,
  // which lies in zone 1.
  const double x = longitude + 180.0 - 360.0 * std::trunc((longitude + 180.0) / 360.0) - 180.0;
  // Zones are 6 degrees wide and count from 1 at -180: longitude 34.8 gives 214.8 / 6 = 35.8, so
  // zone 36.
  int zone = static_cast<int>((x + 180.0) / 6.0) + 1;
  // Zone 32 is widened westwards here, so latitude 60, longitude 5 gives 32 instead of 31.
  if (latitude >= 56.0 && latitude < 64.0 && x >= 3.0 && x < 12.0) zone = 32;
  // In this band only the odd zones 31 to 37 are used between 0 and 42 degrees east: latitude 78,
  // longitude 10 would be zone 32 by the plain rule and becomes 33.
  if (latitude >= 72.0 && latitude < 84.0) {
    if (x >= 0.0 && x < 9.0)
      zone = 31;
    else if (x >= 9.0 && x < 21.0)
      zone = 33;
    else if (x >= 21.0 && x < 33.0)
      zone = 35;
    else if (x >= 33.0 && x < 42.0)
      zone = 37;
  }
  return zone;
}

// Note the order of the results, northing before easting; Utm2Itm takes easting first, so the two
// are easily crossed.
void CUnits::LLtoUTM(double latitude, double longitude, double& northing, double& easting) {
  constexpr double kPi = 3.14159265358979323846;
  constexpr double kRadius = 6378137.0;
  constexpr double kEcc2 = 0.00669438;
  constexpr double kScale = 0.9996;
  // Must wrap exactly as UtmZone does. Otherwise the longitude and the central meridian could lie
  // a full turn apart and the series would get a huge angle.
  const double x = longitude + 180.0 - 360.0 * std::trunc((longitude + 180.0) / 360.0) - 180.0;
  const double lat = latitude * kPi / 180.0;
  const double lon = x * kPi / 180.0;
  // The central meridian of the zone: zone 36 gives 36 x 6 - 183 = 33 degrees.
  const double origin = (UtmZone(latitude, longitude) * 6 - 183) * kPi / 180.0;
  const double eccPrime2 = kEcc2 / (1.0 - kEcc2);
  const double sinLat = std::sin(lat);
  // The radius of curvature across the meridian at this latitude, which turns angles east of the
  // central meridian into metres.
  const double n = kRadius / std::sqrt(1.0 - kEcc2 * sinLat * sinLat);
  const double t = std::tan(lat) * std::tan(lat);
  const double c = eccPrime2 * std::cos(lat) * std::cos(lat);
  const double a = std::cos(lat) * (lon - origin);
  const double e4 = kEcc2 * kEcc2;
  const double e6 = e4 * kEcc2;
  // The length along the meridian from the equator to this latitude, as a series in the squared
  // eccentricity. It is 0 at the equator and negative south of it.
  const double m = kRadius * ((1.0 - kEcc2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0) * lat -
                              (3.0 * kEcc2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * std::sin(2.0 * lat) +
                              (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * std::sin(4.0 * lat) -
                              (35.0 * e6 / 3072.0) * std::sin(6.0 * lat));
  // A series in a, the longitude difference times the cosine of the latitude. On the central
  // meridian a is 0 and the easting is exactly 500000, an offset that keeps eastings west of it
  // positive.
  easting = kScale * n *
                (a + (1.0 - t + c) * a * a * a / 6.0 +
                 (5.0 - 18.0 * t + t * t + 72.0 * c - 58.0 * eccPrime2) * a * a * a * a * a / 120.0) +
            500000.0;
  northing = kScale * (m + n * std::tan(lat) *
                               (a * a / 2.0 + (5.0 - t + 9.0 * c + 4.0 * c * c) * a * a * a * a / 24.0 +
                                (61.0 - 58.0 * t + t * t + 600.0 * c - 330.0 * eccPrime2) * a * a * a * a * a * a /
                                    720.0));
  // Southern positions get an offset of 10000 km, so their northings are positive too.
  if (latitude < 0.0) northing += 10000000.0;
}

void CUnits::Utm2Itm(double easting, double northing, double& x, double& y) {
  // The polynomial works on offsets from a fixed point, which keeps the square and cubic terms
  // small. At that point both offsets are 0, and the result is x = 166184.072 and y = 122921.361.
  const double e = easting - 705700.0;
  const double n = northing - 3509295.0;
  x = 216220.0 - 35.928 + 0.9997041 * e + 0.020219 * n - 1.06978e-10 * n * e + 2.579794e-9 * (n * n - e * e) -
      2.135e-16 * e * (3.0 * n * n - e * e) + 1.213e-16 * n * (n * n - 3.0 * e * e);
  x -= 50000.0;
  // Shares its coefficients with x: the linear terms form one rotation with scale, with 0.020219
  // changing sign, and the higher terms pair up likewise. Changing a coefficient in one formula
  // alone would distort the grid.
  y = 622910.0 + 11.361 + 0.9997041 * n - 0.020219 * e - 5.3489e-11 * (n * n - e * e) - 5.159588e-9 * n * e -
      2.135e-16 * n * (n * n - 3.0 * e * e) - 1.213e-16 * e * (3.0 * n * n - e * e);
  y = y > 500000.0 ? y - 500000.0 : y - 1000000.0;
}

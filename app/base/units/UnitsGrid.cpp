// CUnits: the coordinate-system database's start and end, its picker, and
// military grid references. The database is not available here; grid
// references are read and written on WGS84 by the geodesy library
// (GeographicLib), through UTM and, beyond 84 N and 80 S, UPS.
#include "app/base/units/Units.h"

#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <exception>
#include <string>

#include "app/base/shared/Paths.h"
#include "app/base/stubs/GeoCalc.h"

namespace {

constexpr const char* kDbaseFile = "geocalc.dat";
constexpr const char* kPickerTitle = "Choose a Coordinate System";
// The longest reference read: a zone, a band, two square letters and two
// runs of at most eleven digits, with blanks between the parts.
constexpr std::size_t kMaxReferenceChars = 40;
// Digits per axis written: 5 is a 1 m square.
constexpr int kMaxPrecision = 5;

// The folder of the library this code is linked into (the plug-in file).
CString LibraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) && info.dli_fname) return OvGetPath(info.dli_fname);
  return OvGetPath("");
}

// Whether a handle names the military grid or the lat-long system of grid
// conversions (the units' own handles, or none): the systems this
// platform converts without the database.
bool IsOwnSystem(long handle, long own) { return handle <= 0 || (own > 0 && handle == own); }

}  // namespace

int CUnits::StartBM() {
  m_strDbasePath = LibraryFolder();
  m_strDbasePath += kDbaseFile;
  // The database is not available: it stays closed and every step that
  // needs it answers failure.
  return 0;
}

int CUnits::BM_Available(char*) {
  m_hDbase = 0;
  return 0;
}

int CUnits::EndBM() {
  if (m_hDbase == 0) return 0;
  ReleaseCSHandle(m_hDestCoordSys);
  ReleaseCSHandle(m_hMGRSCoordSys);
  ReleaseCSHandle(m_hLLCoordSys);
  GeoCalc_DBClose(m_hDbase);
  m_hDbase = 0;
  return 1;
}

int CUnits::OpenBMDlg(void* parent, const char* title, long system, short flags) {
  if (m_hDbase == 0) return 0;
  return GeoCalc_DlgCoordSys(m_hDbase, parent, title ? title : kPickerTitle, system, flags);
}

int CUnits::ConvertFromMGRS(const char* text, double& x, double& y, long source, long destination) {
  if (text == nullptr || !IsOwnSystem(source, m_hMGRSCoordSys)) return 0;
  std::string reference;
  for (const char* c = text; *c; ++c) {
    if (*c == ' ' || *c == '\t') continue;
    reference += *c;
    if (reference.size() > kMaxReferenceChars) return 0;
  }
  if (reference.empty()) return 0;
  double latitude = 0, longitude = 0;
  try {
    int zone = 0, precision = 0;
    bool north = false;
    double easting = 0, northing = 0;
    // The centre of the square the reference names.
    GeographicLib::MGRS::Reverse(reference, zone, north, easting, northing, precision, true);
    if (zone == GeographicLib::UTMUPS::INVALID) return 0;
    GeographicLib::UTMUPS::Reverse(zone, north, easting, northing, latitude, longitude);
  } catch (const std::exception&) {
    return 0;  // not a grid reference
  }
  if (!std::isfinite(latitude) || !std::isfinite(longitude)) return 0;
  double lon = longitude, lat = latitude;
  if (!IsOwnSystem(destination, m_hLLCoordSys)) {
    // Another system of the database, reached from the lat-long one.
    if (!ConvertCoord(lon, lat, m_hLLCoordSys, destination)) return 0;
  }
  x = lon;
  y = lat;
  return 1;
}

int CUnits::ConvertToMGRS(double x, double y, CString& text, long source, long destination, int precision) {
  if (!IsOwnSystem(destination, m_hMGRSCoordSys) || precision < 0 || precision > kMaxPrecision) return 0;
  double lon = x, lat = y;
  if (!IsOwnSystem(source, m_hLLCoordSys)) {
    if (!ConvertCoord(lon, lat, source, m_hLLCoordSys)) return 0;
  }
  if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90.0) return 0;
  // Any number of whole turns east or west.
  lon = std::remainder(lon, 360.0);
  try {
    int zone = 0;
    bool north = false;
    double easting = 0, northing = 0;
    GeographicLib::UTMUPS::Forward(lat, lon, zone, north, easting, northing);
    std::string reference;
    GeographicLib::MGRS::Forward(zone, north, easting, northing, lat, precision, reference);
    text = reference.c_str();
  } catch (const std::exception&) {
    return 0;
  }
  return 1;
}

int CUnits::DliHook(unsigned, void*) { return 0; }

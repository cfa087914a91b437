// CUnits: the user's units and the coordinate conventions of the open
// terrain, and every conversion between the system's internal values
// (metres, metres per second, degrees with yaw 0 to 360) and what the user and
// the page see: velocities, accelerations and altitudes in the user's units,
// angles for display, positions as metric coordinates, decimal degrees or
// degrees-minutes-seconds, and coordinates between the project's coordinate
// system and the terrain's.
//
// All state is static: an object carries nothing and is made only to call
// the setters. The coordinate-system database (GeoCalc.h) is not available,
// so only conversions between lat-long and the scaled lat-long of flat
// terrains (degrees x 40000000 / 360) work; every step that needs the
// database fails. Military grid references on WGS84 are read and written
// by the geodesy library, without the database.
//
// Threads: the state is read and written on the browser's thread only;
// ThreadSafeConvertCoord uses only its arguments.
#pragma once

#include <cmath>

#include "wximpl/string/String.h"

enum VelocityUnit : int { kVelocityKmh = 0, kVelocityMph = 1, kVelocityKnots = 2 };
enum AltitudeUnit : int { kAltitudeMeters = 0, kAltitudeFeet = 1 };
enum AltitudeType : int { kAltitudeAboveGround = 0, kAltitudeAbsolute = 1 };
enum LatLongUnit : int { kLatLongDecimal = 0, kLatLongDegMinSec = 1 };
enum LocationType : int { kLocationMetric = 0, kLocationFlatLatLong = 1, kLocationGlobe = 2 };

// Conversion keys (m_nConversionKey): how a position goes from the source
// coordinate system to the destination (terrain) system.
inline constexpr int kConvertNone = -1;
inline constexpr int kConvertFakeToLL = 1;        // scaled lat-long to lat-long
inline constexpr int kConvertLLToFake = 2;        // lat-long to scaled lat-long
inline constexpr int kConvertProjToFake = 3;      // projected to lat-long, then scaled
inline constexpr int kConvertProjToLL = 4;        // projected to lat-long
inline constexpr int kConvertFakeToProj = 5;      // scaled to lat-long, then projected
inline constexpr int kConvertLLToProj = 6;        // lat-long to projected
inline constexpr int kConvertProjToProj = 7;      // projected to projected
inline constexpr int kConvertLLToLL = 8;          // lat-long to lat-long
inline constexpr int kConvertFakeToLLToLL = 9;    // scaled to lat-long, then lat-long to lat-long
inline constexpr int kConvertLLToLLToFake = 10;   // lat-long to lat-long, then scaled

// Scaled lat-long, in which flat lat-long terrains hold their positions:
// degrees x kScaledPerDegree.
inline constexpr double kScaledPerDegree = 40000000.0 / 360.0;

// The group key of a geographic coordinate system.
inline constexpr const char* kLatLongGroup = "LAT-LONG";

class CUnits {
 public:
  CUnits() = default;
  virtual ~CUnits() = default;

  // --- Settings ---
  // Reads the four unit settings from the settings store (missing: 0, 0, 0
  // and 1). 1.
  int Init();
  // Each sets its unit and writes it to the settings store.
  void SetVelocityUnit(VelocityUnit unit);
  void SetAltitudeUnit(AltitudeUnit unit);
  void SetAltitudeType(AltitudeType type);
  void SetLatLongUnit(LatLongUnit unit);
  // The location type of the open terrain (not stored).
  void SetOVHLocationUnits(LocationType type);
  // Sets each unit whose value is in range and leaves the others. The
  // announcement to the main window's children reaches no window here.
  void ChangeUnits(VelocityUnit velocity, AltitudeUnit altitude, AltitudeType type, LatLongUnit latLong);

  // --- Unit names ---
  static CString GetVelocityString();  // "Km/h", "Mph", knots; "Invalid"
  static CString GetAltitudeString();  // metres, feet; "Invalid"
  static CString GetDistanceString();  // the same
  static CString GetAltitudeTypeString();  // "AGL" for above ground, else empty
  static CString GetLocationString();      // "Meter" for metric, else "Long/Lat"

  // --- Values (rounded to 9 significant digits when round is set) ---
  // Sine and cosine of an angle in degrees, with the degree factor fixed at
  // 0.01745329 (not pi / 180) as every outline, camera and route that uses
  // them expects.
  static double DSIN(double degrees) { return std::sin(degrees * kDegreeFactor); }
  static double DCOS(double degrees) { return std::cos(degrees * kDegreeFactor); }
  static constexpr double kDegreeFactor = 0.01745329;

  static double UserVelocityToOVHVelocity(double v, bool round);
  static double OVHVelocityToUserVelocity(double v, bool round);
  static double UserAccelToOVHAccel(double v, bool round);
  static double OVHAccelToUserAccel(double v, bool round);
  // An altitude in metres comes back unchanged, also with round set.
  static double UserAltitudeToOVHAltitude(double v, bool round);
  static double OVHAltitudeToUserAltitude(double v, bool round);

  // v rounded to digits significant digits. 0, a value that is not finite,
  // and a value so small that its scale factor would not be finite come back
  // unchanged.
  static double AccuracyEx(int digits, double v);
  // v cut down to decimals decimals.
  static double Accuracy(int decimals, double v);
  // Brings an angle into [0, 360); one beyond +-10000, or not finite, is
  // refused and becomes 0.
  static void CutAngle(double& angle);

  // --- Value callbacks of the property fields: convert in place, return the
  // unit name to show (toInternal: the user's value to the internal one) ---
  static CString CallbackConvertYaw(double* value, int toInternal);
  static CString CallbackConvertRoll(double* value, int toInternal);
  static CString CallbackConvertVelocity(double* value, int toInternal);
  static CString CallbackConvertDistance(double* value, int toInternal);

  // --- Positions ---
  static double CoordinateUserToOVH(double v);
  static double CoordinateOVHToUser(double v);
  static CString LatLongOVHToUser(double v);
  static double LatLongUserToOVH(const CString& text);
  // "D<176>M'S.SSS\"" with a leading "-" for a negative value; empty for a
  // value that is not finite or beyond +-1e9 degrees.
  static CString DecimalLatLongToDegMinSec(double v);
  // The inverse; a text that is empty, lacks the degree sign or the
  // apostrophe, holds no number or gives a value beyond +-180 is refused:
  // 0, and *ok false when given.
  static double DegMinSecToDecimalLatLong(const CString& text, bool* ok = nullptr);
  // x west-east (longitude), y south-north (latitude), internal units.
  static CString BuildLocationString(double x, double y);
  static void BuildLocationString(double x, double y, CString& xText, CString& yText, CString& xCaption,
                                  CString& yCaption);

  // --- Coordinate systems ---
  static void SetConversionDest(const char* group, const char* system, const char* datum, const char* unit,
                                int fakeLL);
  static int GetConversionKey(const char* group, const char* system, const char* datum, const char* unit,
                              int fakeLL);
  static int GetConversionKey(long handle);
  static int GetReverseConversionKey(int key);
  // Each sets the current value and returns the previous one.
  static int SetUseConversion(int key);
  static long SetUseSourceCS(long handle);
  // Converts with the current key and handles: forward from the source to
  // the destination, else back. 1 or 0.
  static int ConvertCoord(double& x, double& y, int forward);
  static int ConvertCoord(double& x, double& y, long source, long destination);
  static int ConvertCoord(double& x, double& y, long source, long destination, int key);
  static int ThreadSafeConvertCoord(double& x, double& y, int forward, int key, long source, long destination);
  static void ConvertLL2FakeLL(double& x, double& y);
  static void ConvertFakeLL2LL(double& x, double& y);
  // One step through the database: 0 (nothing changed) without a database
  // or with a handle of 0 or less.
  static int ConvertProj2Proj(double& x, double& y, long from, long to);
  static int ConvertLL2Proj(double& x, double& y, long from, long to);
  static int ConvertLL2LL(double& x, double& y, long from, long to);
  static int ConvertProj2LL(double& x, double& y, long from, long to);
  // The database's handle of a system; -1 without a database.
  static long GetCSHandle(const char* group, const char* system, const char* datum, const char* unit, long flags);
  static void ReleaseCSHandle(long& handle);

  // --- The coordinate-system database and military grid references ---
  // Composes the database's path (the application's folder followed by
  // "geocalc.dat") into m_strDbasePath and leaves the database closed: the
  // database is not available here. 0.
  static int StartBM();
  // Marks the database as not open. 0.
  static int BM_Available(char* path);
  // With an open database releases the destination, grid and lat-long
  // handles and closes it (1); without one, 0.
  static int EndBM();
  // The database's coordinate-system picker (title: "Choose a Coordinate
  // System" when none is given); 0 without a database.
  static int OpenBMDlg(void* parent, const char* title = nullptr, long system = -1, short flags = 0);
  // Military grid references on WGS84 (UTM and, near the poles, UPS).
  //
  // ConvertFromMGRS reads a reference ("18SUJ2348706483"; blanks between
  // its parts are allowed, letters in either case) into the centre of the
  // square it names: x the longitude, y the latitude, in degrees on the
  // lat-long system "LAT-LONG" / "WGS84" / "METERS". source is the grid's
  // system and destination the system of the result; a handle of 0 or less
  // (or the units' own grid and lat-long handles) names the military grid
  // and that lat-long system, any other handle a system of the database,
  // which is not available: 0 then, as for a text that is not a reference.
  // 1 on success; on failure x and y are left as they were.
  static int ConvertFromMGRS(const char* text, double& x, double& y, long source, long destination);
  // The reference of the square of `precision` digits per axis (0 to 5: 100
  // km down to 1 m) that holds the position x (longitude), y (latitude) in
  // the system source; destination is the grid's system (handles as above).
  // 1 on success; 0 for a position that is not finite, a latitude beyond
  // +-90 or a system of the database, text then left as it was.
  static int ConvertToMGRS(double x, double y, CString& text, long source, long destination, int precision = 5);
  // The delay-load notification hook of the database's library: no library
  // is delay-loaded here. 0.
  static int DliHook(unsigned notify, void* info);

  // --- UTM ---
  // The UTM zone of a position (with Norway's and Svalbard's exceptions).
  static int UtmZone(double latitude, double longitude);
  // The transverse Mercator projection on WGS84 in the position's zone.
  static void LLtoUTM(double latitude, double longitude, double& northing, double& easting);
  // The polynomial from UTM to the Israeli grid.
  static void Utm2Itm(double easting, double northing, double& x, double& y);

  // Puts every static value back to its start. For tests.
  static void ResetForTests();

  static VelocityUnit m_VelocityUnit;
  static AltitudeUnit m_AltitudeUnit;
  static AltitudeType m_AltitudeType;
  static LatLongUnit m_LatLongUnit;
  static LocationType m_LocationType;
  static int m_nConversionKey;
  static long m_hSourceCoordSys;
  static long m_hDestCoordSys;
  static long m_hLLCoordSys;
  static long m_hMGRSCoordSys;
  static long m_hDbase;
  static int m_bGeoCalcReadOnly;
  static CString m_strDestGroupKey;
  static CString m_strDestSystemKey;
  static CString m_strDestDatumKey;
  static CString m_strDestUnitKey;
  static int m_bDestFakeLL;
  // The path of the coordinate-system database (StartBM); empty before.
  static CString m_strDbasePath;
};

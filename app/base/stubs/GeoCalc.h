// The coordinate-system calculator's entry points. The calculator (a
// database of coordinate systems and their conversions) is not available on
// this platform: each entry answers a fixed value without doing any work and
// never reads or writes its record arguments. The units are written to work
// with these answers.
#pragma once

struct COORDSYSTEM;
// A projected point.
struct XYPT {
  double x;
  double y;
};
// A latitude/longitude point.
struct LATLONPT {
  double lat;
  double lon;
};

int GeoCalc_CoordSysGetCoordSystem(long handle, COORDSYSTEM* system);  // 1
long GeoCalc_DBConnect(const char* path);                               // 0
void GeoCalc_DBDisconnect(long database);
int GeoCalc_DBOpen(long database, int readOnly);      // 1
int GeoCalc_DBIsOpen(long database, int* open);       // 1, the flag untouched
void GeoCalc_DBClose(long database);
void GeoCalc_ObjectRelease(long handle);
int GeoCalc_CoordSysConvertXy(long from, XYPT* in, long to, XYPT* out);                // 1
int GeoCalc_CoordSysFromLatLong(long system, LATLONPT* in, XYPT* out);                 // 1
int GeoCalc_CoordSysConvertLatLong(long from, LATLONPT* in, long to, LATLONPT* out);  // 1
int GeoCalc_CoordSysToLatLong(long system, XYPT* in, LATLONPT* out);                   // 1
int GeoCalc_MGRSToLatLong(long system, char* text, LATLONPT* out);                     // 1
int GeoCalc_MGRSFromLatLong(long system, LATLONPT* in, char* text);                    // 1, the text untouched
int GeoCalc_DlgCoordSys(long database, void* parent, const char* title, long system, short flags);  // 0
int GeoCalc_CoordSysRead2(long database, long system, const char* key, int kind);                   // 0
int GeoCalc_CoordSysRead(long handle, COORDSYSTEM* system);                                          // 0

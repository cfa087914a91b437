/*
 * Answers coordinate-system calls with constants and keeps no state. The conversions return 1 yet
 * leave their output as it was, so a caller sees whatever it stored there before the call.
 */
#include "app/base/stubs/GeoCalc.h"

int GeoCalc_CoordSysGetCoordSystem(long, COORDSYSTEM*) { return 1; }
// The handle is 0, yet DBOpen accepts it and answers 1.
long GeoCalc_DBConnect(const char*) { return 0; }
void GeoCalc_DBDisconnect(long) {}
int GeoCalc_DBOpen(long, int) { return 1; }
int GeoCalc_DBIsOpen(long, int*) { return 1; }
void GeoCalc_DBClose(long) {}
void GeoCalc_ObjectRelease(long) {}
int GeoCalc_CoordSysConvertXy(long, XYPT*, long, XYPT*) { return 1; }
int GeoCalc_CoordSysFromLatLong(long, LATLONPT*, XYPT*) { return 1; }
int GeoCalc_CoordSysConvertLatLong(long, LATLONPT*, long, LATLONPT*) { return 1; }
int GeoCalc_CoordSysToLatLong(long, XYPT*, LATLONPT*) { return 1; }
int GeoCalc_MGRSToLatLong(long, char*, LATLONPT*) { return 1; }
int GeoCalc_MGRSFromLatLong(long, LATLONPT*, char*) { return 1; }
// The dialog and the two read entries answer 0, unlike the conversions.
int GeoCalc_DlgCoordSys(long, void*, const char*, long, short) { return 0; }
int GeoCalc_CoordSysRead2(long, long, const char*, int) { return 0; }
int GeoCalc_CoordSysRead(long, COORDSYSTEM*) { return 0; }

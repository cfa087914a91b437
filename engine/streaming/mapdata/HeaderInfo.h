// The fixed record of a map's header information that the rest of the engine
// reads (the cache manager's parameter 10005), and the geographic block in
// it.
#pragma once

// Units and extent of a database: the units name ("Meters", "LatLong" or
// "LatLongGlobe"), then the corners x1, y1, x2, y2 in those units.
struct HDR_GEOCOORDSDATA {
  char szUnits[32];
  double x1;
  double y1;
  double x2;
  double y2;
};
static_assert(sizeof(HDR_GEOCOORDSDATA) == 64, "HDR_GEOCOORDSDATA is 64 bytes");

constexpr int HEADER_INFO_NAME_SIZE = 1024;
constexpr int HEADER_INFO_CHANNELS_SIZE = 64;

struct tHeaderInfo {
  char szSourceName[HEADER_INFO_NAME_SIZE];       // the name the map was opened with
  int nLevels;                                    // "Header\MaxDepth"
  double dMPP;                                    // "Header\MPP"
  char szChannels[HEADER_INFO_CHANNELS_SIZE];     // the map's "Channels"
  HDR_GEOCOORDSDATA Geo;                          // "Header\GeoCoords"
  double dHeightScale;                            // the map's "Extra\HeightScale"
  double dHeightOffset;                           // the map's "Extra\HeightOffset"
  unsigned char MapHandle[16];                    // the map's "MapHandle"; zero when absent
};

// The database header's key vocabulary: which keys the streaming reads,
// their types, and the code an opening gives when a key is missing or
// invalid. Key paths are relative to the header tree's root; the map keys
// (HDRKEY_MAP_*) are relative to the map's node "Header\Map0".
//
// Map numbering: a database's maps are numbered from 0 in their node names
// ("Header\Map0" is the map read when opening, and the data unit looks the
// open map up among "Header\Map0" to "Header\Map<count - 1>"), while the
// lookup of a map by its id goes through "Header\Map1" to
// "Header\Map<count>". A single-map database written for both therefore
// carries its map as "Header\Map0" and the same map again as "Header\Map1",
// with "Header\MapListCount" 1.
#pragma once

#include <cstdint>

#include "wximpl/base/Win32Types.h"

class CXMLNode;

// Codes of opening a map (texts in the database render object).
constexpr int MAPDATA_ERR_THREAD = -2;        // the header thread could not be started
constexpr int MAPDATA_ERR_GEOCOORDS = -15;    // "CAN'T GET GEOCOORDS": units or a corner missing or invalid
constexpr int MAPDATA_ERR_UNIT_CREATE = -34;  // a unit object was not created
constexpr int MAPDATA_ERR_VERSION = -35;      // the database or a unit's required version is newer
constexpr int MAPDATA_ERR_KEY = -36;          // a required header key is missing or invalid
constexpr int MAPDATA_ERR_UNIT_SETUP = -37;   // a unit failed to open or set up, or the header request failed
constexpr int MAPDATA_ERR_ABORTED = -41;      // loading was aborted while the header was read

// Key paths.
#define HDRKEY_VERSION "Header\\Version"
#define HDRKEY_GEOUNITS "Header\\GeoCoords\\GeoUnits"
#define HDRKEY_X1 "Header\\GeoCoords\\x1"
#define HDRKEY_Y1 "Header\\GeoCoords\\y1"
#define HDRKEY_X2 "Header\\GeoCoords\\x2"
#define HDRKEY_Y2 "Header\\GeoCoords\\y2"
#define HDRKEY_MAXDEPTH "Header\\MaxDepth"
#define HDRKEY_MPP "Header\\MPP"
#define HDRKEY_MAPLISTCOUNT "Header\\MapListCount"
#define HDRKEY_MAP_FORMAT "Header\\Map%d"
#define HDRKEY_MAP_ID "Id"
#define HDRKEY_MAP_NAME "MapName"
#define HDRKEY_MAP_HANDLE "MapHandle"
#define HDRKEY_MAP_CHANNELS "Channels"
#define HDRKEY_MAP_ENTRY_OFFSET "EntryBlockOffset"
#define HDRKEY_MAP_ENTRY_SIZE "EntryBlockSize"
#define HDRKEY_MAP_MAXBLOCKSIZE "MaxBlockSize"
#define HDRKEY_MAP_UNITIO_CLSID "UnitIO\\CLSID"
#define HDRKEY_MAP_UNITIO_SOURCE "UnitIO\\SourceName"
#define HDRKEY_MAP_UNITIO_VERSION "UnitIO\\Version"
#define HDRKEY_MAP_UNITDATA_CLSID "UnitData\\CLSID"
#define HDRKEY_MAP_UNITDATA_SOURCE "UnitData\\SourceName"
#define HDRKEY_MAP_UNITDATA_VERSION "UnitData\\Version"
#define HDRKEY_MAP_HEIGHT_SCALE "Extra\\HeightScale"
#define HDRKEY_MAP_HEIGHT_OFFSET "Extra\\HeightOffset"
#define HDRKEY_MAP_BLOCKBOXS "BlockBoxs"
#define HDRKEY_MAP_OPTIMIZESIZE "OptimizeSize"
#define HDRKEY_OLDFORMAT "Header\\OldFormat"
#define HDRKEY_LAYERMANAGER "Header\\LayerManager"
#define HDRKEY_GEOCOORDSYS "GeoCoordSys"
#define HDRKEY_USERTAG "UserTag"
#define HDRKEY_PMID "PMID"

// The highest database version that opens.
constexpr double HEADER_MAX_VERSION = 100.0;
// The deepest quadtree a header may describe.
constexpr int HEADER_MAX_DEPTH = 32;
// The largest block a header may announce (read buffers are sized by it).
constexpr int HEADER_MAX_BLOCK_SIZE = 64 * 1024 * 1024;

enum tHeaderKeyType { HDRKEY_INT, HDRKEY_INT64, HDRKEY_DOUBLE, HDRKEY_TEXT, HDRKEY_GUID, HDRKEY_ID16, HDRKEY_NODE,
                      HDRKEY_BYTES };

// One key of the vocabulary: its path, type, whether it is relative to the
// map's node, and the code of an opening when it is missing (0: optional).
struct tHeaderKeyDesc {
  const char* path;
  tHeaderKeyType type;
  bool mapRelative;
  int missingCode;
  const char* use;
};
extern const tHeaderKeyDesc kHeaderKeyTable[];
extern const int kHeaderKeyTableSize;

// The keys of map 0 as an opening reads them.
struct tMapHeaderKeys {
  bool hasVersion = false;
  double version = 0.0;
  char units[32] = {};
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int maxDepth = 0;
  double mpp = 0.0;
  int mapListCount = 0;
  int id = 0;
  char mapName[1024] = {};
  unsigned char mapHandle[16] = {};
  char channels[64] = {};
  long long entryBlockOffset = 0;
  int entryBlockSize = 0;
  int maxBlockSize = 0;
  GUID unitIOClsid = {};
  char unitIOSource[1024] = {};
  bool hasUnitIOVersion = false;
  int unitIOVersion = 0;
  GUID unitDataClsid = {};  // zero when missing
  bool hasUnitDataVersion = false;
  int unitDataVersion = 0;
  bool hasExtra = false;
  double heightScale = 0.0;
  double heightOffset = 0.0;
  int oldFormat = 0;
};

// Reads the keys of the table in the opening's order (version; units and the
// four corners; depth, metres per pixel and map count; map 0's node, Id,
// MapName, MapHandle, Channels, EntryBlockOffset, EntryBlockSize,
// MaxBlockSize, UnitIO\CLSID, UnitIO\SourceName), then the optional ones.
// 0, or the code of the first key that is missing or invalid:
//  - a version above 100.0 (or not a number): -35;
//  - units missing or longer than 31 characters, a corner missing or not
//    finite: -15;
//  - a depth outside 1..32, metres per pixel not finite and above 0, a map
//    count below 1, a map node, id, name or channel text missing, a channel
//    text empty or longer than 63 characters, an entry offset below -1, an
//    entry size below -1, a maximum block size outside 0..64 MiB, a unit
//    reader class or source name missing: -36.
int ReadMapHeaderKeys(CXMLNode* root, tMapHeaderKeys* keys);

// The opening code of a unit reader's header result r: 0 for 0; for the
// server's codes 50001 to 50254 passed with the top bit set (0x8000C351 to
// 0x8000C44E), 49,975 minus the low 20 bits (0x8000C352 gives -27); -37 for
// anything else.
int MapHeaderResult(int r);

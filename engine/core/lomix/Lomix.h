// The engine's programming interface: the records exchanged through its flat
// C functions. All doubles are 64-bit IEEE, all ints 32-bit.
#pragma once

#include <cstddef>
#include <cstdint>

struct PluginWindowInfo;

// The ids of the terrain parameters: entry k of _MPTPARAMSTRUCT holds
// parameter k. The names are the application's where it has one. Ids 11,
// 21, 25 and 32 to 39 are neither read nor written by the engine.
enum tMptParam : int {
  kMptParamQuality = 0,
  kMptParamSkyColor = 1,
  kMptParamSkyFront = 2,  // also where the scene fog starts
  kMptParamSkyAlpha = 3,
  kMptParamYDivision = 4,
  kMptParamMatrix = 5,           // the matrix flag
  kMptParamMemoryCache = 6,      // the decoded-block cache, in blocks
  kMptParamImagineDepth = 7,
  kMptParamMaxDepth = 8,         // read only: the cache's level count
  kMptParamHorizonPixel = 9,     // read only: the horizon's pixel size
  kMptParamHorizonDist = 10,     // also where the scene fog ends
  kMptParamAspect = 12,
  kMptParamMetersPerPixel = 13,  // read only: the database's
  kMptParamZoom = 14,
  kMptParamCorrectClip = 15,
  kMptParamRefresh = 16,         // a refresh request, cleared when applied
  kMptParamFading = 17,
  kMptParamStored18 = 18,        // no name: stored and read back
  kMptParamTriangleList = 19,
  kMptParamDiskCache = 20,
  kMptParamGlobeFeedback = 22,   // on a globe, the corrected camera goes back to the caller
  kMptParamActualTransferRate = 23,  // read only
  kMptParamResolutionPercent = 24,
  kMptParamFogColor = 26,        // 0xBBGGRR (red in the low byte) in a double; also the sky colour
  kMptParamMaxHorizonDist = 27,  // read only
  kMptParamReadOnly28 = 28,      // no name: read only
  kMptParamVideoList = 29,       // the video object list
  kMptParamMaxTransferRate = 30,
  kMptParamVersion = 31,         // read only
  kMptParamCount = 40,
};

// The terrain parameter block: entry k holds terrain parameter k.
struct _MPTPARAMSTRUCT {
  double param[kMptParamCount];
};
static_assert(sizeof(_MPTPARAMSTRUCT) == 320, "_MPTPARAMSTRUCT is forty doubles");

// A camera viewpoint. On a globe x is the longitude and y the latitude in
// degrees; on a flat database metres east and north.
struct _MPTVIEWPOINT {
  double x;
  double height;  // metres
  double y;
  double pitch;   // degrees, about the east (x) axis; on a globe the view turns by 90 plus this
  double yaw;     // degrees, about the vertical axis
  double roll;    // degrees, about the line of sight
};
static_assert(sizeof(_MPTVIEWPOINT) == 48, "_MPTVIEWPOINT is six doubles");

// A camera orientation: the 3 x 3 matrix, row by row. Null where taken
// means the orientation comes from the viewpoint's angles.
struct _MPTMATRIX {
  double m[9];
};
static_assert(sizeof(_MPTMATRIX) == 72, "_MPTMATRIX is nine doubles");

// A world point: x, y, z.
struct _LomixVec {
  double x;
  double y;
  double z;
};
static_assert(sizeof(_LomixVec) == 24, "_LomixVec is three doubles");

// A point with a fourth component for the projection.
struct _Vec4D {
  double x;
  double y;
  double z;
  double w;
};
static_assert(sizeof(_Vec4D) == 32, "_Vec4D is four doubles");

// Units and extent of a terrain database.
struct _MPTGEOCOORD {
  char units[32];  // NUL-terminated: "Meters", "LatLong" or "LatLongGlobe"
  double x1;       // two opposite corners in the database's units
  double y1;
  double x2;
  double y2;
};
static_assert(sizeof(_MPTGEOCOORD) == 64 && offsetof(_MPTGEOCOORD, x1) == 32, "_MPTGEOCOORD layout");

// An area of the database and the ground resolution wanted in it, for the
// block estimate. Without points it stands for the database's whole extent.
struct _MPTPOLYGON {
  int count;          // points
  double* points;     // count x, y pairs in the database's units
  double resolution;  // database units per pixel
};

// A request for a grid of terrain heights (in) and its answer (out). The
// samples are allocated by the terrain engine and released only through its
// release function.
struct _MPTHEIGHTMAP {
  double centerX;        // in
  double centerY;        // in
  double spacing;        // in: requested sample spacing in metres
  double width;          // in: metres
  double depth;          // in: metres
  double actualSpacing;  // out: the base spacing doubled until it reaches the request
  int columns;           // out
  int rows;              // out
  float* samples;        // out: columns x rows heights in metres, row after row
};

// The render work surface; the engine reads its width and height.
struct _MPTWORKSURFACE {
  int reserved0;
  int reserved1;
  int width;   // pixels
  int height;  // pixels
};
static_assert(offsetof(_MPTWORKSURFACE, width) == 8 && offsetof(_MPTWORKSURFACE, height) == 12,
              "width and height are the third and fourth 32-bit fields");

// The engine's initialisation record, owned by the caller; all zero until the
// caller fills it. Render width and height 0 mean the window's own size.
struct _LomixInit {
  void* handle = nullptr;        // three leading words, not read on this platform
  void* secondHandle = nullptr;
  int reserved = 0;
  int viewportX = 0;             // viewport offsets, added to screen positions
  int viewportY = 0;
  int renderWidth = 0;           // custom render size in pixels
  int renderHeight = 0;
  int pixelDepth = 0;            // not read on this platform
  double stretchX = 0;           // render stretch
  double stretchY = 0;
  int mode = 0;                  // 0, 1, 2 or 5: engine type and graphics library
  unsigned int flags = 0;        // 0x1 software renderer, 0x80 polygonal engine, 0x1000 small memory cache
  PluginWindowInfo* window = nullptr;  // the browser's window record
};

// A label's description as the caller gives it: its text, colours, image,
// size and placement. The text and font types read it (and keep copies).
struct _LomixLabel {
  char* text = nullptr;  // lines separated by CR LF, NUL-terminated; null for none
  double textRed = 0, textGreen = 0, textBlue = 0;  // 0 to 1
  // 0 to 1; an opacity of exactly 1 is an opaque background, below 1 a
  // transparent one with outlined text, exactly -1 transparent without outline.
  double backRed = 0, backGreen = 0, backBlue = 0, backOpacity = 0;
  char* imagePath = nullptr;  // the image file, NUL-terminated; null for none
  int32_t fixedWidth = 0;     // pixels; 0 sizes to fit
  int32_t fixedHeight = 0;    // pixels; 0 sizes to fit
  int32_t verticalCode = 0;   // vertical placement of the text and the image
  // Units digit, with the code's sign: horizontal placement; |code| / 10:
  // justification (1 right, 2 centred, other values left).
  int32_t horizontalCode = 0;
  // A font handle of the text routines (pointer-sized); 0 the default font.
  unsigned long font = 0;
};

// The frame drawn around a label: a frame image whose top row of pixels marks
// the frames it holds, and which of them is drawn (from 0; -1 matches any
// frame when an existing frame type is looked up).
struct LomixLabelFrame {
  char* image = nullptr;  // the frame image's full path, NUL-terminated
  int32_t frameIndex = 0;
};

// The material of a building face: colour, an optional texture and how the
// texture lies on a roof.
struct LomixFaceMaterial {
  double red = 0, green = 0, blue = 0, alpha = 0;  // 0 to 1
  char* texture = nullptr;   // the texture file name; null or empty for none
  double roofAngle = 0;      // the roof texture's angle, degrees
  double uScale = 0, vScale = 0;
};

// A face material with the texture's resolution, the offset of its texture
// coordinates (in doubles, -1 for none) and the face's corner count. Copied
// whole.
struct LomixFaceMaterial2 {
  double red = 0, green = 0, blue = 0, alpha = 0;
  char* texture = nullptr;
  double roofAngle = 0;
  double uScale = 0, vScale = 0;
  int resolution = 0;
  int texCoordOffset = -1;
  int corners = 0;
};

// The largest building mesh of LomixFaceMaterial2 faces the engine reads:
// a larger one is skipped with a warning.
constexpr int kLomixMeshMaxFaces = 500;
constexpr int kLomixMeshMaxVertices = 1000;
constexpr int kLomixMeshMaxPairs = 1000;

// Where the builder puts an image on the database's pixel grid.
//
// The grid is the finest level's pixels; level k (0 the root) has pixels
// 2^(L - 1 - k) times larger and blocks of 256 by 256 pixels, block (x, y)
// covering pixels x * 256 to x * 256 + 255.
//
// Globe ("LatLongGlobe", degrees): the grid covers the whole world from
// longitude -180 and latitude 90 (row 0 touches the north pole) with square
// pixels of 360 / (256 * 2^(L - 1)) degrees, so the root block is 360
// degrees wide and only its upper half (180 degrees) holds data. The header's
// corners are the whole world (-180, 90) to (180, -90): the engine places
// the camera on a globe by the x extent of the corners, which must be 360
// degrees. The image is placed between its WEST, SOUTH, EAST and NORTH.
//
// Flat ("Meters"): pixels of WIDTH_M / image width metres; the image's top
// left pixel is grid pixel (0, 0) and the corners are (0, 0) at the top left
// and (WIDTH_M, -HEIGHT_M) at the bottom right, so that y runs north as on a
// map and the engine's grid origin (the corners' minimum rounded down to
// whole root blocks) is exactly the top left corner.
//
// Flat with an extent: the corners are written as given, the image's top
// left pixel at (X1, Y1) and its bottom right at (X2, Y2), with square pixels
// of |X2 - X1| / image width. The engine runs an axis backwards when its
// second corner is below the first (X1 > X2 or Y1 > Y2) and puts its grid
// origin at the first corner rounded down to whole root blocks along the
// axis's direction, so the image starts where that origin leaves the first
// corner: at a whole pixel when the corner lies on the pixel grid, otherwise
// resampled there. The units name is "Meters" or "LatLong". A flat lat-long
// map holds its positions in scaled lat-long, degrees x 40,000,000 / 360,
// which the engine measures as metres like any flat map (its near plane, its
// camera heights): its corners are given in those units, never in degrees.
#pragma once

#include <string>

namespace mpt {

struct tPlacement {
  bool globe = false;
  double west = -180.0, south = -90.0, east = 180.0, north = 90.0;  // globe, degrees
  double widthM = 0.0, heightM = 0.0;  // flat, metres; 0: one metre per image pixel
  bool extent = false;                 // flat: the corners below replace widthM and heightM
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // flat: the image's top left and bottom right corners
  std::string units;                   // flat: "Meters" (also when empty) or "LatLong"
  int levels = 0;                      // 0: enough for the image's resolution
};

struct tGridLayout {
  bool globe = false;
  bool latLong = false;   // a flat lat-long map ("LatLong"), in scaled lat-long metres
  int levels = 1;         // L
  double mpp = 1.0;       // units (degrees on a globe, else metres) per pixel of the finest level
  double metresPerPixel = 1.0;  // mpp, times 131,072 on a globe (the engine's metres per pixel)
  // The finest level's pixels that hold data: [x0, x1) by [y0, y1).
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The header's corners.
  double geoX1 = 0, geoY1 = 0, geoX2 = 0, geoY2 = 0;
  // Image coordinate of a grid pixel's centre: u = (px + 0.5) * sx + ox,
  // v = (py + 0.5) * sy + oy, in image pixels (pixel centres at +0.5).
  double sx = 1, ox = 0, sy = 1, oy = 0;

  const char* Units() const { return globe ? "LatLongGlobe" : latLong ? "LatLong" : "Meters"; }
  // True when the units are degrees (a globe; a flat "LatLong" map is in
  // scaled lat-long metres).
  bool Degrees() const { return globe; }
  // Pixels of the finest level across the root block(s).
  long long RootPixels() const { return 256LL << (levels - 1); }
};

// The deepest database the builder writes.
constexpr int kMaxLevels = 20;

// "" when the placement's extent can be built; otherwise why not (a globe's
// extent must lie within the world with WEST < EAST and SOUTH < NORTH; a
// flat extent needs finite corners with X1 != X2 and Y1 != Y2; the units of
// a flat map are "Meters" or "LatLong").
std::string ExtentProblem(const tPlacement& placement);

// The layout of an image of w by h pixels; false and a message for a
// placement that cannot be built (bad extent, too many levels, too large).
bool ComputeLayout(int w, int h, const tPlacement& placement, tGridLayout* layout, std::string* error);

}  // namespace mpt

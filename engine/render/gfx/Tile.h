// tTile: one node of the graphics manager's quadtree of object tiles. Tiles
// are made one by one (zero-filled) and owned by the graphics manager, which
// links every tile into its tile list in the order the tiles were last found
// visible. Visual objects keep a pointer to the tile that holds them.
//
// Threads: the browser's (rendering) thread only.
#pragma once

struct tTile {
  tTile* child[4];       // index column + 2 x row
  int x;                 // column at this depth
  int y;                 // row at this depth
  int depth;             // 0 at the root
  // Corner i: first coordinate from the maximum side when bit 0 is set,
  // height from the top when bit 1 is set, third coordinate from the
  // maximum side when bit 2 is set.
  double corner[8][3];
  int visible;           // 0 not visible, 1 wholly inside, 2 partly inside (also empty)
  int count;             // objects counted here, never below 0
  double diagonal;       // horizontal diagonal of the box
  float distance;        // camera distance of the last pass's size test, else 0
  int top;
  int bottom;
  int stamp;             // pass counter when last found visible
  tTile* parent;         // null at the root
  tTile* next;           // tile list
  tTile* prev;
};

// The tile grid: origin, opposite corner and the root tile's side.
extern float BASEX1;
extern float BASEY1;
extern float BASEX2;
extern float BASEY2;
extern float NGRID;

// The mark written into an object's min[0] when it stays in a coarser tile.
constexpr double kTileStayMark = -999.999;

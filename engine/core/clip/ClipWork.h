// The records and work arrays of polygon clipping against a rectangle, shared
// by the 2D and the 3D clipper (ClipEngine.h).
//
// Rectangle edges in processing order: 0 x = minimum x, 1 y = minimum y,
// 2 x = maximum x, 3 y = maximum y; a stretch along edge e gets code -(e + 1).
//
// Thread rules: a work set is used by one clip at a time.
#pragma once

#include <vector>

// A run of points of one cutting pass: its points are [first, first + count)
// of the pass's point buffer (whose vector may be longer than the points in use). Crossings are record ids while cutting and
// positions in the sorted records afterwards; -1 none.
struct tChain {
  int first;
  int count;
  int startCross;
  int endCross;
  int startEdge;
  int endEdge;
  int closed;  // 1 only for the untouched input ring
  int used;    // set when joined into a ring
};

// One output piece's point and code arrays before the piece array takes
// them over.
template <class Point>
struct tPieceStorage {
  Point* points;
  int* codes;
};

// One crossing of the polygon with an edge line.
template <class Point>
struct tCrossRecord {
  Point p;
  // How far along the edge the crossing moves per unit the edge line moves
  // outwards: it orders crossings at the same place as they would lie were
  // the rectangle a hair larger.
  double slope;
  double key;  // the coordinate along the edge, while sorting
  int rank;    // -1 a corner at the low end, 1 at the high end, else 0
  int id;          // order of creation on its edge
  int done;
  int cornerEdge;  // the edge of the twin record at a corner, -1 none
  int cornerId;    // the twin's id there, -1 none
};

// The crossings of one rectangle edge; position[id] is the record's place
// after sorting and chainAt[place] the chain that starts there (-1 none).
template <class Point>
struct tInterEdgeT {
  std::vector<tCrossRecord<Point>> records;
  std::vector<int> position;
  std::vector<int> chainAt;
};

// The work arrays of one clipper: chains and points of the current and the
// next pass, the rings, the edges. Capacity is counted in chains (twice the
// points of the largest polygon seen); the arrays grow with it and are kept.
template <class Point>
struct tClipWork {
  int capacity = 0;
  std::vector<tChain> chains[2];
  std::vector<Point> points[2];
  std::vector<int> codes[2];
  std::vector<Point> ringPoints;
  std::vector<int> ringCodes;
  std::vector<int> ringCounts;  // first point, count, untouched flag per ring
  std::vector<int> ringSizes;   // the points each ring's piece gets
  std::vector<unsigned char> ringKeep;  // per ring point: 1 when it goes into the piece
  tInterEdgeT<Point> edges[4];
  // Output pieces' arrays between their allocation and the piece array.
  std::vector<tPieceStorage<Point>> pieceStorage;

  // Room for a polygon of n points: at 2n >= capacity, the capacity becomes
  // the larger of 2n and twice the old one.
  void Reserve(int n);
  // Frees every array (capacity 0).
  void Release();
};

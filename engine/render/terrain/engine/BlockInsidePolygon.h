// BlockInsidePolygon: whether a block of the decoded-block cache touches a
// polygon or polyline given in engine pixels (pixels of cache level 0).
//
// Threads: browser thread only (reads the current cache's level count).
#pragma once

// 1 when block (bx, by) of cache level `level`, widened on every side by
// width / 2 + 2 pixels, touches the `count` (x, y) points whose bounding box
// is bbox (x1, y1, x2, y2): a vertex inside the block, a segment crossing it
// or, when closed is 1, a block corner inside the polygon. 0 otherwise, and 0
// for levels at or beyond `levels`.
int BlockInsidePolygonAt(int levels, unsigned bx, unsigned by, int level, const double* bbox, const double* points, int count,
                         int closed, double width);
// The same with the level count of the engine's current cache (0 without one).
int BlockInsidePolygon(unsigned bx, unsigned by, int level, const double* bbox, const double* points, int count, int closed,
                       double width);

// GlbConnectTheBox: the neighbour search that stitches a drawn terrain box to
// its neighbours. The earth model runs it for every drawn box in three
// passes over the whole tree, flags 2, 4 and 7: first the corners shared
// with left and right neighbours are welded, then those with upper and lower
// neighbours, then every side is snapped (flags & 1).
//
// flags & 2: the right neighbour (column + 1) is connected; when no box of
// the same level is there, the coarser boxes that contain that place are
// tried one level up at a time down to level 0. The left neighbour (column -
// 1) is connected only when no box of the same level is there (a same-level
// left neighbour connects from its own side), through the same coarser
// search. flags & 4: the same for the lower (row + 1) and upper (row - 1)
// neighbours. Neighbours are looked up by full (column, row) in the frame's
// box index.
//
// The snap pass (flags & 1) connects in dependency order rather than tree
// order: a box first has the neighbours it moves onto snapped (recursively),
// so no side vertex is placed on a polyline that moves later in the pass, and
// a coarse box whose side is denser than a finer neighbour's finds that
// neighbour itself and moves onto it. The index marks each box snapped once
// per frame, and keeps the neighbours the welding passes found for the snap
// pass.
//
// Threads: rendering thread only.
#pragma once

struct GlbBox;
class CGlbBoxIndex;

constexpr int kGlbConnectHorizontal = 2;
constexpr int kGlbConnectVertical = 4;
constexpr int kGlbConnectSnap = 1;
constexpr int kGlbConnectPasses[3] = {2, 4, 7};

void GlbConnectTheBox(GlbBox* box, int flags, const CGlbBoxIndex& index);

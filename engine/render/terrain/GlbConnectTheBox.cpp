#include "engine/render/terrain/GlbConnectTheBox.h"

#include "engine/render/terrain/GlbBox.h"
#include "engine/render/terrain/GlbBoxIndex.h"

namespace {

// The box of the given level at (column, row), or else the first coarser box
// that contains that place, climbing to level 0.
GlbBox* FindCovering(const CGlbBoxIndex& index, int level, int column, int row) {
  for (int up = 0; up <= level; ++up) {
    if (GlbBox* found = index.Find(level - up, column >> up, row >> up)) return found;
  }
  return nullptr;
}

// The neighbours box connects to along one axis: the one at +1 always, the
// one at -1 only when no box of the same level is there. Up to two.
int AxisNeighbours(const GlbBox* box, int dx, int dy, const CGlbBoxIndex& index, GlbBox** out) {
  const int level = box->Level(), column = box->Column(), row = box->Row();
  int n = 0;
  if (GlbBox* next = FindCovering(index, level, column + dx, row + dy)) out[n++] = next;
  if (!index.Find(level, column - dx, row - dy)) {
    if (GlbBox* prev = FindCovering(index, level - 1, (column - dx) >> 1, (row - dy) >> 1)) out[n++] = prev;
  }
  return n;
}

// Every neighbour box connects to under flags, in connection order.
int Neighbours(const GlbBox* box, int flags, const CGlbBoxIndex& index, GlbBox** out) {
  int n = 0;
  if (flags & kGlbConnectHorizontal) n += AxisNeighbours(box, 1, 0, index, out + n);
  if (flags & kGlbConnectVertical) n += AxisNeighbours(box, 0, 1, index, out + n);
  return n;
}

constexpr int kMaxOnto = 4 * 32;

// The boxes one snap step of a box connects to: those it moves onto and
// those that move onto it.
struct SnapTargets {
  GlbBox* onto[kMaxOnto];
  GlbBox* following[4];
  int nOnto = 0;
  int nFollowing = 0;
};

// Finer boxes along box's side that Connect would move box onto: a coarse
// side denser than a finer neighbour moves onto it. Only levels where that
// can happen are searched: the neighbour's side has at least one segment,
// so 2^d must stay below the box's side count.
void FinerMovingBox(GlbBox* box, int side, const CGlbBoxIndex& index, SnapTargets& t) {
  const int count = box->mesh.m_SideCount[side];
  const int level = box->Level(), column = box->Column(), row = box->Row();
  if (count <= 2 || level + 1 >= kGlbLevels) return;
  // The cells across the side at level + 1 next to the box.
  static const int kAcross[4][2] = {{0, -1}, {2, 0}, {0, 2}, {-1, 0}};
  struct Cell {
    int level, column, row;
  };
  Cell stack[64];
  int n = 0;
  for (int i = 0; i < 2; ++i) {
    const int cx = (side & 1) ? 2 * column + kAcross[side][0] : 2 * column + i;
    const int cy = (side & 1) ? 2 * row + i : 2 * row + kAcross[side][1];
    stack[n++] = {level + 1, cx, cy};
  }
  // The children of a cell that touch the box's side.
  const int nearX = (side == kRectSideLeft) ? 1 : 0, nearY = (side == kRectSideTop) ? 1 : 0;
  while (n > 0) {
    const Cell c = stack[--n];
    if (GlbBox* found = index.Find(c.level, c.column, c.row)) {
      if (t.nOnto < kMaxOnto && box->mesh.MovesWhenConnected(&found->mesh)) t.onto[t.nOnto++] = found;
      continue;
    }
    if ((2 << (c.level - level)) >= count || c.level + 1 >= kGlbLevels || n + 2 > 64) continue;
    for (int i = 0; i < 2; ++i) {
      const int cx = (side & 1) ? 2 * c.column + nearX : 2 * c.column + i;
      const int cy = (side & 1) ? 2 * c.row + i : 2 * c.row + nearY;
      stack[n++] = {c.level + 1, cx, cy};
    }
  }
}

// Files the box found across one side (same level or coarser), or searches
// the finer boxes along the side when there is none. A coarser box that
// moves onto this one is left out: it connects itself through its own finer
// search.
void AddSide(GlbBox* box, GlbBox* other, int side, const CGlbBoxIndex& index, SnapTargets& t) {
  if (!other) {
    FinerMovingBox(box, side, index, t);
  } else if (other != box && box->mesh.MovesWhenConnected(&other->mesh)) {
    t.onto[t.nOnto++] = other;
  } else if (other != box && other->Level() == box->Level()) {
    t.following[t.nFollowing++] = other;
  }
}

// The snap pass places side vertices on a neighbour's side polyline, whose
// vertices may themselves be placed on a third box's side later in the same
// pass (a corner on a coarser box's side, a coarse side denser than its finer
// neighbour). So that no vertex is placed on a polyline that moves
// afterwards, a box first has every neighbour it moves onto stitched
// (recursively; a box is stitched once a frame), then moves onto them, and
// only then do its same-level neighbours at +1 that move onto it follow.
// Moving sides are always the finer or denser ones, so the recursion climbs
// towards coarser, sparser boxes and ends.
void SnapBox(GlbBox* box, const CGlbBoxIndex& index) {
  if (!index.MarkSnapped(box)) return;
  const int level = box->Level(), column = box->Column(), row = box->Row();
  SnapTargets t;
  static const int kStep[2][3] = {{1, 0, kRectSideRight}, {0, 1, kRectSideBottom}};
  for (const auto& step : kStep) {
    const int dx = step[0], dy = step[1];
    AddSide(box, FindCovering(index, level, column + dx, row + dy), step[2], index, t);
    if (index.Find(level, column - dx, row - dy)) continue;  // it connects from its own side
    AddSide(box, FindCovering(index, level - 1, (column - dx) >> 1, (row - dy) >> 1), (step[2] + 2) % 4, index, t);
  }
  for (int i = 0; i < t.nOnto; ++i) SnapBox(t.onto[i], index);
  for (int i = 0; i < t.nOnto; ++i) box->mesh.Connect(nullptr, &t.onto[i]->mesh, 1);
  for (int i = 0; i < t.nFollowing; ++i) box->mesh.Connect(nullptr, &t.following[i]->mesh, 1);
}

}  // namespace

void GlbConnectTheBox(GlbBox* box, int flags, const CGlbBoxIndex& index) {
  if (!box || box->Level() < 0) return;
  if (flags & kGlbConnectSnap) {
    SnapBox(box, index);
    return;
  }
  GlbBox* next[4];
  const int n = Neighbours(box, flags, index, next);
  for (int i = 0; i < n; ++i) {
    if (next[i] != box) box->mesh.Connect(nullptr, &next[i]->mesh, 0);
  }
}

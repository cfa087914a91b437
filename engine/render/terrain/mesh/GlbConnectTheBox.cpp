#include "engine/render/terrain/mesh/GlbConnectTheBox.h"

#include "engine/render/terrain/mesh/GlbBox.h"
#include "engine/render/terrain/mesh/GlbBoxIndex.h"

namespace {

// The box of the given level at (column, row), or else the first coarser box
// that contains that place, climbing towards level 0. The climb ends where
// the place's cell is also the cell (ownColumn, ownRow) of the searching box
// at that level: such a cell contains the searching box, and drawn boxes do
// not overlap, so no drawn box is there or above.
GlbBox* FindCovering(const CGlbBoxIndex& index, int level, int column, int row, int ownColumn, int ownRow) {
  for (int up = 0; up <= level; ++up) {
    if ((column >> up) == (ownColumn >> up) && (row >> up) == (ownRow >> up)) break;
    if (GlbBox* found = index.Find(level - up, column >> up, row >> up)) return found;
  }
  return nullptr;
}

// The frame's notes on box in the index, or `own` for a box not entered.
CGlbBoxIndex::tBoxNotes* NotesOf(const GlbBox* box, const CGlbBoxIndex& index, CGlbBoxIndex::tBoxNotes& own) {
  CGlbBoxIndex::tBoxNotes* notes = index.Notes(box);
  return notes ? notes : &own;
}

// Notes the neighbours of box along one axis (0 columns, 1 rows) once a
// frame: the box at +1 of the same level or else the first coarser one
// containing that place, and at -1, when no box of the same level is there,
// the first coarser box containing it. The welding pass of each axis finds
// them; the snap pass reuses them.
void NoteAxis(const GlbBox* box, int axis, const CGlbBoxIndex& index, CGlbBoxIndex::tBoxNotes& n) {
  if (n.known[axis]) return;
  const int dx = axis == 0 ? 1 : 0, dy = 1 - dx;
  const int level = box->Level(), column = box->Column(), row = box->Row();
  n.after[axis] = FindCovering(index, level, column + dx, row + dy, column, row);
  n.sameBefore[axis] = index.Find(level, column - dx, row - dy) != nullptr;
  n.before[axis] = n.sameBefore[axis] ? nullptr
                                      : FindCovering(index, level - 1, (column - dx) >> 1, (row - dy) >> 1,
                                                     column >> 1, row >> 1);
  n.known[axis] = true;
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
  CGlbBoxIndex::tBoxNotes unindexed;  // a box not in the index is not remembered
  CGlbBoxIndex::tBoxNotes& n = *NotesOf(box, index, unindexed);
  if (n.snapped) return;
  n.snapped = true;
  SnapTargets t;
  static const int kAfterSide[2] = {kRectSideRight, kRectSideBottom};
  for (int axis = 0; axis < 2; ++axis) {
    NoteAxis(box, axis, index, n);
    AddSide(box, n.after[axis], kAfterSide[axis], index, t);
    if (n.sameBefore[axis]) continue;  // it connects from its own side
    AddSide(box, n.before[axis], (kAfterSide[axis] + 2) % 4, index, t);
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
  CGlbBoxIndex::tBoxNotes unindexed;
  CGlbBoxIndex::tBoxNotes& n = *NotesOf(box, index, unindexed);
  for (int axis = 0; axis < 2; ++axis) {
    if (!(flags & (axis == 0 ? kGlbConnectHorizontal : kGlbConnectVertical))) continue;
    NoteAxis(box, axis, index, n);
    GlbBox* const next[2] = {n.after[axis], n.before[axis]};
    for (GlbBox* other : next) {
      if (other && other != box) box->mesh.Connect(nullptr, &other->mesh, 0);
    }
  }
}

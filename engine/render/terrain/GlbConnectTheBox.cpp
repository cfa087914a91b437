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

void ConnectTo(GlbBox* box, GlbBox* other, int snap) {
  if (other && other != box) box->mesh.Connect(nullptr, &other->mesh, snap);
}

// Connects the neighbour at +1 along one axis always, the one at -1 only
// when no box of the same level is there.
void ConnectAxis(GlbBox* box, int dx, int dy, const CGlbBoxIndex& index, int snap) {
  const int level = box->Level(), column = box->Column(), row = box->Row();
  ConnectTo(box, FindCovering(index, level, column + dx, row + dy), snap);
  if (index.Find(level, column - dx, row - dy)) return;
  ConnectTo(box, FindCovering(index, level - 1, (column - dx) >> 1, (row - dy) >> 1), snap);
}

}  // namespace

void GlbConnectTheBox(GlbBox* box, int flags, const CGlbBoxIndex& index) {
  if (!box || box->Level() < 0) return;
  const int snap = flags & kGlbConnectSnap;
  if (flags & kGlbConnectHorizontal) ConnectAxis(box, 1, 0, index, snap);
  if (flags & kGlbConnectVertical) ConnectAxis(box, 0, 1, index, snap);
}

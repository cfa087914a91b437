/*
 * Does region arithmetic on lists of rectangles that do not overlap. The functions that change a
 * region replace its list and then call SetBounds to derive the rest of the record. DiffRgn cuts
 * the rectangles of one region by those of the other through Subtract, while the point and
 * emptiness tests read the list alone. Left and top edges belong to a rectangle, right and bottom
 * edges do not.
 */
#include "platform/carbon/Regions.h"

#include <algorithm>
#include <vector>

namespace {

bool IsEmpty(const QDRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Must run after every change to rects, because bounds and empty are derived from the list and
// would otherwise go stale.
void SetBounds(QDRegion& region) {
  region.empty = region.rects.empty();
  if (region.empty) {
    region.bounds = QDRect{};
    return;
  }
  QDRect b = region.rects.front();
  for (const QDRect& r : region.rects) {
    b.top = std::min(b.top, r.top);
    b.left = std::min(b.left, r.left);
    b.bottom = std::max(b.bottom, r.bottom);
    b.right = std::max(b.right, r.right);
  }
  region.bounds = b;
}

// The parts of r outside cut: up to four rectangles (above, below, left and
// right of the overlap), appended to out.
void Subtract(const QDRect& r, const QDRect& cut, std::vector<QDRect>& out) {
  const int16_t top = std::max(r.top, cut.top), bottom = std::min(r.bottom, cut.bottom);
  const int16_t left = std::max(r.left, cut.left), right = std::min(r.right, cut.right);
  // Rectangles that merely touch have no overlap, so r is kept whole.
  if (top >= bottom || left >= right) {
    out.push_back(r);
    return;
  }
  auto add = [&out](int16_t t, int16_t l, int16_t b, int16_t rr) {
    QDRect piece;
    piece.top = t;
    piece.left = l;
    piece.bottom = b;
    piece.right = rr;
    if (!IsEmpty(piece)) out.push_back(piece);
  };
  // The pieces above and below take the full width of r and the side pieces just the overlap's
  // height, so none overlap. Cutting 2..4 both ways out of 0..10 gives rows 0..2 and 4..10 at full
  // width, then columns 0..2 and 4..10 in rows 2..4. Pieces without area are dropped by add.
  add(r.top, r.left, top, r.right);
  add(bottom, r.left, r.bottom, r.right);
  add(top, r.left, bottom, left);
  add(top, right, bottom, r.right);
}

}  // namespace

void SetEmptyRgn(RgnHandle region) {
  if (!region) return;
  region->rects.clear();
  SetBounds(*region);
}

void RectRgn(RgnHandle region, const QDRect* rect) {
  if (!region) return;
  region->rects.clear();
  if (rect && !IsEmpty(*rect)) region->rects.push_back(*rect);
  SetBounds(*region);
}

void SetRectRgn(RgnHandle region, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  QDRect rect;
  rect.top = top;
  rect.left = left;
  rect.bottom = bottom;
  rect.right = right;
  RectRgn(region, &rect);
}

void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle out) {
  if (!out) return;
  // Working on a copy and writing out after the loop is what lets out be a or b. A null a counts
  // as empty, and a null b removes nothing.
  std::vector<QDRect> rest = a ? a->rects : std::vector<QDRect>{};
  if (b) {
    for (const QDRect& cut : b->rects) {
      std::vector<QDRect> next;
      // Each cut is applied to what the earlier cuts left, so the final list lies outside all of
      // them.
      for (const QDRect& r : rest) Subtract(r, cut, next);
      rest.swap(next);
    }
  }
  out->rects.swap(rest);
  SetBounds(*out);
}

bool PtInRgn(QDPoint point, RgnHandle region) {
  if (!region) return false;
  for (const QDRect& r : region->rects)
    if (point.h >= r.left && point.h < r.right && point.v >= r.top && point.v < r.bottom) return true;
  return false;
}

bool EmptyRgn(RgnHandle region) { return !region || region->rects.empty(); }

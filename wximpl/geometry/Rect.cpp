/*
 * Measures rectangles by the distance between opposite edges and copies them edge by edge.
 */
#include "wximpl/geometry/Rect.h"

namespace {

int AbsDifference(LONG a, LONG b) {
  // Widened before subtracting, so that edges of opposite sign do not overflow; right 4 and left
  // 10 give -6, returned as 6.
  long long d = static_cast<long long>(a) - b;
  return static_cast<int>(d < 0 ? -d : d);
}

}  // namespace

int CRect::Width() const { return AbsDifference(right, left); }

int CRect::Height() const { return AbsDifference(bottom, top); }

BOOL CRect::SubtractRect(const _RECT*, const _RECT*) { return 0; }

BOOL CopyRect(_RECT* dst, const _RECT* src) {
  if (dst == nullptr || src == nullptr) return 0;
  dst->left = src->left;
  dst->top = src->top;
  dst->right = src->right;
  dst->bottom = src->bottom;
  return 1;
}

BOOL UnionRect(_RECT*, const _RECT*, const _RECT*) { return 0; }

// CRect: a rectangle in window coordinates (left, top, right, bottom), usable
// wherever a plain RECT record is taken; and the functions on plain records.
// A rectangle contains its left and top edges, not its right and bottom ones.
#pragma once

#include "wximpl/base/Win32Types.h"

class CRect : public tagRECT {
 public:
  CRect() : tagRECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : tagRECT{l, t, r, b} {}

  // Absolute sizes: an inverted rectangle has a positive width and height.
  int Width() const;
  int Height() const;
  BOOL PtInRect(tagPOINT point) const {
    return left <= point.x && point.x < right && top <= point.y && point.y < bottom;
  }

  bool operator==(const CRect& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
  }
  bool operator!=(const CRect& other) const { return !(*this == other); }

  operator _RECT*() { return this; }
  operator const _RECT*() const { return this; }

  void SetRect(int l, int t, int r, int b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  // Moves each edge inwards: left and right by dx, top and bottom by dy.
  CRect& DeflateRect(int dx, int dy) {
    left += dx;
    top += dy;
    right -= dx;
    bottom -= dy;
    return *this;
  }
  // Not available on this platform: computes nothing, returns 0 and leaves
  // the rectangle unchanged.
  BOOL SubtractRect(const _RECT* rect1, const _RECT* rect2);
};

// Copies the four edges; 0 (copying nothing) when either pointer is null.
BOOL CopyRect(_RECT* dst, const _RECT* src);
// Not available on this platform: computes nothing and returns 0.
BOOL UnionRect(_RECT* dst, const _RECT* src1, const _RECT* src2);

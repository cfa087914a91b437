// CPrimitive2BoundingBox: a rectangle that shows the bounding box of a
// feature layer. It places itself on the box the layer's description gives
// (its sides the box's width and depth in metres) and, whenever it is drawn
// with its redraw flag on, writes its corners back into the description
// (under "PlugData", not under "UserBoundingBox" where the box is read).
// It lives with the layers because it writes the layer description.
//
// ERect<T>: a rectangle of left (minimum x), top (minimum y), right (maximum
// x) and bottom (maximum y).
// Threads: the browser's thread only.
#pragma once

#include "app/primitives/rect/Rect.h"

class CGroupData;

template <class T>
struct ERect {
  T left{};
  T top{};
  T right{};
  T bottom{};

  struct tPoint {
    T x{};
    T y{};
  };
  // The middle of the rectangle, whichever way its sides are given.
  tPoint GetCenter() const {
    const T x0 = left < right ? left : right;
    const T y0 = top < bottom ? top : bottom;
    const T dx = left < right ? right - left : left - right;
    const T dy = top < bottom ? bottom - top : top - bottom;
    return {x0 + dx / 2, y0 + dy / 2};
  }
};

class CPrimitive2BoundingBox : public CPrimitive2Rect {
 public:
  // The rectangle of group's layer (not owned; it outlives the rectangle).
  explicit CPrimitive2BoundingBox(CGroupData* group, int treeKind = 1);
  ~CPrimitive2BoundingBox() override = default;

  // Places the rectangle on the layer's box and enters it into the object
  // store, then draws it.
  void CreateBoundingBox();
  // Draws as a rectangle; with the redraw flag on, writes the corners into
  // the layer description. 1.
  int Draw() override;
  int FillPropertySheet() { return 1; }
  // The layer's user bounding box (zeros for missing values).
  ERect<double> GetBox() const;

  CGroupData* m_pGroupData;
};

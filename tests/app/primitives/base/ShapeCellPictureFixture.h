// The shape picture fixture over the flat cell database: coloured 64 m
// cells on a ramp rising from west to east, so a shape draped on the
// terrain can be checked cell by cell against the colour each cell has
// without it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "tests/app/primitives/base/ShapePictureFixture.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/lomix/ScreenProjection.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"

namespace orvtest {

// The flat cell map's ground height at database x (its ramp from west to east).
inline double CellRampHeight(double x) {
  return viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * (x - 0.5) / (viewdbs::kFlatSide - 1);
}

// The colour of the cell holding database point (x, y) (y runs negative to the south).
inline Rgba CellRgba(double x, double y) {
  uint8_t cell[3];
  CellColour(int(x), int(-y), viewdbs::kCell, cell);
  return Rgba{cell[0], cell[1], cell[2], 255};
}

class ShapeCellPictureFixture : public ShapePictureFixture {
 protected:
  void OpenSession() override {
    tLomixOptions o;
    o.width = kW;
    o.height = kH;
    session = std::make_unique<LomixSession>(o);
    ASSERT_EQ(session->Start(), 0) << session->Error();
    ASSERT_EQ(session->Load(viewdbs::Folder() + "/" + viewdbs::kFlatName), 0) << session->Error();
  }
  // Straight down over database point (x, y), above the ramp by height.
  static _MPTVIEWPOINT NadirOver(double x, double y, double height) {
    return _MPTVIEWPOINT{x, CellRampHeight(x) + height, y, -90, 0, 0};
  }
  // Checks the pixel at each cell centre in the frame: want(x, y) answers
  // 1 for the shape's colour, 0 for the cell's own colour, -1 to skip it.
  // Answers how many cells were checked either way.
  std::pair<int, int> ExpectCells(const std::function<int(double, double)>& want, Rgba colour) {
    const SwappedFrame f = session->Frame();
    int shape = 0, ground = 0;
    for (int j = 0; j < viewdbs::kFlatSide / viewdbs::kCell; ++j)
      for (int i = 0; i < viewdbs::kFlatSide / viewdbs::kCell; ++i) {
        const double x = (i + 0.5) * viewdbs::kCell, y = -(j + 0.5) * viewdbs::kCell;
        const int w = want(x, y);
        if (w < 0) continue;
        const tScreenPixel p = ProjectToPixel(x, CellRampHeight(x), y);
        if (p.x < 2 || p.y < 2 || p.x >= kW - 2 || p.y >= kH - 2) continue;
        const Rgba expected = w ? colour : CellRgba(x, y);
        const Rgba got = f.At(int(p.x), int(p.y));
        (w ? shape : ground) += 1;
        EXPECT_TRUE(Near(got, expected, 3)) << "cell " << i << "," << j << ": " << int(got.r) << " " << int(got.g)
                                            << " " << int(got.b);
      }
    return {shape, ground};
  }
};

}  // namespace orvtest

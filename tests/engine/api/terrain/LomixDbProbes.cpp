#include "tests/engine/api/terrain/LomixDbProbes.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"

namespace lomixdb {

namespace {
constexpr int kTolerance = 2;
constexpr double kCellDegrees = 360.0 / (viewdbs::kGlobeWidth / viewdbs::kCell);
}  // namespace

std::string Db(const char* name) { return viewdbs::Folder() + "/" + name; }

_MPTVIEWPOINT FlatNadir(tCell c) {
  // The flat map's corners are (0, 0) at the top left and (1024, -1024); its
  // ground rises from west to east. 200 m above the ground a cell is about
  // 100 pixels wide.
  const double u = (c.i + 0.5) * viewdbs::kCell;
  const double ground =
      viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * (u - 0.5) / (viewdbs::kFlatSide - 1);
  return _MPTVIEWPOINT{u, ground + 200, -(c.j + 0.5) * viewdbs::kCell, -90, 0, 0};
}

_MPTVIEWPOINT GlobeNadir(tCell c) {
  return _MPTVIEWPOINT{-180 + (c.i + 0.5) * kCellDegrees, 3e6, 90 - (c.j + 0.5) * kCellDegrees, -90, 0, 0};
}

void ExpectCellAtCentre(orvtest::LomixSession& session, const _MPTVIEWPOINT& camera, tCell cell) {
  SCOPED_TRACE(testing::Message() << "cell " << cell.i << "," << cell.j);
  ASSERT_EQ(session.DrawComplete(camera), 0) << session.Error();
  uint8_t want[3];
  orvtest::CellColour(int((cell.i + 0.5) * viewdbs::kCell), int((cell.j + 0.5) * viewdbs::kCell), viewdbs::kCell,
                      want);
  const SwappedFrame frame = session.Frame();
  ASSERT_EQ(frame.Width(), kWidth);
  for (const auto& d : {std::pair{0, 0}, {-20, 0}, {20, 0}, {0, -20}, {0, 20}}) {
    // The frame's alpha is the surface's own, not the picture's.
    const int x = kWidth / 2 + d.first, y = kHeight / 2 + d.second;
    EXPECT_TRUE(frame.PixelNear(x, y, Rgba{want[0], want[1], want[2], frame.At(x, y).a}, kTolerance));
  }
  frame.SaveIfTestFailed();
}

}  // namespace lomixdb

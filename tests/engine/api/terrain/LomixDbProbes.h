// What the engine interface's database tests share: the cell databases
// (tests/support/mpt/ViewDbs.h), cameras straight down over one cell's
// centre, and the check that the cell's source colour shows around the
// view's centre.
#pragma once

#include <string>

#include "engine/core/lomix/Lomix.h"
#include "tests/support/lomix/LomixSession.h"

namespace lomixdb {

constexpr int kWidth = 320, kHeight = 240;

// The database's path in this process's copy of the cell databases.
std::string Db(const char* name);

// A cell of a database: its column and row of 64-pixel cells.
struct tCell {
  int i, j;
};

// Straight down over the cell's centre: 200 m above the flat map's ground,
// 3000 km above the globe.
_MPTVIEWPOINT FlatNadir(tCell cell);
_MPTVIEWPOINT GlobeNadir(tCell cell);

// The session draws the view from camera until it is complete; then the
// view's centre and four points 20 pixels from it show the cell's colour
// within 2 per channel. Failures are reported (the frame saved beside the
// test's output).
void ExpectCellAtCentre(orvtest::LomixSession& session, const _MPTVIEWPOINT& camera, tCell cell);

}  // namespace lomixdb

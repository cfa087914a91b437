// The databases that the pictures drawn through the engine (mptview and the
// engine interface) are checked against: the cell image (565-exact colour
// cells, tests/support/mpt/TestTerrain.h) on a height ramp, as two flat maps
// and as a globe, built by the database builder once per test run
// (tests/support/BuildOnce.h) and copied into a folder of the test process.
#pragma once

#include <string>

namespace viewdbs {

constexpr int kCell = 64;            // image pixels of a cell side
constexpr int kRampLow = 0;          // metres at the west edge
constexpr int kRampHigh = 400;       // metres at the east edge
constexpr int kQuality = 100;        // colour quality: a cell's colour survives the codec within 2

// Flat: 1024 x 1024 pixels of one metre; the corners are (0, 0) at the top
// left and (1024, -1024) at the bottom right.
constexpr int kFlatSide = 1024;
constexpr int kFlatLevels = 3;
constexpr const char* kFlatName = "cells-flat.mpt";

// Flat and wide, as the demo's flat map: 2048 x 1024 pixels of one metre in
// four levels, so the coarsest level's single block holds data only in its
// upper half and the rest of it is empty.
constexpr int kWideWidth = 2048, kWideHeight = 1024;
constexpr int kWideLevels = 4;
constexpr const char* kWideName = "cells-flat-wide.mpt";

// Globe: the whole world on 2048 x 1024 pixels, 360 / 2048 degrees each.
constexpr int kGlobeWidth = 2048, kGlobeHeight = 1024;
constexpr int kGlobeLevels = 4;
constexpr const char* kGlobeName = "cells-globe.mpt";

// The folder holding this process's copies of the databases, made on the
// first call; a failed build is a test failure.
const std::string& Folder();

}  // namespace viewdbs

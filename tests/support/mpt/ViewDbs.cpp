/*
 * Folder() hands BuildOnce a function that makes three cell-image databases and the places in a
 * temporary directory where they belong. Build pairs each image with a height ramp of the same
 * size and passes both to the database builder. Two function-local statics hold the state, the
 * directory and its path, and initialising the path does the work.
 */
#include "tests/support/mpt/ViewDbs.h"

#include <gtest/gtest.h>

#include "tests/support/BuildOnce.h"
#include "tests/support/TempDir.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

namespace viewdbs {

namespace {

bool Build(int w, int h, const mpt::tPlacement& placement, const std::string& path, std::string* error) {
  const mpt::CRgbImage image = orvtest::MakeCellImage(w, h, kCell);
  const mpt::CHeightGrid heights = orvtest::MakeRampHeights(w, h, kRampLow, kRampHigh);
  mpt::tBuildOptions options;
  options.placement = placement;
  options.quality = kQuality;
  mpt::tBuildReport report;
  return mpt::BuildDatabase(image, &heights, options, path, &report, error) == 0;
}

}  // namespace

// A failed build is reported on the first call only; later calls return the same path without
// trying again.
const std::string& Folder() {
  static const orvtest::TempDir folder;
  static const std::string made = [] {
    const auto make = [](const std::string& dir, std::string* error) {
      mpt::tPlacement flat;
      flat.widthM = flat.heightM = kFlatSide;
      flat.levels = kFlatLevels;
      mpt::tPlacement wide;
      wide.widthM = kWideWidth;
      wide.heightM = kWideHeight;
      wide.levels = kWideLevels;
      mpt::tPlacement globe;
      globe.globe = true;
      globe.levels = kGlobeLevels;
      return Build(kFlatSide, kFlatSide, flat, dir + "/" + kFlatName, error) &&
             Build(kWideWidth, kWideHeight, wide, dir + "/" + kWideName, error) &&
             Build(kGlobeWidth, kGlobeHeight, globe, dir + "/" + kGlobeName, error);
    };
    std::string error;
    // The name in each pair must be the one make writes under dir.
    if (!orvtest::BuildOnce("mptview-cells",
                            {{kFlatName, folder.file(kFlatName)},
                             {kWideName, folder.file(kWideName)},
                             {kGlobeName, folder.file(kGlobeName)}},
                            make, &error))
      ADD_FAILURE() << error;
    return folder.path();
  }();
  return made;
}

}  // namespace viewdbs

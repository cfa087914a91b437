// A flat map of one uniform 565-exact grey at height 0, 512 m (and image
// pixels) a side, world x 0 .. 512 east and y 0 .. -512 south, in three
// levels; made once per test run, for pictures that probe objects over
// plain ground.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/support/BuildOnce.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

namespace orvtest {

inline constexpr int kGreySide = 512;
inline constexpr uint8_t kGrey[3] = {132, 130, 132};

// Copies the grey database to path (building it on first use).
inline bool GreyDatabase(const std::string& path, std::string* error) {
  const auto make = [](const std::string& folder, std::string* e) {
    mpt::CRgbImage image;
    image.width = image.height = kGreySide;
    image.rgb.resize(size_t(kGreySide) * kGreySide * 3);
    for (size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = kGrey[i % 3];
    const mpt::CHeightGrid heights = MakeRampHeights(kGreySide, kGreySide, 0, 0);
    mpt::tBuildOptions options;
    options.placement.widthM = options.placement.heightM = kGreySide;
    options.placement.levels = 3;
    options.quality = 100;
    mpt::tBuildReport report;
    return mpt::BuildDatabase(image, &heights, options, folder + "/grey.mpt", &report, e) == 0;
  };
  return BuildOnce("grey-512", {{"grey.mpt", path}}, make, error);
}

}  // namespace orvtest

// A flat grey map for pages that probe objects over plain ground: 512 x 512
// metres (one image pixel each) at height 0, world x 0 .. 512 east and
// y 0 .. -512 south, in three levels; built once per test run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/support/BuildOnce.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

namespace hosttest {

constexpr int kGreySide = 512;
constexpr uint8_t kGrey[3] = {132, 130, 132};

// Copies the map to path; false with error set when it cannot be built.
inline bool GreyDatabase(const std::string& path, std::string* error) {
  const auto make = [](const std::string& folder, std::string* e) {
    mpt::CRgbImage image;
    image.width = image.height = kGreySide;
    image.rgb.resize(size_t(kGreySide) * kGreySide * 3);
    for (size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = kGrey[i % 3];
    const mpt::CHeightGrid heights = orvtest::MakeRampHeights(kGreySide, kGreySide, 0, 0);
    mpt::tBuildOptions options;
    options.placement.widthM = options.placement.heightM = kGreySide;
    options.placement.levels = 3;
    options.quality = 100;
    return mpt::BuildDatabase(image, &heights, options, folder + "/grey.mpt", nullptr, e) == 0;
  };
  return orvtest::BuildOnce("host-grey-512", {{"grey.mpt", path}}, make, error);
}

}  // namespace hosttest

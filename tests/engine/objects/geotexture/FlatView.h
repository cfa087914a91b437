// The flat view of the geo-texture pictures: a flat grey database of
// 512 x 512 pixels of one metre, made once by mptbuild.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "tests/support/BuildOnce.h"
#include "tests/support/TempDir.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewPicture.h"

namespace geotest {

constexpr int kFlatSide = 512;  // image pixels of one metre

inline const std::string& FlatDb() {
  static const orvtest::TempDir folder;
  static const std::string path = [] {
    const auto make = [](const std::string& dir, std::string* error) {
      mpt::CRgbImage image;
      image.width = image.height = kFlatSide;
      image.rgb.assign(size_t(kFlatSide) * kFlatSide * 3, 128);
      const mpt::CHeightGrid heights = orvtest::MakeRampHeights(kFlatSide, kFlatSide, 0, 0);
      return orvtest::BuildMetreDatabase(image, &heights, dir + "/flat.mpt", error);
    };
    std::string error;
    if (!orvtest::BuildOnce("geotexture-flat", {{"flat.mpt", folder.file("flat.mpt")}}, make, &error))
      ADD_FAILURE() << error;
    return folder.file("flat.mpt");
  }();
  return path;
}

}  // namespace geotest

// The flat view of the geo-texture pictures: a flat grey database of
// 512 x 512 pixels of one metre, made once by mptbuild, and the frame of a
// view written as PNG beside the test's output.
#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/BuildOnce.h"
#include "tests/support/TempDir.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tools/mpt/cli/ImageIO.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"
#include "tools/mpt/mptview/MptView.h"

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
      mpt::tBuildOptions options;
      options.placement.widthM = options.placement.heightM = kFlatSide;
      options.placement.levels = 3;
      options.quality = 100;
      mpt::tBuildReport report;
      return mpt::BuildDatabase(image, &heights, options, dir + "/flat.mpt", &report, error) == 0;
    };
    std::string error;
    if (!orvtest::BuildOnce("geotexture-flat", {{"flat.mpt", folder.file("flat.mpt")}}, make, &error))
      ADD_FAILURE() << error;
    return folder.file("flat.mpt");
  }();
  return path;
}

inline void SavePicture(const mptview::tView& v, const std::string& tag) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string path = std::string(info->test_suite_name()) + "." + info->name() + "." + tag + ".png";
  mpt::CRgbImage image;
  image.width = v.width;
  image.height = v.height;
  image.rgb = v.rgb;
  std::string error;
  if (mpt::SavePngRgb(path, image, &error)) std::printf("picture written to %s\n", path.c_str());
}

}  // namespace geotest

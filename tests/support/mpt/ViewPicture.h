// What the picture tests that draw a database through mptview share: the
// flat database they build (one metre a pixel), the view's options, a pixel
// of the drawn frame, the frame written as PNG beside the test's output, and
// the world position of a database pixel while the database is open.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "engine/api/mpt/MPTEngineApi.h"
#include "tools/mpt/cli/ImageIO.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"
#include "tools/mpt/mptview/MptView.h"

namespace orvtest {

// Builds the database at path from the image, one metre a pixel, in three
// levels at the best colour quality; heights may be null (a flat map at 0 m).
inline bool BuildMetreDatabase(const mpt::CRgbImage& image, const mpt::CHeightGrid* heights,
                               const std::string& path, std::string* error) {
  mpt::tBuildOptions options;
  options.placement.widthM = image.width;
  options.placement.heightM = image.height;
  options.placement.levels = 3;
  options.quality = 100;
  mpt::tBuildReport report;
  return mpt::BuildDatabase(image, heights, options, path, &report, error) == 0;
}

// The options of a view that a test draws and checks in memory: the
// database and the frame's size (drawing writes no PNG; the name is a
// placeholder).
inline mptview::tOptions ViewOptions(const std::string& name, int width, int height) {
  mptview::tOptions o;
  o.name = name;
  o.out = "unused.png";
  o.width = width;
  o.height = height;
  return o;
}

struct tRgb {
  int r = 0, g = 0, b = 0;
};

// The pixel (x, y) of the drawn frame, y from the top.
inline tRgb ViewPixel(const mptview::tView& v, int x, int y) {
  const uint8_t* p = &v.rgb[(size_t(y) * size_t(v.width) + size_t(x)) * 3];
  return tRgb{p[0], p[1], p[2]};
}

// Writes the frame as "<suite>.<test>.<tag>.png" in the working directory
// (a parameterised test's slashes become dots) and prints where it went.
inline void SaveViewPicture(const mptview::tView& v, const std::string& tag) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string path = std::string(info->test_suite_name()) + "." + info->name() + "." + tag + ".png";
  std::replace(path.begin(), path.end(), '/', '.');
  mpt::CRgbImage image;
  image.width = v.width;
  image.height = v.height;
  image.rgb = v.rgb;
  std::string error;
  if (mpt::SavePngRgb(path, image, &error)) std::printf("picture written to %s\n", path.c_str());
}

// The same, only when the running test has failed and a frame was drawn.
inline void SaveViewPictureIfTestFailed(const mptview::tView& v, const std::string& tag) {
  if (!::testing::Test::HasFailure() || v.rgb.empty()) return;
  SaveViewPicture(v, tag);
}

// The world (x, z) of database pixel (px, py), through the open database's
// mapping.
inline void DatabasePixelToWorld(double px, double py, double* x, double* z) {
  double xo = 0, xs = 1, zo = 0, zs = 1, hs = 1, ho = 0;
  int shift = 0;
  MPTGetExtraDataParams(&xo, &xs, &zo, &zs, &hs, &ho, &shift);
  *x = (px - xo) / xs;
  *z = (py - zo) / zs;
}

}  // namespace orvtest

// What the picture tests that draw a database through mptview share: the
// flat database they build (one metre a pixel), the view's options, a pixel
// of the drawn frame, the frame written as PNG beside the test's output, and
// the world position of a database pixel while the database is open.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/core/math/Constants.h"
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

// The view of the database from camera, drawn in memory at width x height;
// a failed run is a test failure (the frame is then empty).
inline mptview::tView DrawFromCamera(const std::string& name, int width, int height, const _MPTVIEWPOINT& camera) {
  mptview::tOptions o = ViewOptions(name, width, height);
  o.hasCamera = true;
  o.camera = camera;
  mptview::tView v;
  std::string error;
  EXPECT_EQ(mptview::DrawView(o, &v, &error), 0) << error;
  return v;
}

// The views of the database from each camera in turn, drawn in memory at
// width x height in one session of the engine (each drawn until complete
// and its camera checked, as a run of its own would) and handed to check
// with the camera's index as each is drawn; a view that fails is a test
// failure and is not handed on.
inline void DrawFromCameras(const std::string& name, int width, int height, const std::vector<_MPTVIEWPOINT>& cameras,
                            const std::function<void(size_t index, const mptview::tView& view)>& check) {
  if (cameras.empty()) return;
  mptview::tOptions o = ViewOptions(name, width, height);
  o.hasCamera = true;
  o.camera = cameras[0];
  mptview::tView first;
  std::string error;
  const int rc = mptview::DrawView(o, &first, &error, [&](CGraphicsManager*, CLomixObjectsManager*, const mptview::tView& v) {
    check(0, v);
    for (size_t i = 1; i < cameras.size(); ++i) {
      std::string problem;
      const int r = v.redrawFrom(cameras[i], &problem);
      EXPECT_EQ(r, 0) << "camera " << i << ": " << problem;
      if (r == 0) check(i, v);
    }
  });
  EXPECT_EQ(rc, 0) << error;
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

// Where the ray of pixel (px, py) of a view of width x height looking
// straight down from camera c (on a globe: longitude x, latitude y, height
// above the sphere of the earth model's radius) meets the sphere of the
// given radius about the globe's centre, in a frame with x towards 0 E 0 N,
// y towards 90 E and z towards the north pole; false when it misses. The
// projection spreads a field of one over the larger side.
inline bool OverheadRayHit(const _MPTVIEWPOINT& c, int width, int height, int px, int py, double radius,
                           double hit[3]) {
  const double focal = std::max(width, height);
  const double lon = c.x * kPi / 180, lat = c.y * kPi / 180;
  const double up[3] = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
  const double east[3] = {-std::sin(lon), std::cos(lon), 0};
  const double north[3] = {-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat)};
  const double dx = px + 0.5 - width / 2.0, dy = height / 2.0 - (py + 0.5);
  double d[3], o[3];
  for (int k = 0; k < 3; ++k) d[k] = dx * east[k] + dy * north[k] - focal * up[k];
  const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int k = 0; k < 3; ++k) d[k] /= n, o[k] = (kEarthRadius + c.height) * up[k];
  const double b = o[0] * d[0] + o[1] * d[1] + o[2] * d[2];
  const double cc = o[0] * o[0] + o[1] * o[1] + o[2] * o[2] - radius * radius;
  if (b * b - cc < 0) return false;
  const double t = -b - std::sqrt(b * b - cc);
  for (int k = 0; k < 3; ++k) hit[k] = o[k] + t * d[k];
  return true;
}

}  // namespace orvtest

// Cracks in the ground: oblique views drawn by mptview over the point where
// four boxes of every level meet (11.25 E 45 N on a globe with hills, as the
// demo builds its own), looking
// along the boxes' joined sides in turn, at 5, 50 and 500 km. Neighbouring
// boxes keep their shared side vertices relative to their own centres and
// are drawn each through its own matrix, so their sides meet only up to
// rounding; where a joined side runs almost through a column of pixel
// centres, single pixels of the clear colour used to show through. No pixel
// of the ground (below the globe's limb) may show the clear colour. The
// views are drawn in one session of the engine, each until complete, as a
// run of its own draws it (MptViewRuns checks that both give one picture).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/math/Constants.h"
#include "tests/support/BuildOnce.h"
#include "tests/support/TempDir.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewPicture.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"
#include "tools/mpt/mptbuild/HeightGen.h"
#include "tools/mpt/mptpicture/PictureChecks.h"
#include "tools/mpt/mptview/MptView.h"

namespace mpt_view_cracks_test {
namespace {

constexpr int kW = 640, kH = 480;
constexpr double kPitch = -30;

// A globe of 2048 x 1024 pixels in soft colour waves (none near the clear
// colour) over the demo's synthetic hills: 1024 x 512 heights up to 6,000 m.
bool MakeGlobe(const orvtest::TempDir& dir, std::string* path, std::string* error) {
  constexpr const char* kName = "cracks-globe.mpt";
  *path = dir.file(kName);
  const auto make = [](const std::string& folder, std::string* e) {
    const mpt::CRgbImage image = orvtest::PaintImage(2048, 1024, [](int x, int y, uint8_t* p) {
      p[0] = uint8_t(150 + 60 * std::sin(2 * kPi * x / 170.0));
      p[1] = uint8_t(160 + 50 * std::sin(2 * kPi * y / 130.0));
      p[2] = uint8_t(120 + 40 * std::cos(2 * kPi * (x + y) / 210.0));
    });
    const mpt::CHeightGrid heights = mpt::MakeSyntheticHeights(1024, 512, 6000, 7);
    mpt::tBuildOptions options;
    options.placement.globe = true;
    mpt::tBuildReport report;
    return mpt::BuildDatabase(image, &heights, options, folder + "/" + kName, &report, e) == 0;
  };
  return orvtest::BuildOnce("mptview-cracks", {{kName, *path}}, make, error);
}

TEST(MptViewCracks, NoClearColourInTheGroundOfObliqueViews) {
  orvtest::TempDir dir;
  std::string db, built;
  ASSERT_TRUE(MakeGlobe(dir, &db, &built)) << built;
  // The clear colour: a view from 500 km looking up into the empty sky,
  // drawn first. Then, in the same session, the views looking along each of
  // the four sides that meet under the camera, and the ways between.
  std::vector<_MPTVIEWPOINT> cameras{_MPTVIEWPOINT{11.25, 5e5, 45, 60, 0, 0}};
  std::vector<std::string> tags{"up"};
  for (const double height : {5e3, 5e4, 5e5})
    for (double yaw = 0; yaw < 360; yaw += 15) {
      cameras.push_back(_MPTVIEWPOINT{11.25, height, 45, kPitch, yaw, 0});
      tags.push_back(std::to_string(int(height / 1000)) + "km-yaw" + std::to_string(int(yaw)));
    }
  int channel[3] = {-1, -1, -1};
  size_t checked = 0;
  orvtest::DrawFromCameras(db, kW, kH, cameras, [&](size_t i, const mptview::tView& v) {
    SCOPED_TRACE(tags[i]);
    ASSERT_EQ(v.rgb.size(), size_t(kW) * kH * 3);
    if (i == 0) {
      const orvtest::tRgb clear = orvtest::ViewPixel(v, kW / 2, kH / 2);
      channel[0] = clear.r, channel[1] = clear.g, channel[2] = clear.b;
      return;
    }
    ASSERT_GE(channel[0], 0) << "no clear colour";
    ++checked;
    const auto isClear = [&](int x, int y) {
      const uint8_t* p = &v.rgb[(size_t(y) * kW + size_t(x)) * 3];
      for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - channel[c]) > 1) return false;
      return true;
    };
    // The ground of a column: every pixel below its first one that is not
    // of the clear colour (the globe's limb curves, so no one row holds).
    int holes = 0, firstX = -1, firstY = -1;
    for (int x = 0; x < kW; ++x) {
      int y = 0;
      while (y < kH && isClear(x, y)) ++y;
      for (; y < kH; ++y)
        if (isClear(x, y) && holes++ == 0) firstX = x, firstY = y;
    }
    EXPECT_EQ(holes, 0) << "pixels of the clear colour in the ground, the first at (" << firstX << ", " << firstY
                        << ")";
    if (holes != 0) orvtest::SaveViewPicture(v, tags[i]);
  });
  EXPECT_EQ(checked, cameras.size() - 1);
}

// The boxes either side of the date line are neighbours like any others:
// boxes that were not stitched across it left a dotted crack along 180 E,
// through which the clear colour showed, in views straight down from
// 1,500 km over the Pacific and from 20,000 km over the date line.
TEST(MptViewCracks, NoCrackAlongTheDateLine) {
  orvtest::TempDir dir;
  std::string db, built;
  ASSERT_TRUE(MakeGlobe(dir, &db, &built)) << built;
  // From 20,000 km the globe is a disc some 320 pixels wide: its limb
  // against the clear colour is no crack, so the box stays inside it.
  const std::vector<_MPTVIEWPOINT> cameras{_MPTVIEWPOINT{-175, 1.5e6, 20, -90, 0, 0},
                                           _MPTVIEWPOINT{180, 2e7, 0, -90, 0, 0}};
  const char* const tags[] = {"dateline-1500km", "dateline-20000km"};
  const int boxes[][4] = {{0, 0, kW, kH}, {220, 140, 420, 340}};
  orvtest::DrawFromCameras(db, kW, kH, cameras, [&](size_t i, const mptview::tView& v) {
    SCOPED_TRACE(tags[i]);
    ASSERT_EQ(v.rgb.size(), size_t(kW) * kH * 3);
    const int* b = boxes[i];
    const mptpicture::tCrack crack = mptpicture::FindCrack(v.rgb, kW, kH, b[0], b[1], b[2], b[3]);
    EXPECT_TRUE(crack.Holds()) << "a crack of " << crack.length << " pixels from (" << crack.x << ", " << crack.y
                               << ")";
    if (!crack.Holds()) orvtest::SaveViewPicture(v, tags[i]);
  });
}

}  // namespace
}  // namespace mpt_view_cracks_test

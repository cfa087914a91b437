// The view's quality while nothing moves, through the host program: a
// project over the globe cell database with a thousand objects over Europe
// (250 polygons of 8 to 12 corners, half a degree wide, painted on the
// ground; 250 lines of 20 points 5,000 m above it; 250 text labels in a
// frame picture; 250 buildings 15 km high). The page opens it, waits for a
// complete view and idles 300 frames counted on its own frame clock: it
// hears quality 100 and no change after it. Two cameras: 300 km up looking
// 30 degrees down over 10 E 45 N, and straight down from 3,000 km over
// 10 E 50 N.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/host/program/HostFixture.h"
#include "tests/host/program/PageLog.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tests/support/scenes/EuropeProject.h"
#include "tools/models/framewrite/FrameWriter.h"
#include "tools/mpt/cli/ImageIO.h"

namespace still_quality_test {
namespace {

constexpr int kW = 320, kH = 240;
constexpr int kStillFrames = 300;   // frames the page idles after the view is complete

struct tCamera {
  const char* name;
  double lon, lat, height, deltaPitch;
};
void PrintTo(const tCamera& camera, std::ostream* out) { *out << camera.name; }

std::string ProjectText(const tCamera& camera) {
  return europeproject::ProjectText(viewdbs::Folder() + "/" + viewdbs::kGlobeName,
                                    {camera.lon, camera.lat, camera.height, camera.deltaPitch},
                                    europeproject::kAllFamilies);
}

// The page: open the project, wait for the first quality of 100, then idle
// the still frames; log every quality heard after the first 100 with the
// frame it came in, and save the view.
std::string PageText(const std::string& project, const std::string& out) {
  return "var frames = 0, complete = -1, last = -1, after = [];\n"
         "plugin.setEventSite({\n"
         "  OnFrame: function () { ++frames; },\n"
         "  OnRenderQualityChanged: function (q) {\n"
         "    if (complete >= 0 && q != last) after.push(frames, q);\n"
         "    if (complete < 0 && q == 100) complete = frames;\n"
         "    last = q;\n"
         "  }\n"
         "});\n"
         "plugin.LoadEx('" + project + "', '', '', false);\n"
         "host.runUntil(function () { return complete >= 0; });\n"
         "host.runUntil(function () { return frames - complete >= " + std::to_string(kStillFrames) + "; });\n"
         "host.log('still ' + (frames - complete));\n"
         "host.log('changes ' + after.join(' '));\n"
         "host.save('" + out + "');\n";
}

class StillQuality : public hosttest::Host, public ::testing::WithParamInterface<tCamera> {};

TEST_P(StillQuality, StaysCompleteWhileNothingMoves) {
  const tCamera& camera = GetParam();
  std::string error;
  ASSERT_TRUE(mpt::SavePngRgb(dir.file("frame.png"), framewrite::FrameImage(3, 0x203040), &error)) << error;
  std::ofstream(dir.file("objects.ovh"), std::ios::binary) << ProjectText(camera);
  const std::string out = dir.file(std::string(camera.name) + ".png");
  const std::string page = Page("still.js", PageText(dir.file("objects.ovh"), out));
  const orvtest::tToolRun run =
      Run("--page " + page + " --size " + std::to_string(kW) + "x" + std::to_string(kH) + " --timeout 500");
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  auto logged = hosttest::Logged(run.out);
  ASSERT_EQ(logged["still"].size(), 1u) << run.out;
  EXPECT_GE(logged["still"][0], kStillFrames);
  // Pairs of (frame, quality) heard after the view first became complete.
  const std::vector<double>& changes = logged["changes"];
  std::string heard;
  for (size_t k = 0; k + 1 < changes.size(); k += 2)
    heard += " " + std::to_string(static_cast<int>(changes[k + 1])) + " at frame " +
             std::to_string(static_cast<int>(changes[k]));
  EXPECT_TRUE(changes.empty()) << "the still view's quality changed:" << heard;

  const hosttest::tPicture picture = hosttest::LoadPicture(out);
  ASSERT_EQ(picture.width, kW);
  // ORV_SAVE_PICTURES keeps the picture in the working folder, to be looked at.
  if (std::getenv("ORV_SAVE_PICTURES")) {
    EXPECT_EQ(std::system(("cp " + out + " .").c_str()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cameras, StillQuality,
                         ::testing::Values(tCamera{"low-oblique", 10, 45, 300000, -30},
                                           tCamera{"high-overhead", 10, 50, 3000000, -90}),
                         [](const ::testing::TestParamInfo<tCamera>& info) {
                           return std::string(info.param.name == std::string("low-oblique") ? "LowOblique"
                                                                                            : "HighOverhead");
                         });

}  // namespace
}  // namespace still_quality_test

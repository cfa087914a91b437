// The near plane with an object close to a low camera, through the host
// program and the real engine. A flat green map 200 km a side; the camera
// stands 3,000 m above its south edge and looks north, level, so the ground
// from 10 km to the map's far edge (195 km) fills the picture below the
// horizon and the sky above it is the clear white. A label one metre in
// front of the camera must not take the far ground away: the near plane
// stays at the floor the application hands in with each frame (2 m), and
// the far plane with it. Held at half the label's distance, the near plane
// dragged the far plane down to about 30 km and the ground beyond it
// vanished into the sky's white. The same project without the label is the
// control.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/host/program/HostFixture.h"
#include "tests/support/BuildOnce.h"
#include "tools/mpt/cli/ImageIO.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

namespace near_plane_test {
namespace {

constexpr int kW = 320, kH = 240;
constexpr double kZ = kW;  // the field of one spreads over the larger side
constexpr double kSide = 200000;  // metres of the map's side
constexpr double kCameraX = kSide / 2, kCameraY = -kSide + 5000, kCameraHeight = 3000;
constexpr uint8_t kGreen[3] = {60, 150, 60};

// The map: 256 pixels of one green stretched over 200 km, flat at 0 m.
std::string Database(const std::string& folder) {
  const std::string path = folder + "/green.mpt";
  std::string error;
  const bool made = orvtest::BuildOnce(
      "green-200km", {{"green.mpt", path}},
      [](const std::string& dir, std::string* e) {
        mpt::CRgbImage image;
        image.width = image.height = 256;
        image.rgb.resize(size_t(image.width) * image.height * 3);
        for (size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = kGreen[i % 3];
        mpt::tBuildOptions options;
        options.placement.widthM = options.placement.heightM = kSide;
        options.quality = 100;
        return mpt::BuildDatabase(image, nullptr, options, dir + "/green.mpt", nullptr, e) == 0;
      },
      &error);
  EXPECT_TRUE(made) << error;
  return path;
}

// The project: the camera level, looking north; with a label, a text label
// (a magenta box) one metre north of the camera at its own height (height
// type 3, absolute).
std::string ProjectText(const std::string& database, bool label) {
  std::string text = "[MPT]\nFileName=" + database + "\n[START_POSITION]\nX=" + std::to_string(kCameraX) +
                     "\nY=" + std::to_string(kCameraY) + "\nHeight=" + std::to_string(kCameraHeight) +
                     "\nYaw=0\nPitch=0\nCameraDeltaPitch=0\n[FLIGHT_MODEL]\nMax Altitude=100000000\n";
  if (label)
    text += "[TEXT]\n0 = 1 0 1 1 0 1 <{>Arial<}> -16 0 0 0 <{>NEAR<}> (BA) 1\n[LABELS]\n0 = 0 0 1 " +
            std::to_string(kCameraX) + " " + std::to_string(kCameraY + 1) + " " + std::to_string(kCameraHeight) +
            " 3\n";
  return text;
}

// The window row where the flat ground lies at that distance north of the
// camera (the horizon is the middle row).
int RowAt(double distance) { return static_cast<int>(kH / 2.0 + kZ * kCameraHeight / distance); }

bool Green(const uint8_t* c) { return c[1] > c[0] + 60 && c[1] > c[2] + 60; }

// The columns looked at: left of the middle, clear of the label's box (at
// the middle, on the horizon, when the toolkit draws its text) and of the
// navigation controls (on the right).
constexpr int kFirstColumn = 8, kEndColumn = 120;

// The green pixels of row y among the columns looked at.
int GreenInRow(const hosttest::tPicture& picture, int y) {
  int green = 0;
  for (int x = kFirstColumn; x < kEndColumn; ++x) green += Green(picture.At(x, y));
  return green;
}

class NearPlane : public hosttest::Host {};

TEST_F(NearPlane, TheFarGroundShowsWithAnObjectAMetreFromTheCamera) {
  const std::string database = Database(dir.path());
  struct tCase {
    const char* name;
    bool label;
  };
  for (const tCase& c : {tCase{"label", true}, tCase{"none", false}}) {
    SCOPED_TRACE(c.name);
    const std::string project = dir.file(std::string(c.name) + ".ovh");
    const std::string view = dir.file(std::string(c.name) + ".png");
    std::ofstream(project, std::ios::binary) << ProjectText(database, c.label);
    const orvtest::tToolRun run = Run("--project " + project + " --out " + view + " --size " +
                                      std::to_string(kW) + "x" + std::to_string(kH) + " --timeout 120");
    ASSERT_EQ(run.code, 0) << run.err << run.out;
    const hosttest::tPicture picture = hosttest::LoadPicture(view);
    ASSERT_EQ(picture.width, kW);
    ASSERT_EQ(picture.height, kH);
    const int columns = kEndColumn - kFirstColumn;
    // The sky above the horizon, and the near ground.
    EXPECT_EQ(GreenInRow(picture, kH / 2 - 20), 0) << "the sky";
    EXPECT_EQ(GreenInRow(picture, RowAt(10000)), columns) << "the ground 10 km away";
    // The far ground, each row whole.
    for (const double km : {40, 60, 90, 150}) {
      const int y = RowAt(km * 1000);
      EXPECT_EQ(GreenInRow(picture, y), columns) << "the ground " << km << " km away (row " << y << ")";
    }
    // Once the test has failed, each view is kept in the working folder as
    // "<suite>.<test>.<case>.png", to be looked at beside the other.
    if (HasFailure()) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      const std::string kept = std::string(info->test_suite_name()) + "." + info->name() + "." + c.name + ".png";
      std::error_code error;
      std::filesystem::copy_file(view, kept, std::filesystem::copy_options::overwrite_existing, error);
      if (!error) std::printf("picture written to %s\n", kept.c_str());
    }
  }
}

}  // namespace
}  // namespace near_plane_test

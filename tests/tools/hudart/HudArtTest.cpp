// The navigation control's artwork: the files kept in resources/res are
// byte for byte what the generator writes, and the masks hold the values
// the control looks for where its geometry puts them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/view/hud/HudElevation.h"
#include "app/view/hud/HudMask.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"
#include "tools/hudart/HudArt.h"

namespace {

std::vector<char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HudArt, TheKeptArtworkIsTheGeneratorsOutput) {
  orvtest::TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteHudArt(dir.path(), &error)) << error;
  std::vector<std::string> names;
  for (const CHudArtPicture& p : MakeHudPictures()) names.push_back(HudPictureFile(p.id));
  for (unsigned id : {7139u, 7167u, 7170u, 7171u, 7176u}) names.push_back(HudMaskFile(id));
  ASSERT_EQ(names.size(), 21u);
  for (const std::string& name : names) {
    const std::vector<char> kept = Bytes(std::string(ORV_RESOURCES_DIR) + "/res/" + name);
    EXPECT_FALSE(kept.empty()) << name;
    EXPECT_TRUE(kept == Bytes(dir.file(name))) << name << " differs from the generator's: run hudart resources/res";
  }
}

TEST(HudArt, MasksCarryTheirValuesWhereTheControlLooks) {
  const struct {
    unsigned id;
    int offsetX, offsetY;
    int x, y;  // a control point
    unsigned char value;
  } rows[] = {
      {7167, 0, 0, 52, 51, 255},   // the outline at the joystick's centre
      {7167, 0, 0, 2, 199, 0},     // outside it at the bottom-left
      {7170, 11, 10, 52, 14, 255}, // the ring's band above its centre
      {7170, 11, 10, 52, 51, 0},   // not inside the band
      {7171, 27, 26, 52, 32, 64},  // up arrow
      {7171, 27, 26, 33, 51, 128}, // left arrow
      {7171, 27, 26, 52, 70, 192}, // down arrow
      {7171, 27, 26, 71, 51, 255}, // right arrow
  };
  for (const auto& row : rows) {
    const std::vector<std::uint8_t> bytes = MakeHudMask(row.id);
    CMask mask;
    ASSERT_TRUE(mask.LoadMaskBytes(bytes.data(), bytes.size(), row.offsetX, row.offsetY)) << row.id;
    EXPECT_TRUE(mask.CheckMask(row.x, row.y, row.value)) << row.id << " at " << row.x << "," << row.y;
  }
  // The zoom stops: six markers, stop 0 lowest, all left of the bar.
  const std::vector<std::uint8_t> stops = MakeHudMask(7176);
  CMask mask;
  ASSERT_TRUE(mask.LoadMaskBytes(stops.data(), stops.size(), 0, 0));
  CHudElevationBar bar;
  ASSERT_TRUE(bar.FindMarkers(mask));
  for (int i = 0; i < CHudElevationBar::kStops; ++i) {
    EXPECT_EQ(bar.m_MarkerY[i], HudArtGeometry::kStopTop[i]);
    EXPECT_LT(bar.m_MarkerX[i] + HudArtGeometry::kStopWidth, 80);  // the bar's left edge
  }
}

}  // namespace

namespace hudart_command_line {

// The command line: --help prints the usage and writes nothing; an option it
// does not know, or a folder missing or doubled, is refused with exit 2.
TEST(HudArtTool, AnswersHelpAndRefusesWhatItDoesNotTake) {
  orvtest::TempDir dir;
  const std::string tool = "cd " + dir.path() + " && " HUDART;
  orvtest::ExpectToolCases(tool, {
                                     {"--help", 0, "usage: hudart FOLDER"},
                                     {"-h", 0, "exit codes:"},
                                     {"", 2, "give one folder"},
                                     {"a b", 2, "give one folder"},
                                     {"--frobnicate", 2, "unknown option --frobnicate"},
                                 });
  EXPECT_FALSE(std::filesystem::exists(dir.file("--help")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("-h")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("--frobnicate")));
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("art")));
  const orvtest::tToolRun run = orvtest::RunTool(tool + " art");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(dir.file("art/" + HudMaskFile(7139u))));
}

}  // namespace hudart_command_line

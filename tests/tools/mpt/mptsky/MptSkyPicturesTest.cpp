// mptskypictures run as the demo runs it: the three pictures it writes read
// back as discs of their colours on transparent squares, in a folder it
// makes; bad arguments and a place that cannot be a folder are refused with
// the reason.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"
#include "tests/support/sky/SkyPictures.h"

namespace {

struct tRead {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

bool ReadPng(const std::string& path, tRead* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->rgba.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr) != 0;
}

TEST(MptSkyPictures, WritesDiscsOfTheirColours) {
  const orvtest::TempDir dir;
  const std::string folder = dir.file("sky/pictures");  // made by the tool
  const orvtest::tToolRun run = orvtest::RunTool(std::string(MPTSKYPICTURES) + " " + folder);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, folder + "/sun.png\n" + folder + "/moon.png\n" + folder + "/flare.png\n");
  const struct {
    const char* name;
    uint32_t rgb;
  } cases[] = {{"sun.png", orvtest::kSunRgb}, {"moon.png", orvtest::kMoonRgb}, {"flare.png", orvtest::kFlareRgb}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tRead png;
    ASSERT_TRUE(ReadPng(folder + "/" + c.name, &png));
    ASSERT_EQ(png.width, 64);
    ASSERT_EQ(png.height, 64);
    const uint8_t* centre = &png.rgba[(32 * 64 + 32) * 4];
    EXPECT_EQ(centre[0], c.rgb >> 16 & 0xFF);
    EXPECT_EQ(centre[1], c.rgb >> 8 & 0xFF);
    EXPECT_EQ(centre[2], c.rgb & 0xFF);
    EXPECT_EQ(centre[3], 0xFF);
    EXPECT_EQ(png.rgba[3], 0);  // the corner is transparent
  }
}

TEST(MptSkyPictures, BadArgumentsAndPlacesThatCannotBeAFolderAreRefused) {
  const orvtest::TempDir dir;
  const std::string file = dir.file("file");
  ASSERT_TRUE(orvtest::WriteFile(file, "not a folder"));
  orvtest::ExpectToolCases(MPTSKYPICTURES, {
      {"--help", 0, "usage: mptskypictures OUTDIR"},
      {"-h", 0, "usage: mptskypictures OUTDIR"},
      {"", 2, "mptskypictures: a folder OUTDIR is needed"},
      {"--bogus", 2, "mptskypictures: unknown option --bogus"},
      {"-x " + dir.path(), 2, "mptskypictures: unknown option -x"},
      {dir.file("a") + " " + dir.file("b"), 2, "mptskypictures: more than one folder given"},
      {file, 1, "mptskypictures: cannot write into " + file + ": not a folder"},
      {file + "/sky", 1, "mptskypictures: cannot write into " + file + "/sky: a part of the path is not a folder"},
  });
  // Nothing was written for the refused runs.
  EXPECT_FALSE(std::filesystem::exists(dir.file("a")));
  EXPECT_FALSE(std::filesystem::exists("--help"));
}

}  // namespace

// mptskypictures run as the demo runs it: the three pictures it writes read
// back as discs of their colours on transparent squares; a missing folder is
// refused.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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
  const std::string folder = "mptskypictures-out";
  std::filesystem::create_directories(folder);
  ASSERT_EQ(std::system((std::string(MPTSKYPICTURES) + " " + folder + " > /dev/null").c_str()), 0);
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

TEST(MptSkyPictures, RefusesAMissingFolder) {
  const int status = std::system((std::string(MPTSKYPICTURES) + " no-such-folder 2> /dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace

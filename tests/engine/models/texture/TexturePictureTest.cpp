// Textures over bitmaps drawn through the OpenGL world offscreen: pictures
// read from BMP, SGI and PNG files show each colour where the file has it,
// and a picture cut into two surfaces shows no seam where they meet.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/image/ImageLoader.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/render/world/OpenGLWorld.h"
#include "tests/engine/models/texture/TextureDrawing.h"
#include "tests/support/TempDir.h"
#include "tests/support/image/PngImage.h"

namespace {

using orvtest::DrawTexture;
using orvtest::PublishedWorld;

// Four quadrants of colours that 5-6-5 keeps exactly, red first.
constexpr int kWidth = 64, kHeight = 48;
// Indexed as row * 2 + column. The last colour differs in all three channels, so swapped red and
// blue would show. It survives 5-6-5: green 130 is stored as 32 and expands to 130 again, blue 8
// is stored as 1 and expands to 8.
const uint8_t kQuadrants[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 130, 8}};

// Rows run from the top with three bytes a pixel and no padding, the layout that both the PNG
// encoder's input and the PPM body use here.
std::vector<uint8_t> QuadrantRgb() {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Each comparison counts as 0 or 1: pixel (40, 30) gives 1 * 2 + 1 = 3, the bottom right
      // colour.
      const uint8_t* c = kQuadrants[(y >= kHeight / 2) * 2 + (x >= kWidth / 2)];
      rgb.insert(rgb.end(), c, c + 3);
    }
  }
  return rgb;
}

// True only when the command ran and exited with 0. The redirection is appended to the text, so in
// a list of commands it covers the last one.
bool Shell(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

// The parameter serves as file extension, as choice of writer and as test name.
class TexturePictures : public ::testing::TestWithParam<const char*> {};

TEST_P(TexturePictures, EachQuadrantShowsItsColour) {
  const std::string kind = GetParam();
  orvtest::TempDir dir;
  const std::vector<uint8_t> rgb = QuadrantRgb();
  const std::string file = dir.file("quadrants." + kind);
  if (kind == "png") {
    orvtest::PngSpec spec;
    spec.width = kWidth, spec.height = kHeight, spec.colourType = PNG_COLOR_TYPE_RGB, spec.rows = rgb;
    const std::vector<uint8_t> png = orvtest::EncodePng(spec);
    ASSERT_TRUE(orvtest::WriteFile(file, std::string(png.begin(), png.end())));
  } else {
    // Both tools are looked for whichever kind is tested, so either one missing skips the BMP and
    // the SGI case alike. PNG needs neither.
    if (!Shell("command -v pnmtosgi >/dev/null && command -v ppmtobmp >/dev/null")) {
      GTEST_SKIP() << "netpbm is not installed";
    }
    std::string ppm = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    ppm.append(rgb.begin(), rgb.end());
    ASSERT_TRUE(orvtest::WriteFile(dir.file("q.ppm"), ppm));
    const std::string writer = kind == "bmp" ? "ppmtobmp -windows -bpp 24" : "pnmtosgi -rle";
    ASSERT_TRUE(Shell(writer + " " + dir.file("q.ppm") + " > " + file));
  }

  // Twice the picture's size, to match the scale of 2 used for drawing. Publish has to come before
  // the texture, which looks for its manager in the published world.
  PublishedWorld gl(2 * kWidth, 2 * kHeight);
  ASSERT_EQ(gl.Publish(), 0);
  CImageLoader loader(0);
  ASSERT_EQ(loader.Open(file.c_str()), 0);
  CLomixBitmap* bitmap = loader.NextImage();
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(bitmap->m_width, kWidth);
  ASSERT_EQ(bitmap->m_bpp, 24);
  CLomixTexture texture(bitmap);
  ASSERT_EQ(texture.GetSurfacesX() * texture.GetSurfacesY(), 1);
  ASSERT_NE(texture.Surface(0), 0u);
  gl.Begin();
  DrawTexture(gl.world, texture, 2.0);
  const SwappedFrame frame = gl.End();
  for (int q = 0; q < 4; ++q) {
    // At scale 2 a quadrant covers kWidth x kHeight screen pixels. Quadrant 3 is sampled at (64 +
    // 32, 48 + 24) = (96, 72), its middle, well away from the borders where colours could blend.
    const int x = (q % 2) * kWidth + kWidth / 2, y = (q / 2) * kHeight + kHeight / 2;
    const uint8_t* c = kQuadrants[q];
    EXPECT_TRUE(frame.PixelNear(x, y, Rgba{c[0], c[1], c[2], 0xFF}, 2)) << "quadrant " << q;
  }
  frame.SaveIfTestFailed();
}

INSTANTIATE_TEST_SUITE_P(Files, TexturePictures, ::testing::Values("bmp", "sgi", "png"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A picture one pixel wider than the largest texture is cut into a 1,024-
// and a 16-texel surface; drawn 1:1, every column shows its own colour,
// including the shared one and the last.
TEST(TexturePicture, AWidePictureShowsNoSeamWhereItsSurfacesMeet) {
  constexpr int kWide = 1025, kTall = 4;
  // Neighbouring columns differ by at least 53 in red, far beyond the tolerance of 2, so a shift
  // by one column fails. The remainders keep every channel between 40 and 239.
  auto colour = [](int x) {
    return Rgba{uint8_t(40 + (x * 53) % 200), uint8_t(40 + (x * 29) % 200), uint8_t(60 + (x * 7) % 180), 0xFF};
  };
  PublishedWorld gl(kWide, kTall);
  ASSERT_EQ(gl.Publish(), 0);
  // Set after the world has started and before the texture is made, so that the cut falls at 1024
  // whatever limit the world had.
  gl.world.m_MaxTexWidth = gl.world.m_MaxTexHeight = 1024;
  CLomixBitmap bitmap(kWide, kTall, 24);
  bitmap.CreateSurface();
  ASSERT_NE(bitmap.m_data, nullptr);
  for (int y = 0; y < kTall; ++y) {
    for (int x = 0; x < kWide; ++x) {
      const Rgba c = colour(x);
      uint8_t* p = bitmap.m_data + y * bitmap.m_pitch + 3 * x;
      // The bitmap stores blue first, and rows are reached by pitch because 3075 bytes of pixels
      // are padded.
      p[0] = c.b, p[1] = c.g, p[2] = c.r;
    }
  }
  CLomixTexture texture(&bitmap);
  ASSERT_EQ(texture.GetSurfacesX(), 2);
  ASSERT_NE(texture.Surface(1), 0u);
  gl.Begin();
  DrawTexture(gl.world, texture, 1.0);
  const SwappedFrame frame = gl.End();
  // Columns 1000 to 1024 take in the end of the first surface, the shared column 1023 and the last
  // one.
  for (int x = 1000; x < kWide; ++x) EXPECT_TRUE(frame.PixelNear(x, kTall / 2, colour(x), 2)) << "column " << x;
  EXPECT_TRUE(frame.PixelNear(3, kTall / 2, colour(3), 2));
  frame.SaveIfTestFailed();
}

}  // namespace

// Textures over bitmaps with a recording texture manager: the surface grid
// and the rectangles handed to the manager, the texture coordinates of each
// surface, square textures, the key colour and the release of every surface.
#include "engine/models/texture/LomixTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/media/bitmap/LomixBitmap.h"
#include "tests/support/render/MemoryTextureManager.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tests/support/render/RecordingRenderDevice.h"

namespace {

// One request to the texture manager without its image pointer. The members are filled by
// position, both in the recording manager and in the expected lists, so their order is part of the
// contract: size, pitch, bytes per pixel, start pixel, flag.
struct tRect {
  int width, height, pitch, pixelBytes, x, y, flag;
  // Comparing every member lets one EXPECT_EQ on the vectors check the whole sequence of requests.
  bool operator==(const tRect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const tRect& r) {
  return out << r.width << "x" << r.height << " at (" << r.x << ", " << r.y << ") pitch " << r.pitch << " bytes "
             << r.pixelBytes << " flag " << r.flag;
}

// Records every rectangle it is asked to make a texture of, the pixel the
// rectangle starts on, and every texture released.
class CRecordingTextureManager : public orvtest::CMemoryTextureManager {
 public:
  // The request is recorded first and then passed to the memory manager, whose CreateTexture
  // supplies the name that the texture keeps for the surface.
  TextureName CreateTextureFromImage(int width, int height, const uint8_t* image, int pitch, int pixelBytes, int x,
                                     int y, int flag) override {
    made.push_back({width, height, pitch, pixelBytes, x, y, flag});
    // The start pixel lies y rows of pitch bytes and x pixels into the image. For x = y = 1023, a
    // pitch of 3076 and 3 bytes a pixel that is 3146748 + 3069 = 3149817 bytes. The pointer refers
    // to the bitmap's own memory, so it means something only while the bitmap lives.
    firstPixels.push_back(image + size_t(y) * size_t(pitch) + size_t(x) * size_t(pixelBytes));
    return CreateTexture(width, height, image, pitch, x, y, flag);
  }
  // Only the name is noted and the base class is not called, so the list keeps the order of the
  // releases and would show a name released twice.
  int ReleaseTexture(TextureName name) override {
    released.push_back(name);
    return 0;
  }

  std::vector<tRect> made;
  std::vector<const uint8_t*> firstPixels;
  std::vector<TextureName> released;
};

class Textures : public ::testing::Test {
 protected:
  // Textures reach their manager through the global graphics manager, so this has to be published
  // before a test builds one. The limit of 1024 and the square setting are fixed here because the
  // expected grids are worked out from them.
  void SetUp() override {
    auto* device = new orvtest::CRecordingRenderDevice;
    device->textureManager = &m_textures;
    m_manager.m_pRenderDevice = device;
    m_manager.m_MaxTexWidth = m_manager.m_MaxTexHeight = 1024;
    m_manager.m_SquareTextures = 0;
    g_pGraphicsManager = &m_manager;
  }
  // The global points at a member of this fixture, so it is reset before the fixture is destroyed.
  void TearDown() override { ResetGraphicsManagerGlobals(); }

  // A bitmap with its pixels, every byte its offset's low bits.
  static std::unique_ptr<CLomixBitmap> Bitmap(int width, int height, int bpp) {
    auto bitmap = std::make_unique<CLomixBitmap>(width, height, bpp);
    bitmap->CreateSurface();
    for (int i = 0; i < bitmap->m_dataSize; ++i) bitmap->m_data[i] = uint8_t(i);
    return bitmap;
  }

  struct tUV {
    double u0, u1, v0, v1, w, h;
  };
  // Reads one surface's coordinates by column and row. Surface() and SetTexture() take a single
  // index instead, counted row by row.
  static tUV UV(const CLomixTexture& t, int column, int row) {
    tUV uv{};
    t.GetUV(column, row, &uv.u0, &uv.u1, &uv.v0, &uv.v1, &uv.w, &uv.h);
    return uv;
  }

  // Declared before m_manager and therefore destroyed after it, since the render device holds a
  // pointer to this object.
  CRecordingTextureManager m_textures;
  orvtest::CNullGraphicsManager m_manager;
};

// Neighbouring surfaces share one pixel and their coordinates meet at its
// centre; the last surface holds what is left in a texture of at least the
// minimum size, and the manager is told the pixel size, not pitch / width.
TEST_F(Textures, AWideBitmapIsCutIntoSurfacesSharingAPixel) {
  // One pixel over the limit of 1024 in both directions gives the smallest picture that needs a 2
  // x 2 grid.
  const auto bitmap = Bitmap(1025, 1025, 24);
  const int pitch = bitmap->m_pitch;
  // A row has 1025 * 3 = 3075 bytes and is padded to a multiple of four.
  ASSERT_EQ(pitch, 3076);
  CLomixTexture texture(bitmap.get());
  ASSERT_EQ(texture.GetSurfacesX(), 2);
  ASSERT_EQ(texture.GetSurfacesY(), 2);
  EXPECT_EQ(texture.m_pColumnSize[0], 1024);
  // The second column holds only pixels 1023 and 1024, yet its texture is 16 texels wide, the
  // minimum size.
  EXPECT_EQ(texture.m_pColumnSize[1], 16);
  EXPECT_FLOAT_EQ(texture.m_pUStart[0], 0.0f);
  EXPECT_FLOAT_EQ(texture.m_pUEnd[0], 1023.5f);
  // Pixel 1023 is the last texel of the first surface and the first of the second. Its centre is
  // 1023.5 in one and 0.5 in the other, so both draw up to the same point of the picture.
  EXPECT_FLOAT_EQ(texture.m_pUStart[1], 0.5f);
  EXPECT_FLOAT_EQ(texture.m_pUEnd[1], 2.0f);
  // Requests come row by row and give the pixels to copy, not the texture size: the narrow
  // surfaces ask for 2 pixels although their textures are 16 wide.
  const std::vector<tRect> want = {
      {1024, 1024, pitch, 3, 0, 0, 0},
      {2, 1024, pitch, 3, 1023, 0, 0},
      {1024, 2, pitch, 3, 0, 1023, 0},
      {2, 2, pitch, 3, 1023, 1023, 0},
  };
  EXPECT_EQ(m_textures.made, want);
  EXPECT_EQ(m_textures.firstPixels[3], bitmap->m_data + 1023 * pitch + 1023 * 3);

  // GetUV divides texel positions by the texture size, here 16, while the drawn size stays in
  // picture pixels. The drawn widths 1023.5 and 1.5 add up to the full 1025.
  const tUV last = UV(texture, 1, 1);
  EXPECT_DOUBLE_EQ(last.u0, 0.5 / 16);
  EXPECT_DOUBLE_EQ(last.u1, 2.0 / 16);
  EXPECT_DOUBLE_EQ(last.w, 1.5);
  const tUV first = UV(texture, 0, 0);
  EXPECT_DOUBLE_EQ(first.u1, 1023.5 / 1024);
  EXPECT_DOUBLE_EQ(first.w, 1023.5);
  for (int i = 0; i < 4; ++i) EXPECT_NE(texture.Surface(i), 0u);
}

// The pitch in firstRect is left at 0 in the table, because the test takes it from the bitmap it
// creates.
struct tLayoutCase {
  const char* name;
  int width, height, bpp, square;
  int surfacesX, surfacesY;
  tRect firstRect;
  double u0, u1, v0, v1, drawnWidth, drawnHeight;  // GetUV of surface (0, 0)
};

// Textures already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class Layouts : public Textures, public ::testing::WithParamInterface<tLayoutCase> {};

TEST_P(Layouts, SurfacesAndCoordinates) {
  const tLayoutCase& c = GetParam();
  // Set before the texture is built, as the setting decides the size of its surfaces.
  m_manager.m_SquareTextures = c.square;
  const auto bitmap = Bitmap(c.width, c.height, c.bpp);
  CLomixTexture texture(bitmap.get());
  EXPECT_EQ(texture.GetSurfacesX(), c.surfacesX);
  EXPECT_EQ(texture.GetSurfacesY(), c.surfacesY);
  ASSERT_FALSE(m_textures.made.empty());
  tRect want = c.firstRect;
  want.pitch = bitmap->m_pitch;
  EXPECT_EQ(m_textures.made[0], want);
  const tUV uv = UV(texture, 0, 0);
  EXPECT_DOUBLE_EQ(uv.u0, c.u0);
  EXPECT_DOUBLE_EQ(uv.u1, c.u1);
  EXPECT_DOUBLE_EQ(uv.v0, c.v0);
  EXPECT_DOUBLE_EQ(uv.v1, c.v1);
  EXPECT_DOUBLE_EQ(uv.w, c.drawnWidth);
  EXPECT_DOUBLE_EQ(uv.h, c.drawnHeight);
}

// The expected coordinates show sizes rounded up to a power of two of at least 16: 20 rows go into
// 32 (20 / 32 = 0.625) and 10 into 16. With square textures the larger side counts for both, so
// 300 x 40 is divided by 512 each way.
INSTANTIATE_TEST_SUITE_P(
    Cases, Layouts,
    ::testing::Values(
        tLayoutCase{"ExactlyTheMaximumIsOneSurface", 1024, 20, 24, 0, 1, 1, {1024, 20, 0, 3, 0, 0, 0},
                    0, 1, 0, 20.0 / 32, 1024, 20},
        tLayoutCase{"NarrowerThanTheMinimumUsesTheMinimum", 10, 10, 16, 0, 1, 1, {10, 10, 0, 2, 0, 0, 0},
                    0, 0.625, 0, 0.625, 10, 10},
        tLayoutCase{"SquareTexturesDivideByTheLargerSide", 300, 40, 24, 1, 1, 1, {300, 40, 0, 3, 0, 0, 0},
                    0, 300.0 / 512, 0, 40.0 / 512, 300, 40},
        tLayoutCase{"OnePixelOf32Bits", 1, 1, 32, 0, 1, 1, {1, 1, 0, 4, 0, 0, 0}, 0, 1.0 / 16, 0, 1.0 / 16, 1, 1}),
    [](const ::testing::TestParamInfo<tLayoutCase>& info) { return info.param.name; });

TEST_F(Textures, TheKeyColourMakesBlackTransparentAndEveryOtherPixelOpaque) {
  // The picture is a single row, so the pixels can be copied in and out without regard to the
  // pitch.
  const auto bitmap = Bitmap(3, 1, 16);
  const uint16_t pixels[3] = {0x0000, 0x0001, 0x7fff};
  std::memcpy(bitmap->m_data, pixels, sizeof pixels);
  // Red 0xF8, green 0x80, blue 0x08: 5-bit 31, 16 and 1.
  CLomixTexture texture(bitmap.get(), 0x000880F8ul);
  uint16_t got[3];
  std::memcpy(got, bitmap->m_data, sizeof got);
  // The bitmap itself is rewritten. Black becomes the key colour in 5-5-5, 0x7E01, with the top
  // bit clear; the other pixels keep their colour and gain the top bit, as 0x0001 becomes 0x8001.
  EXPECT_EQ(got[0], (31 << 10) | (16 << 5) | 1);
  EXPECT_EQ(got[0] & 0x8000, 0);
  EXPECT_EQ(got[1], 0x8001);
  EXPECT_EQ(got[2], 0xffff);
  ASSERT_EQ(m_textures.made.size(), 1u);
  EXPECT_EQ(m_textures.made[0].flag, 1);
}

TEST_F(Textures, KeyColourZeroGivesATransparentBlack) {
  const auto bitmap = Bitmap(2, 1, 16);
  const uint16_t pixels[2] = {0x0000, 0x0001};
  std::memcpy(bitmap->m_data, pixels, sizeof pixels);
  // A key of zero still counts as a key: black stays 0x0000, but the other pixel is marked opaque.
  CLomixTexture texture(bitmap.get(), 0ul);
  uint16_t got[2];
  std::memcpy(got, bitmap->m_data, sizeof got);
  EXPECT_EQ(got[0], 0x0000);
  EXPECT_EQ(got[1], 0x8001);
}

TEST_F(Textures, EverySurfaceIsReleasedOnce) {
  std::vector<TextureName> made;
  {
    // Surfaces start 1023 pixels apart, at 0, 1023 and 2046, so 2100 columns need three and the
    // last one holds 54.
    const auto bitmap = Bitmap(2100, 30, 24);
    CLomixTexture texture(bitmap.get());
    ASSERT_EQ(texture.GetSurfacesX(), 3);
    for (int i = 0; i < 3; ++i) made.push_back(texture.Surface(i));
    EXPECT_TRUE(m_textures.released.empty());
  }
  // The block's end destroys the texture before its bitmap. Equal lists mean each name was
  // released exactly once, in the order of the surfaces.
  EXPECT_EQ(m_textures.released, made);
}

// Without a render device the grid is still laid out; nothing is made and
// every call on a surface is harmless.
TEST_F(Textures, WithoutATextureManagerNothingIsMade) {
  // Undoes what SetUp published, so the texture is built with no manager to ask.
  ResetGraphicsManagerGlobals();
  const auto bitmap = Bitmap(1025, 4, 24);
  CLomixTexture texture(bitmap.get());
  EXPECT_EQ(texture.GetSurfacesX(), 2);
  EXPECT_EQ(texture.Surface(0), 0u);
  EXPECT_EQ(texture.SetTexture(0), 0);
  unsigned char* pixels = nullptr;
  unsigned long pitch = 0;
  EXPECT_EQ(texture.GetBuffer(&pixels, &pitch, 0), -1);
  EXPECT_TRUE(m_textures.made.empty());
}

TEST_F(Textures, AnEmptyBitmapHasNoSurfaces) {
  CLomixBitmap empty;
  CLomixTexture texture(&empty);
  EXPECT_EQ(texture.GetSurfacesX(), 0);
  EXPECT_EQ(texture.GetSurfacesY(), 0);
  // Starting from -1 shows that GetUV really writes the 0. The other outputs are null, which it
  // accepts.
  double u1 = -1;
  texture.GetUV(0, 0, nullptr, &u1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(u1, 0);
  EXPECT_TRUE(m_textures.made.empty());
}

}  // namespace

// Screen pictures and screen polygons drawn over a cleared frame: a PNG at its
// own size, its texture's padding and coordinates, the tint's opacity, which
// corner shows which part, refusals, the registry; polygons in crossing and
// strip order, and counts that make no vertex object.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/render/screen/Lomix2DPolygon.h"
#include "engine/render/screen/LomixExternalTexture.h"
#include "tests/engine/render/gfx/TextureFixture.h"
#include "tests/support/image/PngImage.h"

namespace screen_picture_test {
namespace {

using orvtest::TextureFixture;

// Neither side is a power of two, so the texture needs padding in both directions: 100 goes up to
// 128 and 60 to 64.
constexpr int kPicWidth = 100;
constexpr int kPicHeight = 60;
constexpr int kLeft = 30;
constexpr int kTop = 20;
const Rgba kBackground{0, 0, 200, 255};

// An opaque picture whose every pixel differs, red, green, blue, alpha.
std::vector<uint8_t> Picture() {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < kPicHeight; ++y) {
    for (int x = 0; x < kPicWidth; ++x) {
      // No channel wraps at this size: red ends at 99 * 2 + 20 = 218, green at 59 * 4 = 236 and
      // blue at 158 * 3 / 2 = 237. Red steps by 2 across and green by 4 down, so a picture shifted
      // by one pixel exceeds a tolerance of 1.
      rgba.insert(rgba.end(), {uint8_t(x * 2 + 20), uint8_t(y * 4), uint8_t((x + y) * 3 / 2), 255});
    }
  }
  return rgba;
}

Rgba PictureAt(const std::vector<uint8_t>& rgba, int x, int y) {
  // Rows follow each other without padding, four bytes a pixel: pixel (2, 1) starts at byte (1 *
  // 100 + 2) * 4 = 408.
  const uint8_t* p = &rgba[size_t(y * kPicWidth + x) * 4];
  return Rgba{p[0], p[1], p[2], p[3]};
}

// Corners 0 to 3 at the picture's own size, its top-left at (left, top).
_LomixTextureParams OwnSize(uint32_t colour) {
  _LomixTextureParams params{};
  // The order is bottom-left, top-left, bottom-right, top-right, here (30, 80), (30, 20), (130,
  // 80) and (130, 20). Right and bottom are one past the last pixel, as 30 + 100 = 130 while the
  // last column is 129.
  params.corners[0] = {float(kLeft), float(kTop + kPicHeight)};
  params.corners[1] = {float(kLeft), float(kTop)};
  params.corners[2] = {float(kLeft + kPicWidth), float(kTop + kPicHeight)};
  params.corners[3] = {float(kLeft + kPicWidth), float(kTop)};
  params.colour = colour;
  return params;
}

class ScreenPicture : public TextureFixture {
 protected:
  void SetUp() override {
    TextureFixture::SetUp();
    // Lets width and height be padded separately; it has to be set before a picture is loaded,
    // because the texture size is settled then.
    m_manager.m_SquareTextures = 0;
    m_gl.Clear(kBackground);
  }

  // Loads the PNG of the picture; 0 or the Load's result.
  int LoadPng(CLomixExternalTexture* picture) {
    const auto png = orvtest::EncodeRgbaPng(kPicWidth, kPicHeight, m_rgba);
    int width = 0, height = 0;
    const int result = picture->Load(png.data(), unsigned(png.size()), &width, &height);
    // The size is checked only after a successful load, so tests that expect a refusal can use
    // this helper too and compare the result themselves.
    EXPECT_TRUE(result != 0 || (width == kPicWidth && height == kPicHeight));
    return result;
  }

  // Returns void because the ASSERT macros need it; a failure in one of the three steps skips the
  // steps after it.
  void Draw(CLomixExternalTexture* picture, const _LomixTextureParams& params) {
    ASSERT_EQ(CLomixExternalTexture::PreRender(), 0);
    ASSERT_EQ(picture->Render(&params, 1), 0);
    ASSERT_EQ(CLomixExternalTexture::PostRender(), 0);
  }

  // Each test has its own copy, which it may repaint before LoadPng encodes it.
  std::vector<uint8_t> m_rgba = Picture();
};

TEST_F(ScreenPicture, DrawnAtItsOwnSizeReadsBackAsThePicture) {
  CLomixExternalTexture picture;
  ASSERT_EQ(LoadPng(&picture), 0);
  Draw(&picture, OwnSize(0xffffffffu));
  const SwappedFrame frame = SwapAndRead();
  // The outermost ring of pixels is left out, so 98 by 58 pixels are compared. ASSERT ends the
  // test at the first wrong one instead of reporting thousands.
  for (int y = 1; y < kPicHeight - 1; ++y) {
    for (int x = 1; x < kPicWidth - 1; ++x) {
      ASSERT_TRUE(frame.PixelNear(kLeft + x, kTop + y, PictureAt(m_rgba, x, y), 1)) << x << ", " << y;
    }
  }
  EXPECT_TRUE(frame.PixelNear(kLeft - 3, kTop + 10, kBackground));
}

TEST_F(ScreenPicture, TextureIsPaddedToPowersOfTwo) {
  struct {
    int square;
    int width, height;
    // The bottom edge of the picture within the padded texture: 60 / 64 = 0.9375, or 60 / 128 =
    // 0.46875 when the texture must be square. These and 100 / 128 = 0.78125 are exact in binary,
    // so the checks can use plain equality.
    float v;
  } const cases[] = {{0, 128, 64, 0.9375f}, {1, 128, 128, 0.46875f}};
  for (const auto& c : cases) {
    m_manager.m_SquareTextures = c.square;
    CLomixExternalTexture picture;
    ASSERT_EQ(LoadPng(&picture), 0);
    int width = 0, height = 0;
    TextureSize(picture.Texture(), &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    float u = 0, v = 0;
    // Corner 0 is the bottom-left one, with u at 0 and v at the picture's lower edge; corner 3,
    // the top-right, has the opposite pair. Together they give all four limits of the used part.
    picture.Vertices()->GetUV(0, &u, &v);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, c.v);
    picture.Vertices()->GetUV(3, &u, &v);
    EXPECT_EQ(u, 0.78125f);
    EXPECT_EQ(v, 0.0f);
  }
}

TEST_F(ScreenPicture, TintAlphaIsTheOpacity) {
  CLomixExternalTexture picture;
  ASSERT_EQ(LoadPng(&picture), 0);
  Draw(&picture, OwnSize(0x80ffffffu));
  const SwappedFrame frame = SwapAndRead();
  const double alpha = 128 / 255.0;
  // The 0.5 rounds to nearest, as the cast cuts off the fraction. At pixel (5, 5) blue is 15 over
  // a background of 200: 15 * 0.502 + 200 * 0.498 is about 107.1, which gives 107.
  auto mix = [alpha](int over, int under) { return uint8_t(over * alpha + under * (1 - alpha) + 0.5); };
  for (int y = 5; y < kPicHeight - 5; y += 7) {
    for (int x = 5; x < kPicWidth - 5; x += 9) {
      const Rgba p = PictureAt(m_rgba, x, y);
      // The alpha of 0 is only a filler; red, green and blue are what the checks compare.
      const Rgba want{mix(p.r, kBackground.r), mix(p.g, kBackground.g), mix(p.b, kBackground.b), 0};
      const Rgba got = frame.At(kLeft + x, kTop + y);
      EXPECT_NEAR(got.r, want.r, 2) << x << ", " << y;
      EXPECT_NEAR(got.g, want.g, 2) << x << ", " << y;
      EXPECT_NEAR(got.b, want.b, 2) << x << ", " << y;
    }
  }
}

TEST_F(ScreenPicture, CornersShowBottomLeftTopLeftBottomRightTopRight) {
  // Quadrants: top-left red, top-right green, bottom-left blue, bottom-right white.
  for (int y = 0; y < kPicHeight; ++y) {
    for (int x = 0; x < kPicWidth; ++x) {
      uint8_t* p = &m_rgba[size_t(y * kPicWidth + x) * 4];
      const bool right = x >= kPicWidth / 2, bottom = y >= kPicHeight / 2;
      // Red is set in two opposite quadrants, since white at the bottom right needs all three
      // channels. Alpha keeps the 255 that Picture() gave it.
      p[0] = uint8_t(!bottom && !right ? 255 : (bottom && right ? 255 : 0));
      p[1] = uint8_t(right ? 255 : 0);
      p[2] = uint8_t(bottom ? 255 : 0);
    }
  }
  CLomixExternalTexture picture;
  ASSERT_EQ(LoadPng(&picture), 0);
  const _LomixTextureParams params = OwnSize(0xffffffffu);
  Draw(&picture, params);
  const SwappedFrame frame = SwapAndRead();
  const Rgba want[4] = {{0, 0, 255, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}, {0, 255, 0, 255}};
  for (int i = 0; i < 4; ++i) {
    // Five pixels inside the corner, towards the picture's centre.
    const int x = int(params.corners[i].x) + (i < 2 ? 5 : -6);
    // Odd corners are the top ones and move down, even ones move up. The 6 makes up for the
    // exclusive right and bottom edges: corner 0 at (30, 80) is read at (35, 74), corner 3 at
    // (130, 20) at (124, 25).
    const int y = int(params.corners[i].y) + (i % 2 ? 5 : -6);
    EXPECT_TRUE(frame.PixelNear(x, y, want[i])) << "corner " << i;
  }
}

TEST_F(ScreenPicture, BytesThatAreNotPngLeaveNoTexture) {
  CLomixExternalTexture picture;
  const uint8_t bytes[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  int width = 0, height = 0;
  EXPECT_EQ(picture.Load(bytes, sizeof bytes, &width, &height), LOMIX_ERR_LOAD_FAILED);
  EXPECT_EQ(picture.Load(bytes, 0, &width, &height), LOMIX_ERR_LOAD_FAILED);
  EXPECT_EQ(picture.Texture(), 0u);
  EXPECT_EQ(Count(), 0);
  const _LomixTextureParams params = OwnSize(0xffffffffu);
  // The corners and the count are valid, so the refusal comes from the picture having nothing
  // loaded.
  EXPECT_EQ(picture.Render(&params, 1), LOMIX_ERR_CANNOT_CREATE);
}

TEST_F(ScreenPicture, AtTheBudgetThereIsNoPicture) {
  m_manager.m_TextureBudget = 0;
  CLomixExternalTexture picture;
  // The PNG itself is good, so the result is the one for an object that cannot be made, not
  // LOMIX_ERR_LOAD_FAILED as for unreadable bytes.
  EXPECT_EQ(LoadPng(&picture), LOMIX_ERR_CANNOT_CREATE);
  EXPECT_EQ(picture.Vertices(), nullptr);
  EXPECT_EQ(Count(), 0);
}

TEST_F(ScreenPicture, UnloadRemovesThePictureFromTheRegistry) {
  // Declared before the picture so that it outlives it: the picture still reaches this registry
  // when it unloads.
  CLomixTypesManager types;
  CLomixExternalTexture picture(&types);
  EXPECT_EQ(picture.GetKind(), LOADABLE_SCREEN_TEXTURE);
  ASSERT_EQ(LoadPng(&picture), 0);
  EXPECT_EQ(types.Find(&picture), 1);
  ASSERT_EQ(LoadPng(&picture), 0);  // loaded again: listed once, one texture
  EXPECT_EQ(types.Find(&picture), 1);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(picture.Unload(), 0);
  EXPECT_EQ(types.Find(&picture), 0);
  EXPECT_EQ(picture.Texture(), 0u);
  // Checked while the picture is still alive, so it is Unload and not the destructor that gave the
  // texture back.
  EXPECT_EQ(Count(), 0);
}

// --- Polygons ---

class ScreenPolygon : public TextureFixture {
 protected:
  void SetUp() override {
    TextureFixture::SetUp();
    m_gl.Clear(Rgba{0, 0, 0, 255});
  }

  SwappedFrame DrawPolygon(const std::vector<_LomixPoint>& points) {
    EXPECT_EQ(CLomix2DPolygon::PreRender(), 0);
    EXPECT_EQ(CLomix2DPolygon::Render(int(points.size()), 0xff00ff00u, points.data()), 0);
    EXPECT_EQ(CLomix2DPolygon::PostRender(), 0);
    return SwapAndRead();
  }
};

const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlack{0, 0, 0, 255};

TEST_F(ScreenPolygon, ClockwiseCornersDrawTwoCrossingTriangles) {
  // Top-left, top-right, bottom-right, bottom-left: triangles (TL, TR, BR)
  // and (TR, BR, BL) leave the wedge at the left edge's middle empty.
  const SwappedFrame frame = DrawPolygon({{10, 10}, {50, 10}, {50, 50}, {10, 50}});
  // The triangles join points 0, 1, 2 and 1, 2, 3. The first covers y <= x and the second x + y >=
  // 60; (14, 30) meets neither, while (30, 14) lies in the first, (30, 46) in the second and (46,
  // 30) in both.
  EXPECT_TRUE(frame.PixelNear(14, 30, kBlack));
  EXPECT_TRUE(frame.PixelNear(30, 14, kGreen));
  EXPECT_TRUE(frame.PixelNear(46, 30, kGreen));
  EXPECT_TRUE(frame.PixelNear(30, 46, kGreen));
}

TEST_F(ScreenPolygon, StripOrderFillsTheRectangle) {
  // With the last two corners swapped, the triangles share the diagonal from top-right to
  // bottom-left and leave no gap.
  const SwappedFrame frame = DrawPolygon({{10, 10}, {50, 10}, {10, 50}, {50, 50}});
  EXPECT_TRUE(frame.RectNear(11, 11, 49, 49, kGreen));
  EXPECT_TRUE(frame.PixelNear(55, 30, kBlack));
}

TEST_F(ScreenPolygon, NoPointsMakeNoVertexObject) {
  const _LomixPoint points[3] = {{1, 1}, {9, 1}, {1, 9}};
  // Each call spoils one argument and keeps the others valid: a count of zero, a negative count,
  // then no points.
  EXPECT_EQ(CLomix2DPolygon::Render(0, 0xffffffffu, points), LOMIX_ERR_CANNOT_CREATE);
  EXPECT_EQ(CLomix2DPolygon::Render(-5, 0xffffffffu, points), LOMIX_ERR_CANNOT_CREATE);
  EXPECT_EQ(CLomix2DPolygon::Render(3, 0xffffffffu, nullptr), LOMIX_ERR_CANNOT_CREATE);
  const SwappedFrame frame = SwapAndRead();
  // Pixel (3, 3) lies inside the triangle of the three points, so a draw that went ahead would
  // have turned it white.
  EXPECT_TRUE(frame.PixelNear(3, 3, kBlack));
}

}  // namespace
}  // namespace screen_picture_test

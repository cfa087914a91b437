// The plug-in's toolkit use without a display: the toolkit's base library
// starts, fonts are still made and compared, no toolkit surface is made
// (engine bitmaps keep their pixels alone),
// message boxes answer by themselves, and nothing aborts.
#include <gtest/gtest.h>
#include <wx/font.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/bitmap/SysBitmap.h"
#include "engine/media/bitmap/SysText.h"
#include "wximpl/dialogs/MessageBox.h"
#include "wximpl/gdi/DC.h"
#include "wximpl/gdi/FontCache.h"
#include "wximpl/util/LayerInit.h"

namespace {

TEST(Headless, FontsWorkWithoutADisplay) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  ASSERT_EQ(WxImplInitialize(), 1);
  EXPECT_FALSE(WxImplHasGui());
  HFONT font = CreateFont(-24, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(CreateFont(-24, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, "ARIAL"), font);
  EXPECT_EQ(static_cast<wxFont*>(font)->GetPointSize(), 18);
  EXPECT_EQ(wxCompareFonts(font, font), 1);
  const CSize extent = CDC().GetTextExtent("text");
  EXPECT_EQ(extent.cx, 0);
  EXPECT_EQ(extent.cy, 0);
  CLomixBitmap bitmap(32, 16, 24);
  EXPECT_EQ(SysCreateDIB(&bitmap), 0);
  // The engine bitmap still gets its pixels, without a drawing context.
  ASSERT_EQ(bitmap.CreateSurface(), 1);
  EXPECT_EQ(bitmap.m_dc, nullptr);
  EXPECT_EQ(bitmap.m_pitch, 96);
  ASSERT_NE(bitmap.m_data, nullptr);
  int width = -1;
  int height = -1;
  char text[] = "label";
  EXPECT_EQ(SysLomixGetTextSize(nullptr, text, 5, 0, &width, &height), 1);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(SysLomixTextOut(&bitmap, 0, 0, text, 5), 1);
  // Message boxes answer by themselves, each with one line on standard error.
  const struct {
    UINT style;
    int result;
  } boxes[] = {{MB_YESNO, IDNO}, {MB_OK, IDOK}, {0, IDOK}};
  for (const auto& box : boxes) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(nullptr, "Save?", "Question", box.style), box.result);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("Save?"), std::string::npos) << err;
  }
  WxImplUninitialize();
  EXPECT_EQ(FontCacheCount(), 0);
}

}  // namespace

namespace {

// Without a GUI the block copy works on the own buffers: pixels converted to
// the target's depth, the block clipped to both bitmaps, and buffers the
// conversions cannot write refused.
TEST(Headless, BlockCopiesConvertTheOwnPixels) {
  // A 24-bit source (blue, green, red) of 4 x 3 pixels, pixel (x, y) red
  // 40x + 8, green 60y + 8, blue 200.
  CLomixBitmap src(4, 3, 24);
  ASSERT_EQ(src.CreateSurface(), 1);
  ASSERT_EQ(src.m_dc, nullptr);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      unsigned char* p = src.m_data + y * src.m_pitch + 3 * x;
      p[0] = 200, p[1] = static_cast<unsigned char>(60 * y + 8), p[2] = static_cast<unsigned char>(40 * x + 8);
    }
  const auto red = [](int x) { return 40 * x + 8; };
  const auto green = [](int y) { return 60 * y + 8; };
  const struct {
    int depth;
    unsigned long x, y, w, h, sx, sy;
    int copiedW, copiedH;  // the block that lands, from (x, y)
  } cases[] = {
      {24, 0, 0, 4, 3, 0, 0, 4, 3},
      {16, 0, 0, 4, 3, 0, 0, 4, 3},
      {24, 1, 1, 9, 9, 2, 0, 2, 2},  // clipped by the source's width and the target's height
      {16, 3, 0, 4, 3, 0, 1, 1, 2},  // clipped by the target's width and the source's height
      {24, 7, 0, 4, 3, 0, 0, 0, 0},  // wholly outside the target
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << " bits at " << c.x << "," << c.y);
    CLomixBitmap dst(4, 3, c.depth);
    ASSERT_EQ(dst.CreateSurface(true), 1);
    ASSERT_EQ(SysLomixBitBlt(&dst, c.x, c.y, c.w, c.h, &src, c.sx, c.sy, 0), 1);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        const bool copied = x >= int(c.x) && x < int(c.x) + c.copiedW && y >= int(c.y) && y < int(c.y) + c.copiedH;
        const int fromX = x - int(c.x) + int(c.sx), fromY = y - int(c.y) + int(c.sy);
        int r = 0, g = 0, b = 0;
        const unsigned char* row = dst.m_data + y * dst.m_pitch;
        if (c.depth == 24) {
          b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
        } else {
          uint16_t v = 0;
          std::memcpy(&v, row + 2 * x, 2);
          r = ((v >> 10) & 31) << 3, g = ((v >> 5) & 31) << 3, b = (v & 31) << 3;
        }
        const int keep = c.depth == 24 ? 0xFF : 0xF8;
        const int wantR = copied ? red(fromX) & keep : 0, wantG = copied ? green(fromY) & keep : 0;
        const int wantB = copied ? 200 & keep : 0;
        EXPECT_EQ(r, wantR) << x << "," << y;
        EXPECT_EQ(g, wantG) << x << "," << y;
        EXPECT_EQ(b, wantB) << x << "," << y;
      }
  }
  // An 8-bit target has no conversion to write with; a null side copies
  // nothing.
  CLomixBitmap indexed(4, 3, 8);
  ASSERT_EQ(indexed.CreateSurface(true), 1);
  EXPECT_EQ(SysLomixBitBlt(&indexed, 0, 0, 4, 3, &src, 0, 0, 0), 0);
  EXPECT_EQ(SysLomixBitBlt(&indexed, 0, 0, 4, 3, nullptr, 0, 0, 0), 0);
}

}  // namespace

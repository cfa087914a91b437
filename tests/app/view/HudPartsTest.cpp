// The navigation control's hit masks and elevation bar, and the head-up
// display's instrument layout and texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/view/hud/HudElevation.h"
#include "app/view/hud/HudInstruments.h"
#include "app/view/hud/HudMask.h"

namespace hud_parts_test {
namespace {

// Stores the value low byte first, whatever the machine's own byte order; the buffer must already
// hold the four bytes.
void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// A device-independent bitmap without file header: a 40-byte header, the
// colour table and bottom-up rows padded to 4 bytes; pixel (x, y) counted
// from the top holds value(x, y) in its first byte.
template <class F>
std::vector<unsigned char> Bitmap(int width, int height, int bits, std::uint32_t colours, F value) {
  const int bpp = bits / 8;
  int stride = bpp * width;
  // Only 8- and 24-bit rows are padded here: five pixels take 5 bytes padded to 8, or 15 padded to
  // 16. A 16-bit row of five stays at 10 bytes, and the mask reader is expected to step through
  // rows the same way.
  if (bpp == 1 || bpp == 3) stride = (stride + 3) & ~3;
  // The zero fill matters: header fields not set below, the palette, the padding and the other
  // bytes of wide pixels all stay 0.
  std::vector<unsigned char> b(40 + 4 * colours + std::size_t(stride) * height, 0);
  Put32(b, 0, 40);
  Put32(b, 4, static_cast<std::uint32_t>(width));
  Put32(b, 8, static_cast<std::uint32_t>(height));
  b[12] = 1;
  b[14] = static_cast<unsigned char>(bits);
  Put32(b, 32, colours);
  // Row y goes to stored row height - 1 - y, so the top row comes last in the buffer.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      b[40 + 4 * colours + std::size_t(height - 1 - y) * stride + std::size_t(x) * bpp] = value(x, y);
  return b;
}

// A bitmap of one value throughout, without a colour table: 4 x 4 at 8 bits takes 40 + 16 = 56
// bytes.
std::vector<unsigned char> Flat(int width, int height, int bits, unsigned char v = 255) {
  return Bitmap(width, height, bits, 0, [v](int, int) { return v; });
}

// Only the top right pixel is 255. Reading the rows in the wrong order would move it to the bottom
// right, which the check at (4, 2) would catch.
TEST(HudMask, ReadsEachDepthBottomUpAtItsOffset) {
  for (int bits : {8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    // Width 5 makes the 8- and 24-bit rows padded.
    auto bytes = Bitmap(5, 3, bits, bits == 8 ? 256 : 0, [](int x, int y) { return (x == 4 && y == 0) ? 255 : 7; });
    // Loaded at offset (11, 10), the 5 x 3 mask covers x from 11 to 15 and y from 10 to 12. The
    // 8-bit case also has 256 palette entries, so its pixels begin 1024 bytes later.
    CMask mask;
    ASSERT_TRUE(mask.LoadMaskBytes(bytes.data(), bytes.size(), 11, 10));
    EXPECT_TRUE(mask.CheckMask(11 + 4, 10 + 0, 255));
    EXPECT_TRUE(mask.CheckMask(11 + 3, 10 + 2, 7));
    EXPECT_FALSE(mask.CheckMask(11 + 4, 10 + 2, 255));
    EXPECT_FALSE(mask.CheckMask(10, 10, 7)) << "left of the mask";
    EXPECT_FALSE(mask.CheckMask(16, 10, 7)) << "right of the mask";
    EXPECT_FALSE(mask.CheckMask(11, 13, 7)) << "below the mask";
  }
}

// Each helper below copies the good bitmap and changes one header field, so a refusal can be put
// down to that field alone.
TEST(HudMask, RefusesMalformedBitmaps) {
  auto good = Flat(4, 4, 8);
  auto withHeight = [&](std::int32_t h) {
    auto b = good;
    Put32(b, 8, static_cast<std::uint32_t>(h));
    return b;
  };
  auto withWidth = [&](std::int32_t w) {
    auto b = good;
    Put32(b, 4, static_cast<std::uint32_t>(w));
    return b;
  };
  auto withBits = [&](int bits) {
    auto b = good;
    b[14] = static_cast<unsigned char>(bits);
    return b;
  };
  auto withColours = [&](std::uint32_t c) {
    auto b = good;
    Put32(b, 32, c);
    return b;
  };
  auto withHeader = [&](std::uint32_t size) {
    auto b = good;
    Put32(b, 0, size);
    return b;
  };
  // Leaves 55 of the 56 bytes that the header calls for.
  auto truncated = good;
  truncated.pop_back();
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"zero size", {}},
      {"header only part", std::vector<unsigned char>(good.begin(), good.begin() + 20)},
      {"one byte short", truncated},
      {"top-down (negative height)", withHeight(-4)},
      {"zero height", withHeight(0)},
      {"zero width", withWidth(0)},
      {"negative width", withWidth(-4)},
      {"huge width", withWidth(0x7FFFFFFF)},
      {"huge height", withHeight(0x7FFFFFFF)},
      {"1 bit", withBits(1)},
      {"4 bits", withBits(4)},
      {"huge palette", withColours(0xFFFFFFFFu)},
      {"one palette entry too many", withColours(1)},
      {"huge header", withHeader(0xFFFFFFFFu)},
  };
  // The huge sizes check that the length test does not wrap round to a small number. A single
  // palette entry moves the pixels on by 4 bytes, so 60 would be needed and 56 are there. After a
  // refusal even (0, 0), which holds 255 in the good bitmap, must miss.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    CMask mask;
    EXPECT_FALSE(mask.LoadMaskBytes(c.bytes.data(), c.bytes.size(), 0, 0));
    EXPECT_FALSE(mask.HasPixels());
    EXPECT_FALSE(mask.CheckMask(0, 0, 255));
  }
  CMask mask;
  EXPECT_TRUE(mask.LoadMaskBytes(good.data(), good.size(), 0, 0)) << "the unchanged bitmap loads";
}

// A zoom-stop mask: value v of stop i at column 2 + i, row 60 - 10 i, so
// stop 0 is lowest on the screen.
std::vector<unsigned char> StopMask(int leaveOut = -1, int sameRowAs = -1) {
  // The value identifies the stop: its index here is the stop's number.
  static const unsigned char values[] = {64, 128, 184, 222, 248, 255};
  return Bitmap(20, 70, 8, 0, [=](int x, int y) -> unsigned char {
    for (int i = 0; i < 6; ++i) {
      if (i == leaveOut) continue;
      // A stop made level takes the row of the one before it: stop 3 moves from row 30 to row 40,
      // where stop 2 is. This needs a stop of 1 or more, as stop 0 would land on row 70, outside
      // the mask.
      const int row = (i == sameRowAs) ? 60 - 10 * (i - 1) : 60 - 10 * i;
      if (x == 2 + i && y == row) return values[i];
    }
    return 0;
  });
}

// SetStops accepts only distances that rise from stop to stop.
const double kDistances[6] = {100, 1000, 8000, 800000, 4000000, 15000000};

// FindMarkers must run first, since SetStops builds on the marks it found. A missing value fails
// both, while two stops on one row are found but refused as stops, because there would be no bar
// length between them to interpolate over.
TEST(HudElevationBar, MarkersAndStopsMustBeComplete) {
  struct Case {
    const char* what;
    std::vector<unsigned char> mask;
    bool markers;
    bool stops;
  } cases[] = {
      {"all six values", StopMask(), true, true},
      {"without 248", StopMask(4), false, false},
      {"without 64", StopMask(0), false, false},
      {"stop 3 level with stop 2", StopMask(-1, 3), true, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    CMask mask;
    ASSERT_TRUE(mask.LoadMaskBytes(c.mask.data(), c.mask.size(), 0, 0));
    CHudElevationBar bar;
    EXPECT_EQ(bar.FindMarkers(mask), c.markers);
    EXPECT_EQ(bar.SetStops(kDistances, 7), c.stops);
  }
  CMask mask;
  auto bytes = StopMask();
  ASSERT_TRUE(mask.LoadMaskBytes(bytes.data(), bytes.size(), 0, 0));
  CHudElevationBar bar;
  ASSERT_TRUE(bar.FindMarkers(mask));
  // Stop 4 is at column 2 + 4 and row 60 - 40.
  EXPECT_EQ(bar.m_MarkerX[4], 6);
  EXPECT_EQ(bar.m_MarkerY[4], 20);
  const double falling[6] = {100, 1000, 8000, 8000, 4000000, 15000000};
  EXPECT_FALSE(bar.SetStops(falling, 7)) << "equal distances";
}

// Heights and bar positions are interpolated linearly between neighbouring stops, and both
// directions are held at the end stops. Positions fall as heights rise, since the bar's far end is
// at the top of the screen.
TEST(HudElevationBar, HeightsAndPositions) {
  CMask mask;
  auto bytes = StopMask();
  ASSERT_TRUE(mask.LoadMaskBytes(bytes.data(), bytes.size(), 0, 0));
  CHudElevationBar bar;
  ASSERT_TRUE(bar.FindMarkers(mask));
  ASSERT_TRUE(bar.SetStops(kDistances, 7));
  // half = (7 + 0.5) / 2 = 3.75: stops 63.75, 53.75, ..., 13.75.
  EXPECT_DOUBLE_EQ(bar.m_Stop[0], 63.75);
  EXPECT_DOUBLE_EQ(bar.m_Stop[5], 13.75);
  // Positions are cut to whole pixels, so 63.75 gives 63 and 13.75 gives 13. Height 450000 lies
  // 442000 / 792000 of the way from stop 2 to stop 3: 43.75 - 5.58 = 38.17, which gives 38.
  struct Case {
    double height;
    int position;
  } cases[] = {
      {0, 63},
      {100, 63},
      {15000000, 13},
      {15000001, 13},
      {1e12, 13},
      {450000, int(43.75 + (33.75 - 43.75) * (450000.0 - 8000) / (800000.0 - 8000))},
  };
  for (auto& c : cases) EXPECT_EQ(bar.PlaneHeightToBarPosition(c.height), c.position) << c.height;
  // The exact stop positions are used here, as the cut to whole pixels would not lead back to the
  // same distance.
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(bar.BarPositionToZoomDistance(bar.m_Stop[i]), kDistances[i], kDistances[i] * 1e-9) << i;
  EXPECT_DOUBLE_EQ(bar.BarPositionToZoomDistance(0), 15000000) << "above stop 5";
  EXPECT_DOUBLE_EQ(bar.BarPositionToZoomDistance(100), 100) << "below stop 0";
  EXPECT_NEAR(bar.BarPositionToZoomDistance(38.75), (8000 + 800000) / 2.0, 1e-6) << "half way from 2 to 3";
}

// The frame is centred on (400, 300). The yaw scale keeps 15 pixels from its sides: 595 - 205 =
// 390 pixels, or six gaps of 65 between seven ticks, and 6 x 20 degrees make the span of 120.
// Speed and elevation sit 5 pixels outside the frame.
TEST(HudInstruments, LayoutAt800x600) {
  CHudInstruments hud;
  hud.SetHudDimensions(800, 600, 1.0, 800, 600);
  EXPECT_EQ(hud.m_nFrameLeft, 190);
  EXPECT_EQ(hud.m_nFrameTop, 150);
  EXPECT_EQ(hud.m_nFrameRight, 610);
  EXPECT_EQ(hud.m_nFrameBottom, 450);
  EXPECT_EQ(hud.m_nYawLeft, 205);
  EXPECT_EQ(hud.m_nYawRight, 595);
  EXPECT_EQ(hud.m_nYawY, 155);
  EXPECT_EQ(hud.m_nYawTicks, 7);
  EXPECT_EQ(hud.m_nYawSpacing, 65);
  EXPECT_DOUBLE_EQ(hud.m_dYawDegreesPerTick, 20);
  EXPECT_DOUBLE_EQ(hud.m_dYawSpan, 120);
  EXPECT_EQ(hud.m_nSpeedX, 185);
  EXPECT_EQ(hud.m_nElevationX, 615);
  // 53 x 0.75 = 39.75 degrees over 600 pixels; the ladder (300 px) holds
  // 19.875 degrees: 6 lines of 3 degrees.
  EXPECT_EQ(hud.m_nHorizonLines, 6);
  EXPECT_GT(hud.m_nHorizonPixelsPerLine, 0);
}

// The line count and the pixels per line must both be 0 when no line fits. Zoom 0 and a view
// without size belong here too, as neither gives a view angle to divide up.
TEST(HudInstruments, NarrowViewAngleDrawsNoLadder) {
  struct Case {
    double zoom;
    int width, height;
  } cases[] = {{10.6, 800, 600}, {10.6, 200, 150}, {1e9, 800, 600}, {0, 800, 600}, {1, 0, 0}};
  for (auto& c : cases) {
    CHudInstruments hud;
    hud.SetHudDimensions(c.width, c.height, c.zoom, c.width, c.height);
    EXPECT_EQ(hud.m_nHorizonLines, 0) << c.zoom << " " << c.width;
    EXPECT_EQ(hud.m_nHorizonPixelsPerLine, 0);
  }
}

TEST(HudInstruments, CompassArrowPointsToTheHeading) {
  CHudInstruments hud;
  hud.SetHudDimensions(800, 600, 1.0, 800, 600);
  // Round (765, 565) the shaft runs 10 to 25 pixels along (-sin d, -cos d)
  // with d = 360 - yaw: heading 0 up, heading 90 (yaw 270) along -x. The
  // sines take the units' degree factor 0.01745329, a little under pi / 180:
  // at heading 0 the sine is -9e-7 and at heading 90 the cosine 2.3e-7, not
  // 0, so the ends lie within 1e-4.
  struct Case {
    double yaw;
    double x0, y0, x1, y1;
  } cases[] = {
      {0, 765, 555, 765, 540},
      {270, 755, 565, 740, 565},
  };
  // The shaft's centre is 35 pixels in from the right and bottom edges. At yaw 270, d is 90, so
  // its ends are at 765 - 10 and 765 - 25 with y unchanged.
  for (auto& c : cases) {
    double x0, y0, x1, y1;
    hud.CompassShaft(c.yaw, x0, y0, x1, y1);
    EXPECT_NEAR(x0, c.x0, 1e-4) << c.yaw;
    EXPECT_NEAR(y0, c.y0, 1e-4) << c.yaw;
    EXPECT_NEAR(x1, c.x1, 1e-4) << c.yaw;
    EXPECT_NEAR(y1, c.y1, 1e-4) << c.yaw;
  }
}

TEST(HudInstruments, Texts) {
  // A single byte of value 176; a degree sign typed in a UTF-8 source would be two bytes and would
  // not match.
  const std::string deg(1, static_cast<char>(176));
  struct Case {
    double value;
    int locationType, unit;
    double height;
    std::string text;
    int chars;
  } cases[] = {
      {-12.5, 0, 1, 1000, "-12" + deg + "30'0.00\"", 4},
      {12.25, 0, 1, 1000, "12" + deg + "15'0.00\"", 4},
      {12.5, 0, 0, 1000, "12.5000", 4},
      {12.5, 0, 0, 100, "12.50000", 5},
      {1e7, 1, 0, 1000, "90.0000", 4},
      {12.5, 0, 7, 1000, "", 4},
  };
  // Unit 1 gives degrees, minutes and seconds, with the sign on the degrees only: -12.5 is -12 and
  // 30 minutes. Unit 0 gives decimals, four at height 1000 and five at 100. With location type 1
  // the value 1e7 reads as 90 degrees. An unknown unit gives no text but still sets the digit
  // count.
  for (auto& c : cases) {
    int chars = 0;
    EXPECT_EQ(LatLongToUser(c.value, c.locationType, c.unit, c.height, chars), c.text) << c.value;
    EXPECT_EQ(chars, c.chars);
  }
  // The flag chooses feet and miles over metres and kilometres. The number alone decides between
  // the small and the large unit: 3048 m is 10000 feet and stays in feet, while 15840 feet already
  // reads as 3 miles.
  EXPECT_EQ(HudDistanceText(12000, false), "12.00 km");
  EXPECT_EQ(HudDistanceText(500, false), "500.00 Meter");
  EXPECT_EQ(HudDistanceText(3048, true), "10000.00 Feet");
  EXPECT_EQ(HudDistanceText(5280 * 0.3048 * 3, true), "3.00 mile");
}

}  // namespace
}  // namespace hud_parts_test

// The head-up display's pan bars, message lines and unloading picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/view/Hud.h"
#include "app/view/hud/HudPanBars.h"
#include "app/view/hud/HudText.h"

namespace hud_pan_bars_text_test {
namespace {

// The right and bottom limits are 400 and 300, so the mirrored bars in the tests below are
// measured back from those numbers.
const CHudRect kView{0, 0, 400, 300};

// The width grows by 120 times the frame time, so 0.1 s adds 12 pixels. Its inset is 17 less that
// width, and the outer edge lies 2 pixels plus the inset outside the view: 17 - 12 = 5 gives -7.
TEST(HudPanBars, SlideInAndOutAt120PixelsASecond) {
  CHudPanBars bars;
  // Starting from 99 proves that a miss writes 0 to the result instead of leaving it alone.
  unsigned bits = 99;
  EXPECT_FALSE(bars.IsPtOnBar(5, 150, kView, &bits)) << "no regions before the bars were built";
  EXPECT_EQ(bits, 0u);
  bars.CreateBars(kView, true, 0.1);
  EXPECT_DOUBLE_EQ(bars.m_dVisibleWidth, 12);
  EXPECT_EQ(bars.GetVisibleBarWidth(), 12);
  // Inset 5: the left bar's outer edge lies 7 pixels left of the view.
  EXPECT_EQ(bars.m_Region[CHudPanBars::kLeft][0], -7);
  // At inset 5 the left bar's inner edge is at 15 - 5 = 10, so x = 12 is still a miss.
  EXPECT_FALSE(bars.IsPtOnBar(12, 150, kView, &bits));
  // The step from 12 to 24 overshoots the 17 pixels that can show. The running width keeps the 24,
  // while the reported bar width is held at 17.
  bars.CreateBars(kView, true, 0.1);
  EXPECT_DOUBLE_EQ(bars.m_dVisibleWidth, 24);
  EXPECT_EQ(bars.GetVisibleBarWidth(), 17);
  bars.CreateBars(kView, true, 0.1);
  EXPECT_DOUBLE_EQ(bars.m_dVisibleWidth, 24) << "stops once out";
  // Sliding out takes off 120 x 0.05 = 6 pixels, counted from the overshot 24 and not from 17.
  bars.CreateBars(kView, false, 0.05);
  EXPECT_DOUBLE_EQ(bars.m_dVisibleWidth, 18);
}

// The previous view rectangle is the process's, as the first call of any
// bars took it: bars at rest over the rectangle last seen change nothing,
// not even on their first call, and build their hidden regions once the
// rectangle moves.
TEST(HudPanBars, BarsAtRestOverTheSameViewChangeNothing) {
  const CHudRect moved{0, 0, 500, 300};
  CHudPanBars shown;
  // This call makes kView the rectangle last seen, so the result does not depend on which tests
  // ran earlier in the process.
  shown.CreateBars(kView, true, 0.1);
  CHudPanBars resting;
  resting.CreateBars(kView, false, 0.1);
  EXPECT_FALSE(resting.HasRegions());
  resting.CreateBars(moved, false, 0.1);
  ASSERT_TRUE(resting.HasRegions());
  EXPECT_EQ(resting.m_dVisibleWidth, 0);
  EXPECT_EQ(resting.m_Region[CHudPanBars::kLeft][0], -19) << "inset 17: outside the view";
  // The resting bars' call has already recorded the moved rectangle, so here it is unchanged. The
  // bars still advance from 12 to 24 because they have not finished sliding.
  shown.CreateBars(moved, true, 0.1);
  EXPECT_DOUBLE_EQ(shown.m_dVisibleWidth, 24) << "still sliding in over the moved view";
}

TEST(HudPanBars, HitBitsAndCursors) {
  CHudPanBars bars;
  // One step of 0.2 s gives 24 pixels, enough to bring the bars fully out.
  bars.CreateBars(kView, true, 0.2);
  // Inset 0: left (-2, 7) (15, 24) (15, 276) (-2, 293) and the others alike.
  const int left[8] = {-2, 7, 15, 24, 15, 276, -2, 293};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bars.m_Region[CHudPanBars::kLeft][i], left[i]) << i;
  // The bottom bar is the left one turned: -2 and 15 from the left edge become 300 + 2 and 300 -
  // 15. Each region is four x, y corners, with the inner edge 17 pixels shorter at both ends, so
  // neighbouring bars leave the view's corners free.
  const int bottom[8] = {7, 302, 24, 285, 376, 285, 393, 302};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bars.m_Region[CHudPanBars::kBottom][i], bottom[i]) << i;
  struct Case {
    int x, y;
    unsigned bits;
    int cursor;
  } cases[] = {
      {5, 150, 0x1, 35},  {390, 150, 0x2, 36}, {200, 5, 0x4, 37}, {200, 290, 0x8, 38},
      {200, 150, 0, 0},   {2, 2, 0, 0},        {20, 150, 0, 0},   {5, 296, 0, 0},
  };
  // Each bar has its own bit and cursor, and no bar gives cursor 0. The misses are the view's
  // middle, two points beyond the slanted ends, and x = 20, past the inner edge at 15.
  for (auto& c : cases) {
    unsigned bits = 99;
    EXPECT_EQ(bars.IsPtOnBar(c.x, c.y, kView, &bits), c.bits != 0) << c.x << ", " << c.y;
    EXPECT_EQ(bits, c.bits) << c.x << ", " << c.y;
    EXPECT_EQ(CHudPanBars::CursorForBars(bits), c.cursor);
  }
}

// Bit 0x1 is the control and 0x20 the pan bars; each setter must leave the other's bit alone.
// ActivatePanBars returns the bars' earlier bit, so the result is 0 or 0x20, not 0 or 1.
TEST(HudLayers, BitsThroughTheirSetters) {
  struct Case {
    const char* what;
    int before;
    int (*step)(CHud&);
    int result, after;
  } cases[] = {
      {"pan bars on from off", 0x1, [](CHud& h) { return h.ActivatePanBars(1); }, 0, 0x21},
      {"pan bars on again", 0x21, [](CHud& h) { return h.ActivatePanBars(1); }, 0x20, 0x21},
      {"pan bars off", 0x21, [](CHud& h) { return h.ActivatePanBars(0); }, 0x20, 0x1},
      {"control off keeps the bars", 0x21, [](CHud& h) { h.SetActiveHUD(0); return h.GetActiveHud(); }, 0, 0x20},
      {"control on", 0x20, [](CHud& h) { h.SetActiveHUD(1); return h.GetActiveHud(); }, 1, 0x21},
  };
  for (auto& c : cases) {
    CHud hud;
    hud.SetHudLayers(c.before);
    EXPECT_EQ(c.step(hud), c.result) << c.what;
    EXPECT_EQ(hud.m_nHudLayers, c.after) << c.what;
  }
}

// Only the pair \r\n breaks a line; a lone \n or \r stays in the text. The third line takes all
// that remains, further breaks included.
TEST(HudMessageBar, SplitsIntoThreeLines) {
  struct Case {
    std::string text, l1, l2, l3;
  } cases[] = {
      {"1\r\n2\r\n3\r\n4", "1", "2", "3\r\n4"},
      {"one", "one", "", ""},
      {"a\r\nb", "a", "b", ""},
      {"", "", "", ""},
      {"a\nb\r", "a\nb\r", "", ""},
      {"\r\n\r\n", "", "", ""},
  };
  for (auto& c : cases) {
    // The filler shows that lines without text are emptied and do not keep what the caller had
    // there.
    std::string lines[3] = {"x", "x", "x"};
    SplitMessageLines(c.text, lines);
    EXPECT_EQ(lines[0], c.l1);
    EXPECT_EQ(lines[1], c.l2);
    EXPECT_EQ(lines[2], c.l3);
  }
  std::string tabs = "a\tb\t";
  ReplaceTabsHelper(tabs);
  EXPECT_EQ(tabs, "a b ");
}

// Writes the value low byte first, as bitmap headers store it. The buffer must already reach at +
// 4 bytes.
void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// A 24-bit bitmap of 3 x 2 pixels (rows padded from 9 to 12 bytes), bottom
// row first: a grey 50 pixel, a grey 200 pixel and a red one on top.
std::vector<unsigned char> UnloadBitmap(int bits = 24, std::uint32_t colours = 0) {
  // 40 bytes of header and two rows of 12. The parameters change header fields only, so a refused
  // variant differs from the good bitmap in just that field.
  std::vector<unsigned char> b(40 + 24, 0);
  Put32(b, 0, 40);
  Put32(b, 4, 3);
  Put32(b, 8, 2);
  b[14] = static_cast<unsigned char>(bits);
  Put32(b, 32, colours);
  // Stored pixels run blue, green, red, so 0, 0, 255 is the red one.
  const unsigned char top[9] = {50, 50, 50, 200, 200, 200, 0, 0, 255};
  for (int i = 0; i < 9; ++i) b[40 + 12 + i] = top[i];  // second stored row is the top
  for (int i = 0; i < 9; ++i) b[40 + i] = 10;           // bottom row: grey 10
  return b;
}

// The fourth byte is the opacity, and colours are scaled by it over 256, rounded down. Grey 50
// gets opacity 50 and colour 9, grey 200 gets 100 and 78, and grey 10 gets 10 and 0.
TEST(HudUnloadPicture, PremultipliedPixelsTopDown) {
  auto bytes = UnloadBitmap();
  CUnloadPicture pic;
  ASSERT_TRUE(PrepareUnloadPicture(bytes.data(), bytes.size(), pic));
  ASSERT_EQ(pic.width, 3);
  ASSERT_EQ(pic.height, 2);
  struct Case {
    int x, y;
    std::uint8_t px[4];
  } cases[] = {
      {0, 0, {50 * 50 / 256, 50 * 50 / 256, 50 * 50 / 256, 50}},
      {1, 0, {200 * 100 / 256, 200 * 100 / 256, 200 * 100 / 256, 100}},
      {2, 0, {255 * 255 / 256, 0, 0, 255}},  // not grey: opaque, red first
      {0, 1, {0, 0, 0, 10}},
  };
  for (auto& c : cases)
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(pic.pixels[(c.y * 3 + c.x) * 4 + k], c.px[k]) << c.x << ", " << c.y << " byte " << k;

  // All pixel bytes are still there, but a row counts with its padding, so 61 bytes instead of 64
  // are refused.
  auto shortBytes = bytes;
  shortBytes.resize(shortBytes.size() - 3);  // the last row's padding missing
  auto withHeight = bytes;
  // 1000 rows of 12 bytes need 12000 bytes of pixels where 24 are present.
  Put32(withHeight, 8, 1000);
  struct Bad {
    const char* what;
    std::vector<unsigned char> bytes;
  } bad[] = {
      {"shorter than its header says", shortBytes},
      {"taller than its bytes", withHeight},
      {"8 bits", UnloadBitmap(8)},
      {"a colour table", UnloadBitmap(24, 2)},
      {"empty", {}},
  };
  // A refusal must also leave the picture without pixels, so that a caller cannot draw a half-read
  // one.
  for (auto& b : bad) {
    CUnloadPicture none;
    EXPECT_FALSE(PrepareUnloadPicture(b.bytes.data(), b.bytes.size(), none)) << b.what;
    EXPECT_TRUE(none.pixels.empty()) << b.what;
  }
}

}  // namespace
}  // namespace hud_pan_bars_text_test

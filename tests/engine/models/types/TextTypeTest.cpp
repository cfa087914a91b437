/*
 * Checks how a label becomes a text bitmap: splitting into lines, measuring, sizing, placing text
 * and an optional image, drawing, and deciding whether two labels match closely enough to share
 * one. Tests that reach pixels follow one order of calls: CalcTextSize, SizeFor with the image or
 * null, Create with the same image, then TakeBitmap, whose result the test owns. Expected
 * positions are built from the measured WidestLine and LineHeight, so they do not depend on the
 * font's exact metrics. The fixture's label is reused between types, so a setting made for one
 * carries over to the next until it is overwritten.
 */
#include "engine/models/types/TextType.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/bitmap/SysBitmap.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"

namespace {

// Each character is weighted by its zero-based position, so a single character gives 0 and "ab"
// gives 97 * 0 + 98 * 1 = 98. Ten times 'a' gives 97 * (0 + ... + 9) = 4365, which is 269 modulo
// 1024.
TEST(CalcIDX, SumsTheFirstTenCharactersByPosition) {
  struct Case {
    const char* text;
    int index;
  } cases[] = {
      {nullptr, 0}, {"", 0}, {"a", 0}, {"ab", 98},
      {"aaaaaaaaaa", (97 * 45) % 1024},
      {"aaaaaaaaaazzzz", (97 * 45) % 1024},  // only the first ten count
      {"\x01\xff", -1},                       // signed bytes keep the sum's sign
  };
  // Null is swapped for a word before printing, as a null char pointer must not be streamed.
  for (const Case& c : cases) EXPECT_EQ(CalcIDX(c.text), c.index) << (c.text ? c.text : "null");
}

class TextTypeTest : public ToolkitFixture {
 protected:
  // Writes text, opacity and background red into the shared label and returns a type already
  // measured, ready for SizeFor. Other label fields keep what the test set before the call; these
  // three are overwritten each time, so setting them beforehand has no effect.
  std::unique_ptr<CTextType> Make(const char* text, double opacity = 1, double backRed = 1) {
    m_label.text = const_cast<char*>(text);
    m_label.backRed = backRed;
    m_label.backOpacity = opacity;
    auto type = std::make_unique<CTextType>(&m_label);
    EXPECT_EQ(type->CalcTextSize(), 0);
    return type;
  }
  _LomixLabel m_label;
};

// A line end is the offset just past the line's last character, and the next line starts two
// further on. In "A\r\nBB" the first line ends at 1, the break fills 1 and 2, and BB ends at 5. A
// trailing break opens one more, empty line, so "\r\n\r\n" makes three.
TEST_F(TextTypeTest, LinesSplitAtCrLfOnly) {
  struct Case {
    const char* text;
    std::vector<int32_t> ends;
    std::vector<bool> empty;
  } cases[] = {
      {"A\r\nBB", {1, 5}, {false, false}},
      {"A\r\n", {1, 3}, {false, true}},
      {"A\nB", {3}, {false}},
      {"A\rB", {3}, {false}},
      {"\r\n\r\n", {0, 2, 4}, {true, true, true}},
  };
  for (const Case& c : cases) {
    auto type = Make(c.text);
    EXPECT_EQ(type->LineEnds(), c.ends) << c.text;
    // The sizes must agree before the loop below indexes both vectors.
    ASSERT_EQ(type->LineWidths().size(), c.empty.size()) << c.text;
    for (size_t i = 0; i < c.empty.size(); ++i) EXPECT_EQ(type->LineWidths()[i] == 0, c.empty[i]) << c.text;
  }
  auto two = Make("A\r\nBB");
  EXPECT_GT(two->LineHeight(), 0);
  EXPECT_EQ(two->WidestLine(), std::max(two->LineWidths()[0], two->LineWidths()[1]));
  // Null text has no lines at all, unlike a text of bare breaks, which has empty ones.
  auto none = Make(nullptr);
  EXPECT_EQ(none->LineCount(), 0);
}

// An opaque label has a one-pixel margin left and right, hence WidestLine + 2 and an origin of (1,
// 0). The outline takes two more pixels on each of the four sides: both dimensions grow by 4 and
// the origin moves to (3, 2).
TEST_F(TextTypeTest, ATransparentBackgroundAddsRoomForTheOutline) {
  auto opaque = Make("Hello");
  auto clear = Make("Hello", 0.5);
  opaque->SizeFor(nullptr);
  clear->SizeFor(nullptr);
  EXPECT_EQ(clear->BitmapWidth(), opaque->BitmapWidth() + 4);
  EXPECT_EQ(clear->BitmapHeight(), opaque->BitmapHeight() + 4);
  EXPECT_EQ(opaque->BitmapWidth(), opaque->WidestLine() + 2);
  int x = 0, y = 0;
  opaque->TextOrigin(&x, &y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(1, 0));
  clear->TextOrigin(&x, &y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(3, 2));
}

// The label asks for opacity 1, but with all background channels at 0 the type turns it into 0.
// Code that needs the effective opacity must therefore ask the type, not the label.
TEST_F(TextTypeTest, ABlackBackgroundBecomesTransparentWithOutlinedText) {
  m_label.textRed = m_label.textGreen = m_label.textBlue = 1;
  auto type = Make("Hi", 1, 0);
  EXPECT_EQ(type->Opacity(), 0);
  EXPECT_EQ(type->BackgroundArgb(), 0u);
  type->SizeFor(nullptr);
  ASSERT_EQ(type->Create(nullptr), 1);
  std::unique_ptr<CLomixBitmap> bitmap(type->TakeBitmap());
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(SysLomixGetPixel(bitmap.get(), 0, 0), 0u) << "the fill is black";
  bool white = false;
  for (int y = 0; y < bitmap->m_height; ++y)
    for (int x = 0; x < bitmap->m_width; ++x) white |= SysLomixGetPixel(bitmap.get(), x, y) == 0xFFFFFF;
  EXPECT_TRUE(white) << "the text is drawn";
}

TEST_F(TextTypeTest, AnImageLeftOfTheCodeWidensTheBitmap) {
  m_label.horizontalCode = -1;
  auto type = Make("Wide text");
  CLomixBitmap image(40, 10, 24);
  type->SizeFor(&image);
  // The image's 40 pixels are added to the text and its two margin pixels, and the image starts
  // right after the text at WidestLine + 1. The text itself stays at 1.
  EXPECT_EQ(type->BitmapWidth(), type->WidestLine() + 2 + 40);
  int x = 0, y = 0;
  type->ImagePosition(40, 10, &x, &y);
  EXPECT_EQ(x, type->WidestLine() + 1);
  type->TextOrigin(&x, &y);
  EXPECT_EQ(x, 1);

  // Fixed sizes replace the computed ones outright: neither text nor image enlarges the bitmap
  // beyond 100 x 50.
  m_label.fixedWidth = 100;
  m_label.fixedHeight = 50;
  auto fixed = Make("Wide text");
  fixed->SizeFor(&image);
  EXPECT_EQ(std::make_pair(fixed->BitmapWidth(), fixed->BitmapHeight()), std::make_pair(100, 50));
}

TEST_F(TextTypeTest, SharingComparesTextCodesColoursAndSizes) {
  m_label.textGreen = 0.5;
  auto type = Make("Same");
  // A copy of the label is changed one field at a time, so a mismatch can come from that field
  // alone.
  _LomixLabel other = m_label;
  EXPECT_EQ(type->Compare(&other), 1);
  other.textGreen = 0.5005;
  EXPECT_EQ(type->Compare(&other), 1) << "within 0.001";
  other.textGreen = 0.51;
  EXPECT_EQ(type->Compare(&other), 0);
  // Every colour channel tells two textures apart on its own: the same text
  // in white and in cyan is two textures.
  const struct {
    const char* what;
    double _LomixLabel::*channel;
  } channels[] = {{"text red", &_LomixLabel::textRed},     {"text green", &_LomixLabel::textGreen},
                  {"text blue", &_LomixLabel::textBlue},   {"back red", &_LomixLabel::backRed},
                  {"back green", &_LomixLabel::backGreen}, {"back blue", &_LomixLabel::backBlue},
                  {"opacity", &_LomixLabel::backOpacity}};
  // Raised to 0.5 so that the added 0.25 stays within 0 to 1 and far above the 0.001 tolerance.
  m_label.backGreen = m_label.backBlue = 0.5;
  auto coloured = Make("Same", 0.5, 0.5);
  for (const auto& c : channels) {
    other = m_label;
    // The unchanged copy must match first; otherwise the mismatch below would prove nothing about
    // the channel.
    EXPECT_EQ(coloured->Compare(&other), 1) << c.what;
    other.*c.channel += 0.25;
    EXPECT_EQ(coloured->Compare(&other), 0) << c.what;
  }
  // Puts back the background that the first type was built with, since making the second one
  // changed the shared label. Without this the checks below would fail to match on colour,
  // whatever the code or text.
  m_label.backGreen = m_label.backBlue = 0;
  m_label.backRed = m_label.backOpacity = 1;
  other = m_label;
  other.verticalCode = 2;
  EXPECT_EQ(type->Compare(&other), 0);
  other = m_label;
  other.text = const_cast<char*>("same");
  EXPECT_EQ(type->Compare(&other), 0);
  EXPECT_EQ(type->Compare(nullptr), 0);
  auto copy = Make("Same");
  EXPECT_EQ(type->CompareTextType(copy.get()), 1);
  auto none = Make(nullptr);
  EXPECT_EQ(type->CompareTextType(none.get()), 0);
}

// The outline: with a transparent background each line is drawn in the
// background colour around the text before the text itself, unless the
// opacity is exactly -1; the fill is black either way.
TEST_F(TextTypeTest, ATransparentBackgroundOutlinesTheTextInTheBackgroundColour) {
  // Red text on a background of green and blue, with red passed as 0 to Make, so text and outline
  // can be told apart by colour.
  m_label.textRed = 1;
  m_label.backGreen = m_label.backBlue = 1;
  struct Case {
    double opacity;
    bool outline;
  } cases[] = {{0.5, true}, {0, true}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opacity);
    auto type = Make("Outline", c.opacity, 0);
    type->SizeFor(nullptr);
    ASSERT_EQ(type->Create(nullptr), 1);
    std::unique_ptr<CLomixBitmap> bitmap(type->TakeBitmap());
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(SysLomixGetPixel(bitmap.get(), 0, 0), 0u);
    int red = 0, cyan = 0;
    for (int y = 0; y < bitmap->m_height; ++y)
      for (int x = 0; x < bitmap->m_width; ++x) {
        // Pixel values carry red in the lowest byte: 0x0000FF is red and 0xFFFF00 is cyan. Exact
        // comparison leaves out blended edge pixels.
        const unsigned long pixel = SysLomixGetPixel(bitmap.get(), x, y);
        red += pixel == 0x0000FF;
        cyan += pixel == 0xFFFF00;
      }
    EXPECT_GT(red, 0);
    EXPECT_EQ(cyan > 0, c.outline);
  }
}

// An image beside the text is copied to its place; on an opaque background
// its black pixels take the background colour, on a transparent one they
// stay black.
TEST_F(TextTypeTest, AnImageIsCopiedAndItsBlackTakesAnOpaqueBackground) {
  CLomixBitmap image(40, 10, 24);
  ASSERT_EQ(image.CreateSurface(), 1);
  ASSERT_EQ(SysLomixFillRect(&image, 0, 0, 20, 10, 0x00FF00), 1);  // left half green, right half black
  m_label.horizontalCode = -1;
  m_label.backRed = 1;
  // The expected value for the image's black half: red when opaque, since the label's background
  // is red, and black at opacity 0.5.
  for (const auto& [opacity, black] : {std::pair{1.0, 0x0000FFul}, {0.5, 0ul}}) {
    SCOPED_TRACE(opacity);
    m_label.backOpacity = opacity;
    CTextType type(&m_label, 24);
    ASSERT_EQ(type.CalcTextSize(), 0);
    type.SizeFor(&image);
    ASSERT_EQ(type.Create(&image), 1);
    std::unique_ptr<CLomixBitmap> bitmap(type.TakeBitmap());
    int x = 0, y = 0;
    type.ImagePosition(40, 10, &x, &y);
    // Five pixels in lies in the green half (0 to 19), 35 pixels in lies in the black half (20 to
    // 39).
    EXPECT_EQ(SysLomixGetPixel(bitmap.get(), x + 5, y + 5), 0x00FF00u);
    EXPECT_EQ(SysLomixGetPixel(bitmap.get(), x + 35, y + 5), black);
  }
}

// The units digit of the horizontal code keeps the code's sign and places
// the image and the text across; the tens digit justifies; vertical codes
// above 2 place as 1, below -2 as 0. A 4 x 4 image, smaller than the text.
TEST_F(TextTypeTest, PlacementCodesPlaceTheImageAndTheText) {
  struct Case {
    int horizontal, vertical;
    char imageX, textX, imageY, textY;  // 'l'eft/top, 'a'fter the text, 'e'nd-aligned, 'c'entred
  } cases[] = {
      {0, 0, 'l', 'l', 'l', 'l'},   {-1, -1, 'a', 'l', 'a', 'l'}, {-12, -2, 'l', 'e', 'l', 'e'},
      {21, 1, 'e', 'e', 'e', 'e'},  {2, 2, 'c', 'c', 'c', 'c'},   {7, 5, 'e', 'l', 'e', 'l'},
      {-5, -5, 'l', 'l', 'l', 'l'}, {-22, 0, 'l', 'e', 'l', 'l'},
  };
  CLomixBitmap image(4, 4, 24);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.horizontal) + " " + std::to_string(c.vertical));
    m_label.horizontalCode = c.horizontal;
    m_label.verticalCode = c.vertical;
    // Two lines, so that the text's height is the line count times the line height and not one
    // line alone.
    auto type = Make("Placed\r\ntext");
    type->SizeFor(&image);
    const int wide = type->WidestLine(), tall = type->LineCount() * type->LineHeight();
    const int width = type->BitmapWidth(), height = type->BitmapHeight();
    // The text's extent plus two, less the image's 4 pixels, gives the end position; centring
    // halves that. For a text 50 wide: start 0, after 51, end 48, centred 24.
    auto imageAt = [](char p, int text) {
      return p == 'l' ? 0 : p == 'a' ? text + 1 : p == 'e' ? text - 4 + 2 : (text - 4 + 2) / 2;
    };
    int x = 0, y = 0;
    type->ImagePosition(4, 4, &x, &y);
    EXPECT_EQ(x, imageAt(c.imageX, wide));
    EXPECT_EQ(y, imageAt(c.imageY, tall));
    type->TextOrigin(&x, &y);
    // With a width of just wide + 2 the three formulas all give 1; they part once the image or a
    // fixed size widens the bitmap.
    EXPECT_EQ(x, c.textX == 'l' ? 1 : c.textX == 'e' ? width - wide - 1 : 1 + (width - wide - 1) / 2);
    EXPECT_EQ(y, c.textY == 'l' ? 0 : c.textY == 'e' ? height - tall : (height - tall) / 2);
  }
}

}  // namespace

#include "engine/models/types/TextType.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/toolkit/SysBitmap.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"

namespace {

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
  for (const Case& c : cases) EXPECT_EQ(CalcIDX(c.text), c.index) << (c.text ? c.text : "null");
}

class TextTypeTest : public ToolkitFixture {
 protected:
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
    ASSERT_EQ(type->LineWidths().size(), c.empty.size()) << c.text;
    for (size_t i = 0; i < c.empty.size(); ++i) EXPECT_EQ(type->LineWidths()[i] == 0, c.empty[i]) << c.text;
  }
  auto two = Make("A\r\nBB");
  EXPECT_GT(two->LineHeight(), 0);
  EXPECT_EQ(two->WidestLine(), std::max(two->LineWidths()[0], two->LineWidths()[1]));
  auto none = Make(nullptr);
  EXPECT_EQ(none->LineCount(), 0);
}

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
  EXPECT_EQ(type->BitmapWidth(), type->WidestLine() + 2 + 40);
  int x = 0, y = 0;
  type->ImagePosition(40, 10, &x, &y);
  EXPECT_EQ(x, type->WidestLine() + 1);
  type->TextOrigin(&x, &y);
  EXPECT_EQ(x, 1);

  m_label.fixedWidth = 100;
  m_label.fixedHeight = 50;
  auto fixed = Make("Wide text");
  fixed->SizeFor(&image);
  EXPECT_EQ(std::make_pair(fixed->BitmapWidth(), fixed->BitmapHeight()), std::make_pair(100, 50));
}

TEST_F(TextTypeTest, SharingComparesTextCodesColoursAndSizes) {
  m_label.textGreen = 0.5;
  auto type = Make("Same");
  _LomixLabel other = m_label;
  EXPECT_EQ(type->Compare(&other), 1);
  other.textGreen = 0.5005;
  EXPECT_EQ(type->Compare(&other), 1) << "within 0.001";
  other.textGreen = 0.51;
  EXPECT_EQ(type->Compare(&other), 0);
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

}  // namespace

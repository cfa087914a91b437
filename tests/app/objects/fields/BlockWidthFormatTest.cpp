// The block-width format: widths by level, the choice list and the parsing
// of choice texts into metres.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/objects/fields/BlockWidthFormat.h"
#include "tests/app/base/FakeAppServices.h"

namespace block_width_test {

// Each level halves the width of the one before: level 0 is the full 40075016.69 m and level 22 is
// that divided by 2^22, about 9.55 m. Levels outside 0 to 22 give 0.
TEST(BlockWidthFormatTest, WidthsByLevel) {
  CBlockWidthFormat format;
  const struct {
    int level;
    double width;
  } rows[] = {{0, 40075016.68557849}, {1, 20037508.342789244}, {22, 9.55462853564703174}, {23, 0}, {-1, 0}};
  for (const auto& row : rows) EXPECT_DOUBLE_EQ(format.GetBlockWidth(row.level), row.width) << row.level;
  // No view services are set up in this test, and the argument does not scale the answer: the
  // level 0 width comes back.
  EXPECT_DOUBLE_EQ(format.GetBlockWidthForCurMpt(5), 40075016.68557849);
}

TEST(BlockWidthFormatTest, WidthForTheCurrentTerrain) {
  CBlockWidthFormat format;
  orvtest::FakeViewServices view;
  view.geographic = true;
  // In a geographic view the argument counts as degrees: one is 40075016.69 / 360 = 111319.49 m,
  // so 2 gives about 222639 m. Otherwise it passes through unchanged.
  EXPECT_DOUBLE_EQ(format.GetBlockWidthForCurMpt(2.0), 2 * 111319.49079327358);
  EXPECT_EQ(format.GetBlockWidthForCurMpt(0.0), 0.0);
  view.geographic = false;
  EXPECT_DOUBLE_EQ(format.GetBlockWidthForCurMpt(2.0), 2.0);
}

TEST(BlockWidthFormatTest, TheChoiceList) {
  std::vector<std::string> lines;
  std::istringstream list(static_cast<const char*>(CBlockWidthFormat().GetListStr()));
  for (std::string line; std::getline(list, line);) lines.push_back(line);
  // "Auto" and then 22 powers of two, from 2^21 = 2097152 down to 1.
  ASSERT_EQ(lines.size(), 23U);
  EXPECT_EQ(lines[0], "Auto{{0}}");
  EXPECT_EQ(lines[1], "2097 km{{2097152}}");
  EXPECT_EQ(lines[8], "16 km{{16384}}");  // the last above 10 km
  EXPECT_EQ(lines[9], "8192 m{{8192}}");
  EXPECT_EQ(lines[22], "1 m{{1}}");
}

TEST(BlockWidthFormatTest, ParsingChoiceTexts) {
  CBlockWidthFormat format;
  const struct {
    const char* text;
    double metres;
  } rows[] = {
      {"2097 km", 2097000}, {"Auto", 0},  {"8192 m", 8192}, {"50 cm", 0.5}, {"1 m", 1},
      {"0 km", 0},          {"-3 m", 0},  {"12 feet", 0},  {"", 0},        {"nan m", 0},
      {"1e400 km", 0},      {"abc km", 0},
  };
  // The number in the text counts, so "2097 km" gives 2097000, not the list's 2097152. Unknown
  // units and unusable numbers give 0, as "Auto" does.
  for (const auto& row : rows) EXPECT_DOUBLE_EQ(format.GetBlockWidth(CString(row.text)), row.metres) << row.text;
}

}  // namespace block_width_test

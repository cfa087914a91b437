// Generated values: unique values by range and by hash, colour ranges,
// the colour palette, long texts and values far outside their ranges.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "tests/app/layers/classification/ClassificationFixture.h"

namespace orvtest {
namespace {

using GeneratedValueTest = ClassificationTest;

// The generated value of an entry for an attribute v of the given text.
int Generate(CClassificationUniqeValue& entry, const std::string& text) {
  entry.SetAttrFormula("v", 1);
  return entry.GetGeneratedValue(Attributes("<v t=\"0\">" + text + "</v>").get()).ToInt();
}

struct RangeRow {
  const char* start;
  const char* end;
  double minimum;
  double maximum;
  const char* text;
  int value;
};

// Each row's generated value from a new entry of kind T.
template <class T, std::size_t N>
void ExpectGenerated(const RangeRow (&rows)[N]) {
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.start) + ".." + row.end + " " + row.text);
    T entry;
    entry.SetRange(CFieldVariant::Text(row.start), CFieldVariant::Text(row.end), row.minimum, row.maximum);
    EXPECT_EQ(Generate(entry, row.text), row.value);
  }
}

TEST_F(GeneratedValueTest, UniqueValues) {
  const RangeRow rows[] = {
      {"0", "255", 0, 100, "50", 127},
      {"0", "255", 0, 100, "400", 255},
      {"0", "255", 0, 100, "x", 0},
      {"10", "20", 0, 0, "abc", 18},
      {"0", "0", 0, 0, "abc", 29108},
      // An end below its start: a hash stays between the two.
      {"20", "10", 0, 0, "abc", 12},
      // With an input range, a result above the end is the end itself and
      // nothing limits a result below the start.
      {"255", "0", 0, 100, "50", 0},
      {"255", "0", 0, 100, "400", -765},
      {"255", "0", 0, 100, "-50", 0},
      // Far outside a narrow input range: saturated, not truncated.
      {"0", "1e18", 0, 0.001, "2000000000", INT_MAX},
      {"0", "255", 0, 0.001, "-2000000000", INT_MIN},
      {"0", "1e300", 0, 1e-300, "99999999999999", INT_MAX},
  };
  ExpectGenerated<CClassificationUniqeValue>(rows);
}

TEST_F(GeneratedValueTest, ANumberThatIsNoNumberGivesTheStart) {
  CClassificationUniqeValue entry;
  entry.SetRange(CFieldVariant::Text("5"), CFieldVariant::Text("nan"), 0, 10);
  EXPECT_EQ(Generate(entry, "3"), 5);
}

TEST_F(GeneratedValueTest, ColourRanges) {
  const RangeRow rows[] = {
      {"0", "255", 0, 10, "5", 0x00007F},
      {"0", "255", 0, 10, "-3", 0x000000},
      {"0", "255", 0, 10, "11", 0x0000FF},
      {"0", "255", 0, 10, "10", 0x0000FF},
      {"0", "255", 0, 0, "abc", 0x000026},
      // Green and blue from 0x10 to 0x30 halfway.
      {"1052688", "3158064", 0, 10, "5", 0x202020},
      // Far outside a tiny input range: the end colour.
      {"0", "255", 0, 1e-300, "2000000000", 0x0000FF},
      // A reversed input range gives no position: the start colour.
      {"16", "255", 10, 0, "15", 0x000010},
  };
  ExpectGenerated<CClassificationColorRange>(rows);
}

TEST_F(GeneratedValueTest, PaletteHasTheGivenAndDistinctColours) {
  const auto& palette = CClassificationColorPalette::m_DefaultPal();
  const std::uint32_t first[] = {0x8000FF, 0xE5D800, 0x00FFFF, 0x0080FF, 0x40FF00, 0x992A56, 0x9933E5, 0xFF00FF};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(palette[static_cast<std::size_t>(i)], first[i]) << i;
  EXPECT_EQ(palette[180], 0x808000u);
  EXPECT_EQ(palette[255], 0xC08080u);
  std::set<std::uint32_t> distinct;
  for (std::uint32_t colour : palette) {
    EXPECT_LE(colour, 0xFFFFFFu);
    distinct.insert(colour);
  }
  EXPECT_EQ(distinct.size(), 256u);

  CClassificationColorPalette entry;
  EXPECT_EQ(Generate(entry, "abc"), 0x808000);
}

TEST_F(GeneratedValueTest, LongTextsHashWithoutOverflow) {
  EXPECT_EQ(CClassificationUniqeValue::GetHash("abc"), 29108u);
  // Bytes above 127 count as negative characters: c + c * c stays positive.
  EXPECT_EQ(CClassificationUniqeValue::GetHash("\xff"), 0u);
  EXPECT_EQ(CClassificationUniqeValue::GetHash("\x80"), 16256u);

  // 200,000 characters pass the signed 32-bit range.
  const std::string text(200000, 'z');
  const std::uint32_t hash = 200000u * (122u + 122u * 122u);
  EXPECT_EQ(CClassificationUniqeValue::GetHash(text.c_str()), hash);
  ASSERT_GT(hash, static_cast<std::uint32_t>(INT_MAX));

  CClassificationUniqeValue unique;
  unique.SetRange(CFieldVariant::Text("0"), CFieldVariant::Text("100"), 0, 0);
  EXPECT_EQ(Generate(unique, text), static_cast<int>(hash % 100));

  CClassificationColorRange colours;
  colours.SetRange(CFieldVariant::Text("0"), CFieldVariant::Text("255"), 0, 0);
  EXPECT_EQ(Generate(colours, text), static_cast<int>(hash % 255));

  CClassificationColorPalette palette;
  EXPECT_EQ(static_cast<std::uint32_t>(Generate(palette, text)),
            CClassificationColorPalette::m_DefaultPal()[hash % 256]);
}

TEST_F(GeneratedValueTest, CopiesKeepTheRangeAndColours) {
  CClassificationColorRange range;
  range.SetAttrFormula("v", 1);
  range.SetRange(CFieldVariant::Text("0"), CFieldVariant::Text("255"), 0, 10);
  const std::unique_ptr<CClassification> copy = range.Clone();
  ASSERT_EQ(copy->GetKind(), CClassification::kColorRange);
  auto& colours = static_cast<CClassificationColorRange&>(*copy);
  EXPECT_EQ(Generate(colours, "5"), 0x00007F);
  EXPECT_EQ(colours.m_nDiffRed, 255);
}

}  // namespace
}  // namespace orvtest

// Dash patterns: every named style in both forms, and masks of no name
// turned into their runs of bits.
#include <gtest/gtest.h>

#include <vector>

#include "engine/objects/primitive/LinePattern.h"

namespace {

struct tStyleCase {
  const char* name;
  uint32_t mask;
  std::vector<float> lengths;  // dash first
};

const tStyleCase kStyles[] = {
    {"XLargeDash", LS_XLARGE_DASH, {24, 8}},
    {"LargeDash", LS_LARGE_DASH, {16, 16}},
    {"MediumDash", LS_MEDIUM_DASH, {8, 8}},
    {"SmallDash", LS_SMALL_DASH, {4, 4}},
    {"TinyDash", LS_TINY_DASH, {2, 2}},
    {"Dots", LS_DOTS, {1, 1}},
    {"DashDotDash", LS_DASH_DOT_DASH, {16, 7, 2, 7}},
    {"DashDotDotDash", LS_DASH_DOT_DOT_DASH, {16, 4, 2, 2, 2, 4}},
};

class NamedDashStyle : public testing::TestWithParam<tStyleCase> {};

// A named mask answers its own table, not the runs read from its bits: as
// floats unchanged, as integers with each dash one pixel shorter and each
// gap one longer, times the pen width.
TEST_P(NamedDashStyle, TablesMatchTheMaskInBothForms) {
  const tStyleCase& c = GetParam();
  const float* f = nullptr;
  int n = 0;
  ASSERT_EQ(GDIPLUS_GetPatternAsLenArrayFromBits(c.mask, &f, &n), 1);
  ASSERT_EQ(n, static_cast<int>(c.lengths.size()));
  for (int i = 0; i < n; ++i) EXPECT_EQ(f[i], c.lengths[i]) << i;

  const uint32_t* l = nullptr;
  GDI_GetPatternAsLenArrayFromBits(c.mask, &l, &n, 3);
  ASSERT_EQ(n, static_cast<int>(c.lengths.size()));
  EXPECT_EQ(l, PatternList);
  for (int i = 0; i < n; ++i)
    EXPECT_EQ(l[i], 3 * (i % 2 == 0 ? c.lengths[i] - 1 : c.lengths[i] + 1)) << i;
}

INSTANTIATE_TEST_SUITE_P(Styles, NamedDashStyle, testing::ValuesIn(kStyles),
                         [](const testing::TestParamInfo<tStyleCase>& info) { return info.param.name; });

TEST(DashPattern, SmallDashAtWidthTwo) {
  const uint32_t* l = nullptr;
  int n = 0;
  GDI_GetPatternAsLenArrayFromBits(LS_SMALL_DASH, &l, &n, 2);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(l[0], 6u);
  EXPECT_EQ(l[1], 10u);
}

TEST(DashPattern, UnnamedMasksGiveTheirRunsWithCountEight) {
  const uint32_t* l = nullptr;
  int n = 0;
  GDI_GetPatternAsLenArrayFromBits(0x0000ffffu, &l, &n, 1);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(std::vector<uint32_t>(l, l + 8), (std::vector<uint32_t>{15, 17, 0, 0, 0, 0, 0, 0}));

  // A previous answer does not leak into a mask of fewer runs.
  GDI_GetPatternAsLenArrayFromBits(0x00ff00ffu, &l, &n, 1);
  GDI_GetPatternAsLenArrayFromBits(LS_SOLID, &l, &n, 2);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(std::vector<uint32_t>(l, l + 8), (std::vector<uint32_t>{62, 0, 0, 0, 0, 0, 0, 0}));

  const float* f = nullptr;
  n = -1;
  EXPECT_EQ(GDIPLUS_GetPatternAsLenArrayFromBits(LS_SOLID, &f, &n), 0);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(n, -1);

  ASSERT_EQ(GDIPLUS_GetPatternAsLenArrayFromBits(0x000000f0u, &f, &n), 1);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(f, fPatternList);
  EXPECT_EQ(std::vector<float>(f, f + 8), (std::vector<float>{4, 4, 24, 0, 0, 0, 0, 0}));
}

}  // namespace

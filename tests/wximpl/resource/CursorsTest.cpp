/*
 * Checks the built-in cursors: each listed id must have its hot spot and a 32 by 32 XPM image,
 * while unknown ids and the Win32 cursor calls give null. The data is initialised once before the
 * lookups, and a second initialisation must do no harm.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "wximpl/geometry/Point.h"
#include "wximpl/resource/Resource.h"

namespace {

TEST(Cursors, EveryIdHasItsHotSpotAndA32By32Image) {
  const struct {
    int id;
    int x, y;
  } rows[] = {
      {143, 15, 20},  {148, 15, 20},  {151, 15, 18},  {154, 15, 20},  {160, 15, 20},  {162, 15, 20},
      {164, 15, 20},  {166, 15, 20},  {261, 4, 29},   {483, 15, 18},  {484, 16, 15},  {515, 4, 29},
      {7082, 16, 16}, {7083, 16, 16}, {7100, 16, 16}, {7101, 16, 16},
  };
  cursor_data_init();
  cursor_data_init();  // once only
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    const CPoint* hotspot = cursor_get_hotspot(r.id);
    ASSERT_NE(hotspot, nullptr);
    EXPECT_EQ(*hotspot, CPoint(r.x, r.y));
    const char* const* xpm = cursor_get_data(r.id);
    ASSERT_NE(xpm, nullptr);
    // In XPM this means width, height, number of colours and characters per pixel, so three colour
    // lines follow and the pixel rows start at index 4.
    EXPECT_STREQ(xpm[0], "32 32 3 1");
    EXPECT_STREQ(xpm[1], "  c black");
    EXPECT_STREQ(xpm[2], ". c gray100");
    EXPECT_STREQ(xpm[3], "X c None");
    int black = 0;
    for (int row = 0; row < 32; ++row) {
      const std::string pixels = xpm[4 + row];
      ASSERT_EQ(pixels.size(), 32u);
      EXPECT_EQ(pixels.find_first_not_of(" .X"), std::string::npos);
      for (char c : pixels) black += c == ' ';
    }
    EXPECT_GT(black, 0);
    // Row first, then column: id 143 reads string 24, character 15.
    EXPECT_EQ(xpm[4 + r.y][r.x], ' ');  // the hot spot is on the shape
  }
}

TEST(Cursors, UnknownIdsAndLoadingGiveNothing) {
  EXPECT_EQ(cursor_get_data(0), nullptr);
  EXPECT_EQ(cursor_get_hotspot(144), nullptr);
  // The id travels as the pointer's value.
  EXPECT_EQ(LoadCursor(nullptr, reinterpret_cast<const char*>(143)), nullptr);
  EXPECT_EQ(SetCursor(nullptr), nullptr);
}

}  // namespace

// The font cache with the GUI up: shared fonts per request, the size table,
// the default face, colliding keys and the attribute comparison.
#include <gtest/gtest.h>
#include <wx/font.h>

#include <cstring>

#include "wximpl/gdi/DC.h"
#include "wximpl/gdi/FontCache.h"
#include "wximpl/util/LayerInit.h"

namespace {

// The handle points to the cache's own wxFont. Tests must not delete it, nor use it once the cache
// has been emptied.
wxFont* Font(HFONT handle) { return static_cast<wxFont*>(handle); }

// Passes on the five attributes that the tests vary and gives 0 for all the others.
HFONT Make(int height, int weight, DWORD italic, DWORD underline, const char* face) {
  return CreateFont(height, 0, 0, 0, weight, italic, underline, 0, 0, 0, 0, 0, 0, face);
}

// Starts the layer for each test and takes it down again, which empties the cache. The tests that
// expect an exact FontCacheCount rely on starting from none.
class FontCache : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(WxImplInitialize(), 1);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // display; TearDown still runs.
    ASSERT_TRUE(WxImplHasGui()) << "needs an X display";
  }
  void TearDown() override { WxImplUninitialize(); }
};

TEST_F(FontCache, EqualRequestsShareOneBoldFont) {
  HFONT a = Make(-24, 2, 0, 0, "Arial");
  HFONT b = Make(-24, 2, 0, 0, "Arial");
  // Compares the handles, so the second request must return the very same object and not just an
  // equal font.
  EXPECT_EQ(a, b);
  EXPECT_EQ(Font(a)->GetPointSize(), 18);
  EXPECT_EQ(Font(a)->GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_EQ(FontCacheCount(), 1);
}

// Weights do not follow the usual scale from 100 to 900: 700 comes out normal, and so does 400.
TEST_F(FontCache, OnlyWeightsOneAndTwoAreBold) {
  EXPECT_EQ(Font(Make(-24, 1, 0, 0, "Sans"))->GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_EQ(Font(Make(-24, 400, 0, 0, "Sans"))->GetWeight(), wxFONTWEIGHT_NORMAL);
  EXPECT_EQ(Font(Make(-24, 700, 0, 0, "Sans"))->GetWeight(), wxFONTWEIGHT_NORMAL);
}

// Most rows are three quarters of the height, rounded: 24 gives 18, and 37 gives 27.75 and so 28.
// The sign matters, since a height of 24 without the minus gives 12, as 0 does.
TEST_F(FontCache, SizeTable) {
  const struct {
    int height;
    int points;
  } rows[] = {{-96, 72}, {-64, 48}, {-48, 36}, {-37, 28}, {-35, 26}, {-32, 24}, {-29, 22},
              {-27, 20}, {-24, 18}, {-21, 16}, {-19, 14}, {-15, 11}, {-13, 10}, {-12, 9},
              {-11, 8},  {-16, 12}, {0, 12},   {24, 12}};
  for (const auto& row : rows) {
    EXPECT_EQ(font_convert_size(row.height), row.points) << row.height;
    EXPECT_EQ(Font(Make(row.height, 0, 0, 0, "Sans"))->GetPointSize(), row.points) << row.height;
  }
}

TEST_F(FontCache, NullFaceMakesTheDefaultFace) {
  EXPECT_EQ(ascii_str_sum(nullptr), 0);
  EXPECT_EQ(Font(Make(-16, 0, 0, 0, nullptr))->GetFaceName(), "Sans");
}

TEST_F(FontCache, FacesDifferingOnlyInCaseShareOneFont) {
  // The sum ignores case, and the search for a font has to as well. wxCompareFonts does not:
  // further down, "Sans" and "sans" count as different.
  EXPECT_EQ(ascii_str_sum("Arial"), ascii_str_sum("ARIAL"));
  EXPECT_EQ(Make(-16, 0, 0, 0, "Arial"), Make(-16, 0, 0, 0, "ARIAL"));
  EXPECT_EQ(FontCacheCount(), 1);
}

// Letters count 1 to 26 in either case, other characters their byte value: "a b" gives 1 + 32 + 2
// = 35. The byte 0xe9 must count as 233, not as the -23 it would be in a signed char.
TEST_F(FontCache, FaceSumCountsLettersByTheirPlace) {
  EXPECT_EQ(ascii_str_sum("aZ"), 1 + 26);
  EXPECT_EQ(ascii_str_sum("a b"), 1 + ' ' + 2);
  EXPECT_EQ(ascii_str_sum("\xe9"), 0xe9);
}

// Requests whose weighted keys are equal still get fonts of their own.
TEST_F(FontCache, CollidingAttributesGiveTheirOwnFonts) {
  const struct {
    int height;
    int weight;
    DWORD italic;
    DWORD underline;
    int points;
  } pairs[][2] = {
      {{-24, 1, 0, 0, 18}, {-13, 2, 1, 1, 10}},  // 18 pt bold / 10 pt bold italic underlined
      {{-19, 0, 0, 0, 14}, {-12, 2, 1, 0, 9}},   // 14 pt regular / 9 pt bold italic
  };
  for (const auto& pair : pairs) {
    // Both fonts are made before either is asked for again, so the second must not have taken the
    // place of the first.
    HFONT fonts[2];
    for (int i = 0; i < 2; ++i) {
      fonts[i] = Make(pair[i].height, pair[i].weight, pair[i].italic, pair[i].underline, "Sans");
    }
    ASSERT_NE(fonts[0], fonts[1]);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(Font(fonts[i])->GetPointSize(), pair[i].points);
      // Nonzero stands for bold only because the table uses no weights but 0, 1 and 2.
      EXPECT_EQ(Font(fonts[i])->GetWeight() == wxFONTWEIGHT_BOLD, pair[i].weight != 0);
      EXPECT_EQ(Font(fonts[i])->GetStyle() == wxFONTSTYLE_ITALIC, pair[i].italic != 0);
      EXPECT_EQ(Font(fonts[i])->GetUnderlined(), pair[i].underline != 0);
      // Asked again, each request finds its own font.
      EXPECT_EQ(Make(pair[i].height, pair[i].weight, pair[i].italic, pair[i].underline, "Sans"),
                fonts[i]);
    }
  }
}

TEST_F(FontCache, FacesWithOneKeyStayFindable) {
  // 1 + 2 for "ab" equals 3 for "c", so the sums match and only the names can tell the two faces
  // apart.
  ASSERT_EQ(ascii_str_sum("ab"), ascii_str_sum("c"));
  HFONT ab = Make(-16, 0, 0, 0, "ab");
  HFONT c = Make(-16, 0, 0, 0, "c");
  EXPECT_NE(ab, c);
  // A search that missed its entry would add a font in each round, which the comparison of handles
  // and the final count of 2 would show.
  for (int round = 0; round < 10; ++round) {
    EXPECT_EQ(Make(-16, 0, 0, 0, "ab"), ab);
    EXPECT_EQ(Make(-16, 0, 0, 0, "c"), c);
  }
  EXPECT_EQ(FontCacheCount(), 2);
}

TEST_F(FontCache, CompareFontsByAttributes) {
  HFONT base = Make(-16, 0, 0, 0, "Sans");
  // Fonts made outside the cache, so that equal attributes are distinct objects.
  wxFont same(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Sans");
  wxFont size(14, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Sans");
  wxFont bold(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Sans");
  wxFont italic(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_NORMAL, false, "Sans");
  wxFont under(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, true, "Sans");
  wxFont face(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Serif");
  wxFont caseOnly(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                  "sans");
  wxFont invalid;
  const struct {
    const char* what;
    void* other;
    int equal;
  } rows[] = {
      {"null", nullptr, 0},          {"itself", base, 1},
      {"same attributes", &same, 1}, {"point size", &size, 0},
      {"weight", &bold, 0},          {"style", &italic, 0},
      {"underline", &under, 0},      {"face", &face, 0},
      {"face case", &caseOnly, 0},   {"invalid font", &invalid, 0},
  };
  // Compared in both directions, so null and the invalid font get their turn on either side.
  for (const auto& row : rows) {
    EXPECT_EQ(wxCompareFonts(base, row.other), row.equal) << row.what;
    EXPECT_EQ(wxCompareFonts(row.other, base), row.equal) << row.what;
  }
  // Two nulls are not equal, although one font compared with itself is.
  EXPECT_EQ(wxCompareFonts(nullptr, nullptr), 0);
}

TEST_F(FontCache, EmptyingDeletesEveryFont) {
  Make(-16, 0, 0, 0, "Sans");
  Make(-24, 0, 0, 0, "Serif");
  FontCacheEmpty();
  EXPECT_EQ(FontCacheCount(), 0);
  // The cache stays usable after emptying: this request can no longer be met by the deleted font
  // and makes a new one.
  EXPECT_EQ(Font(Make(-16, 0, 0, 0, "Sans"))->GetPointSize(), 12);
}

}  // namespace

namespace {

// Widths depend on the fonts installed, so the test compares two texts and expects no fixed
// numbers.
TEST_F(FontCache, TextExtentMeasuresInTheDefaultFont) {
  const CSize short_ = CDC().GetTextExtent("ab");
  const CSize long_ = CDC().GetTextExtent("abcdef");
  EXPECT_GT(short_.cx, 0);
  EXPECT_GT(short_.cy, 0);
  EXPECT_GT(long_.cx, short_.cx);
}

}  // namespace

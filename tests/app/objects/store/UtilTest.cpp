// The string helper's searches and deletions, and the font manager.
#include <gtest/gtest.h>

#include <string>

#include "app/objects/util/FontManager.h"
#include "app/objects/util/MediaAddress.h"
#include "app/objects/util/StringEx.h"
#include "wximpl/gdi/FontCache.h"

namespace {

std::string S(const CString& text) { return static_cast<const char*>(text); }

TEST(StringExTest, MidBetweenMarkerTexts) {
  struct tRow {
    const char* text;
    int keepFirst, keepSecond;
    const char* expected;
  } const rows[] = {
      {"x<b>word</b>y", 0, 0, "word"},
      {"x<b>word</b>y", 1, 1, "<b>word</b>"},
      {"x<b>word</b>y", 1, 0, "<b>word"},
      {"x<b>word</b>y", 0, 1, "word</b>"},
      {"x</b>y<b>word", 0, 0, ""},   // the second marker only before the first
      {"xword</b>y", 1, 1, ""},      // no first marker
      {"", 0, 0, ""},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(S(CStringEx(CString(row.text)).Mid(CString("<b>"), CString("</b>"), row.keepFirst, row.keepSecond)),
              row.expected);
  }
}

TEST(StringExTest, MidBetweenCharacters) {
  struct tRow {
    const char* text;
    int keepFirst, keepSecond;
    const char* expected;
  } const rows[] = {
      {"f(abc)g", 0, 0, "abc"},
      {"f(abc)g", 1, 1, "(abc)"},
      {"f(abc)g", 1, 0, "(abc"},
      {"f(abc)g", 0, 1, "abc)"},
      {"f(abc", 0, 0, ""},   // no closing character
      {"f(abc", 1, 0, "("},  // no closing character, the first kept
      {"abc)", 0, 0, ""},    // no first character: empty, not a read before the text
      {"abc)", 1, 1, ""},
      {"a)b(c", 0, 0, ""},   // the closing character stands first
      {"()", 0, 0, ""},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " " + std::to_string(row.keepFirst) + std::to_string(row.keepSecond));
    EXPECT_EQ(S(CStringEx(CString(row.text)).Mid('(', ')', row.keepFirst, row.keepSecond)), row.expected);
  }
  EXPECT_EQ(S(CStringEx(CString("key=value")).Mid('=')), "value");
  EXPECT_EQ(S(CStringEx(CString("keyvalue")).Mid('=')), "keyvalue");
}

TEST(StringExTest, Deletions) {
  CStringEx chars(CString("banana"));
  EXPECT_EQ(chars.DeleteAll('a'), -1);
  EXPECT_EQ(S(chars.m_str), "bnn");

  struct tRow {
    const char* text;
    const char* what;
    const char* expected;
  } const stretches[] = {
      {"a b [c d e] f [g h]", " ", "a b [cde] f [gh]"},
      {"x [a b", " ", "x [a b"},  // a start without an end removes nothing
      {"[a b] [c d", " ", "[ab] [c d"},
      {"] a b [", " ", "] a b ["},
      // A text that begins inside the stretch goes, even where it runs past
      // the end marker.
      {"[a b]x", "b]", "[a x"},
      {"[a b]x", "]x", "[a b]x"},
  };
  for (const tRow& row : stretches) {
    SCOPED_TRACE(row.text);
    CStringEx text{CString(row.text)};
    EXPECT_EQ(text.DeleteAll(CString("["), CString(row.what), CString("]")), 0);
    EXPECT_EQ(S(text.m_str), row.expected);
  }

  CStringEx range(CString("aab"));
  EXPECT_EQ(range.DeleteEx(0, 3, 'a'), 2);
  EXPECT_EQ(S(range.m_str), "b");
  CStringEx outside(CString("aXaaXa"));
  EXPECT_EQ(outside.DeleteEx(1, 5, 'a'), 2);
  EXPECT_EQ(S(outside.m_str), "aXXa");
  CStringEx bounds(CString("aaa"));
  EXPECT_EQ(bounds.DeleteEx(-4, 99, 'a'), 3);
}

TEST(StringExTest, XMLDeleteSpacesKeepsTextInsideElements) {
  struct tRow {
    const char* text;
    const char* expected;
  } const rows[] = {
      {"<a>\r\n  <b>text</b>\r\n</a>", "<a><b>text</b></a>"},
      {"<a> <b> x </b> <c/> </a>", "<a><b> x </b><c/> </a>"},  // before a closing tag: kept
      {"no tags", "no tags"},
      {"<a>  <b", "<a>  <b"},  // the "<" at the last position but one stops
      {">", ">"},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.text);
    CStringEx text{CString(row.text)};
    text.XMLDeleteSpaces();
    EXPECT_EQ(S(text.m_str), row.expected);
  }
}

TEST(StringExTest, NumbersBeforeAndAfterMarkers) {
  struct tRow {
    const char* text;
    const char* marker;
    const char* before;
    const char* after;
  } const rows[] = {
      {"h=-12.5m", "m", "-12.5", ""},
      {"h=-12.5m", "=", "", "-12.5"},
      {"h=7", "x", "", ""},
      {"m12", "m", "", "12"},
      {"width 40px", "px", "40", ""},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " / " + row.marker);
    const CStringEx text{CString(row.text)};
    EXPECT_EQ(S(text.GetNumBefor(CString(row.marker))), row.before);
    EXPECT_EQ(S(text.GetNumAfter(CString(row.marker))), row.after);
  }
}

TEST(FontManagerTest, EqualRequestsGiveFontsThatCompareEqual) {
  CFontManager fonts;
  HFONT first = fonts.GetFont("Arial", -16, 1, 0, 0);
  HFONT second = fonts.GetFont("Arial", -16, 1, 0, 0);
  HFONT plain = fonts.GetFont("Arial", -16, 0, 0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CFontManager::CompareFonts(first, second), 1);
  EXPECT_EQ(CFontManager::CompareFonts(first, plain), 0);
  fonts.Clear();
  EXPECT_EQ(fonts.GetCount(), 0);
  // The fonts stay the cache's: a handle taken before Clear still compares.
  EXPECT_EQ(CFontManager::CompareFonts(first, second), 1);
  FontCacheEmpty();  // the platform layer's shut-down
}

TEST(MediaAddressTest, StreamsAreTheAddressesThatBeginWithAStreamScheme) {
  EXPECT_EQ(IsMMS(CString("MMS://host/v")), 1);
  EXPECT_EQ(IsMMS(CString("external:cam")), 1);
  EXPECT_EQ(IsMMS(CString("http://host/mms://v")), 0);
  EXPECT_EQ(IsMMS(CString("c:/video.avi")), 0);
}

}  // namespace

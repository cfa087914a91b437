// The ahead-of-time record parser: a line split into the tag "Default" and
// one tag per name in parentheses, strings kept as one item, integer reads
// per tag, the two reads that leave their output, and spans past the end.
#include "app/base/project/LineProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each tag as "name: item|item|...".
std::vector<std::string> Tags(const CLineProfile& parser, const std::string& line) {
  std::vector<std::string> tags;
  for (int t = 0; t < parser.GetTagCount(); ++t) {
    CTAG tag = *parser.GetTag(t);
    std::string text = std::string(tag.m_szName) + ":";
    for (CPoint span = tag.GetCurrentParam(); span.x >= 0; span = tag.GetCurrentParam())
      text += " " + line.substr(static_cast<std::size_t>(span.x), static_cast<std::size_t>(span.y)) + "|";
    tags.push_back(text);
  }
  return tags;
}

TEST(LineProfile, SplitsLinesIntoTags) {
  const struct {
    std::string line;
    int result;
    std::vector<std::string> tags;
  } cases[] = {
      {"1 2,3 (Lct) 4.5 <{>a (b), c<}> (HT) 7", 1,
       {"Default: 1| 2| 3|", "Lct: 4.5| a (b), c|", "HT: 7|"}},
      {"(A)(B) 1", 1, {"Default:", "A:", "B: 1|"}},
      {"<{><}> x", 1, {"Default: | x|"}},
      {"5(T)6", 1, {"Default: 5|", "T: 6|"}},
      {"1 <{>no end", 0, {}},
      {"", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CLineProfile parser;
    EXPECT_EQ(parser.SetLine(c.line.c_str()), c.result);
    EXPECT_EQ(Tags(parser, c.line), c.tags);
  }
}

TEST(LineProfile, IntegersPerTagAndReadsThatLeaveTheirOutput) {
  CLineProfile parser;
  ASSERT_EQ(parser.SetLine("10 (Lct) 1 2 (HT) 30"), 1);
  int value = -1;
  EXPECT_EQ(parser.GetIntegerFromBuffer(&value), 1);
  EXPECT_EQ(value, 10);
  ASSERT_EQ(parser.SetLabelInBuffer("Lct"), 1);
  EXPECT_EQ(parser.GetIntegerFromBuffer(&value), 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(parser.GetIntegerFromBuffer(&value), 1);
  EXPECT_EQ(value, 2);
  // Past the tag's last item: the output stays.
  EXPECT_EQ(parser.GetIntegerFromBuffer(&value), 0);
  EXPECT_EQ(value, 2);
  ASSERT_EQ(parser.SetLabelInBuffer("HT"), 1);
  EXPECT_EQ(parser.GetIntegerFromBuffer(&value), 1);
  EXPECT_EQ(value, 30);
  // Selecting a tag rewinds it.
  ASSERT_EQ(parser.SetLabelInBuffer("Lct"), 1);
  EXPECT_EQ(parser.GetIntegerFromBuffer(&value), 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(parser.SetLabelInBuffer("Missing"), 0);

  CString text("kept");
  double number = 2.5;
  parser.GetStringFromBuffer(text);
  parser.GetDoubleFromBuffer(&number);
  EXPECT_STREQ(text, "kept");
  EXPECT_EQ(number, 2.5);
}

TEST(LineProfile, SpansPastTheEndAreEmpty) {
  CTAG tag;
  EXPECT_EQ(tag.GetCurrentParam().x, -1);
  tag.m_Params.emplace_back(3, 2);
  CPoint span = tag.GetCurrentParam();
  EXPECT_EQ(span.x, 3);
  EXPECT_EQ(span.y, 2);
  for (int i = 0; i < 3; ++i) {
    span = tag.GetCurrentParam();
    EXPECT_EQ(span.x, -1);
    EXPECT_EQ(span.y, 0);
  }
}

}  // namespace

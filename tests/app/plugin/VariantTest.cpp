// The conversion of the page's values: each page type into each kind an
// argument or property takes, including the whole numbers browsers pass as
// 32-bit integers where a double is meant.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "app/plugin/BVNPVariant.h"
#include "host/browser/Browser.h"

namespace {

struct Case {
  const char* what;
  NPVariant value;
  int asInt;
  double asDouble;
  unsigned char asBool;
  std::string asText;
};

TEST(BVNPVariant, ConvertsEachPageTypeIntoEachKind) {
  const char bytes[] = "abcdef";
  const char withZero[] = {'a', 'b', '\0', 'd'};
  const Case cases[] = {
      {"void", VoidVariant(), 0, 0.0, 0, ""},
      {"null", NullVariant(), 0, 0.0, 0, ""},
      {"true", BoolVariant(true), 0, 0.0, 1, ""},
      {"false", BoolVariant(false), 0, 0.0, 0, ""},
      // Whole numbers are integers in every browser: a double takes them at
      // their value.
      {"integer 10", IntVariant(10), 10, 10.0, 10, ""},
      {"integer -7", IntVariant(-7), -7, -7.0, 0xF9, ""},
      {"integer 256 (low byte 0)", IntVariant(256), 256, 256.0, 0, ""},
      {"double 7.9 truncates", DoubleVariant(7.9), 7, 7.9, 0, ""},
      {"double -7.9 truncates toward zero", DoubleVariant(-7.9), -7, -7.9, 0, ""},
      {"double past the int range", DoubleVariant(1e300), INT_MAX, 1e300, 0, ""},
      {"double below the int range", DoubleVariant(-1e300), INT_MIN, -1e300, 0, ""},
      {"string of stated length 3", StringVariant(bytes, 3), 0, 0.0, 0, "abc"},
      {"string stops at a zero byte", StringVariant(withZero, 4), 0, 0.0, 0, "ab"},
      {"empty string", StringVariant(bytes, 0), 0, 0.0, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(BVNPVariant(c.value)), c.asInt) << c.what;
    EXPECT_EQ(static_cast<double>(BVNPVariant(c.value)), c.asDouble) << c.what;
    EXPECT_EQ(static_cast<unsigned char>(BVNPVariant(c.value)), c.asBool) << c.what;
    BVNPVariant text(c.value);
    EXPECT_EQ(std::string(static_cast<char*>(text)), c.asText) << c.what;
  }
}

TEST(BVNPVariant, NotANumberBecomesZeroAsAnInteger) {
  const NPVariant nan = DoubleVariant(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(static_cast<int>(BVNPVariant(nan)), 0);
}

TEST(BVNPVariant, AWrongTypeClearsTheOkFlag) {
  const NPVariant text = StringVariant("5", 1);
  BVNPVariant v(text);
  EXPECT_EQ(v.IsOk(), 1);
  EXPECT_EQ(static_cast<int>(v), 0);
  EXPECT_EQ(v.IsOk(), 0);
}

}  // namespace

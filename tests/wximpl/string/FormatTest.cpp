// CString::Format with a format text: the typed right-to-left pairing of
// conversions and arguments, and pieces that do not fit their argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wximpl/string/String.h"

namespace {

// Copies GetLength() bytes instead of stopping at a zero, so a wrong length makes the comparison
// fail.
std::string Bytes(const CString& s) { return std::string(static_cast<const char*>(s), s.GetLength()); }

// Calls Format with the arguments in the first positions, the rest empty.
void FormatWith(CString& s, const char* format, const std::vector<val_wrapper>& a) {
  // Format takes its arguments by position, so the copy is padded with default val_wrapper values,
  // the empty positions, until p[19] exists.
  std::vector<val_wrapper> p(a);
  p.resize(20);
  s.Format(format, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11], p[12], p[13], p[14],
           p[15], p[16], p[17], p[18], p[19]);
}

// Builds a valid integer argument and then overwrites its kind, so the table can check that such
// an argument empties its piece: "a%db" gives "a".
val_wrapper InvalidKind() {
  val_wrapper w(5);
  w.kind = 9;
  return w;
}

struct FormatCase {
  const char* what;
  const char* format;
  std::vector<val_wrapper> args;
  std::string expected;
};

// Conversions pair with arguments from the right: "%d %d %d" with 1 and 2 gives 2 to the last, 1
// to the middle, and the leftmost is copied as written.
TEST(CStringFormat, CasesTable) {
  const CString text("text");
  // A piece is a conversion with the text up to the next one, and a bad pairing drops all of it:
  // "%d:%s:%d" with 1, 2, 3 loses "%s:" and gives "1:3". A narrower conversion keeps the low bits:
  // 5000000000 with "%d" gives 5000000000 - 4294967296 = 705032704, and 70000 with "%hd" gives
  // 70000 - 65536 = 4464.
  const std::vector<FormatCase> cases = {
      {"one argument per conversion", "%u_%u", {3u, 7u}, "3_7"},
      {"arguments short: the left conversion stays", "%u_%u", {7u}, "%u_7"},
      {"arguments short by one of three", "%d %d %d", {1, 2}, "%d 1 2"},
      {"surplus arguments at the left are ignored", "%d", {1, 2}, "2"},
      {"empty positions are skipped", "%d-%d", {1, val_wrapper(), 2}, "1-2"},
      {"%% after the first conversion becomes %",
       "Calculating Threat Dome (%d%% completed)%c%cPress ESC to Abort",
       {40ul, 13, 10},
       "Calculating Threat Dome (40% completed)\r\nPress ESC to Abort"},
      {"%% before the first conversion stays", "100%% of %d", {5}, "100%% of 5"},
      {"%% in a format without arguments stays", "100%% sure", {}, "100%% sure"},
      {"conversion without arguments stays", "%d and %s", {}, "%d and %s"},
      {"odd run: pairs then the conversion", "%%%d", {5}, "%5"},
      {"trailing %% after a conversion", "%d%%", {50}, "50%"},
      {"double with a width and precision", "%5.4f", {3.14159265}, "3.1416"},
      {"double with %lf", "%lf", {2.5}, "2.500000"},
      {"float widened to double", "%.2f", {1.5f}, "1.50"},
      {"exponent form", "%.1e", {1500.0}, "1.5e+03"},
      {"char with %c", "[%c]", {'A'}, "[A]"},
      {"int with %c", "[%c]", {66}, "[B]"},
      {"texts, one a CString", "%s and %s", {"a", text}, "a and text"},
      {"text width and precision", "[%5s|%-3d|%.3s]", {"ab", 7, "abcdef"}, "[   ab|7  |abc]"},
      {"null text", "%s", {static_cast<const char*>(nullptr)}, "(null)"},
      {"negative long with %ld", "%ld", {-5l}, "-5"},
      {"unsigned long with %lu", "%lu", {4000000000ul}, "4000000000"},
      {"64-bit unsigned long with %lu", "%lu", {5000000000ul}, "5000000000"},
      {"64-bit value with %d prints its low 32 bits", "%d", {5000000000ul}, "705032704"},
      {"long long with %lld", "%lld", {-5000000000ll}, "-5000000000"},
      {"int widened for %lld", "%lld", {-5}, "-5"},
      {"int with %lu stays 32 bits", "%lu", {-1}, "4294967295"},
      {"hex", "%x/%08X", {255u, 0xBEEFu}, "ff/0000BEEF"},
      {"short conversion truncates as printf", "%hd", {70000}, "4464"},
      {"unsigned conversion of a negative int", "%u", {-1}, "4294967295"},
      // Conversions that do not fit their argument make the piece empty.
      {"%s with a number", "[%s]", {5}, "["},
      {"%d with a text", "[%d]", {"x"}, "["},
      {"%d with a double", "<%d>", {1.0}, "<"},
      {"%f with an int", "<%f>", {1}, "<"},
      {"swapped arguments", "[%d][%s]", {"x", 5}, "["},
      {"%n", "a%nb", {5}, "a"},
      {"long double length with an integer", "a%Ldb", {5}, "a"},
      {"width from an argument", "a%*db", {5}, "a"},
      {"long double", "a%Lfb", {1.0}, "a"},
      {"wide text", "a%lsb", {"x"}, "a"},
      {"unknown conversion", "a%yb", {5}, "a"},
      {"positional argument", "a%1$db", {5}, "a"},
      {"percent at the end", "50%", {5}, "50"},
      {"invalid kind", "a%db", {InvalidKind()}, "a"},
      {"only the unfit piece is empty", "%d:%s:%d", {1, 2, 3}, "1:3"},
  };
  for (const FormatCase& c : cases) {
    // The old text shows that Format replaces the content instead of appending to it.
    CString s("old");
    FormatWith(s, c.format, c.args);
    EXPECT_EQ(Bytes(s), c.expected) << c.what << ": \"" << c.format << "\"";
  }
}

TEST(CStringFormat, NullFormatLeavesTheStringUnchanged) {
  CString s("kept");
  // Arguments are given as well, so the null format alone has to stop the call.
  s.Format(static_cast<const char*>(nullptr), 1, 2);
  EXPECT_EQ(Bytes(s), "kept");
}

TEST(CStringFormat, ArgumentsMayPointIntoTheStringItself) {
  CString s("abc");
  // Both arguments read the text that the call replaces, so the result has to be complete before
  // the old characters are released or overwritten.
  s.Format("%s-%s", s, static_cast<const char*>(s));
  EXPECT_EQ(Bytes(s), "abc-abc");
}

TEST(CStringFormat, LongResultsAreWhole) {
  // With the brackets the result has 5002 characters, enough to expose a small fixed work buffer.
  std::string big(5000, 'x');
  CString s;
  s.Format("<%s>", big.c_str());
  EXPECT_EQ(Bytes(s), "<" + big + ">");
}

TEST(CStringFormat, TwentyArguments) {
  CString s;
  // Fills all the positions that FormatWith passes, so there is no empty one to skip; a lost or
  // swapped argument would change the digits.
  s.Format("%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d", 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0);
  EXPECT_EQ(Bytes(s), "12345678901234567890");
}

}  // namespace

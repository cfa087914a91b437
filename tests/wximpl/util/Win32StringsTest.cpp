// The Win32 string functions; the bounded copy runs on exactly sized heap
// buffers, so the address sanitizer catches any write outside them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "wximpl/util/Win32Strings.h"

namespace {

// The strcmp contract fixes only the sign of a result, so magnitudes are folded to -1, 0 or 1
// before comparing.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(Win32Strings, BoundedCopyStaysInItsBuffer) {
  const char* ten = "0123456789";
  struct Row {
    int n;
    const char* expected;  // null: nothing written
  };
  // The count n includes the terminator: 4 leaves room for "012" and its zero, 11 fits all ten
  // digits exactly, and 20 leaves ten bytes that must all be zero.
  const Row rows[] = {{-1, nullptr}, {0, nullptr}, {1, ""}, {4, "012"}, {11, "0123456789"}, {20, "0123456789"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.n);
    // A count of 0 or less still gets one byte, so there is a marker to show that nothing was
    // written.
    const size_t size = row.n > 0 ? static_cast<size_t>(row.n) : 1;
    std::unique_ptr<char[]> buffer(new char[size]);
    std::memset(buffer.get(), 'x', size);
    EXPECT_EQ(lstrcpyn(buffer.get(), ten, row.n), buffer.get());
    if (row.expected) {
      EXPECT_STREQ(buffer.get(), row.expected);
      // Zeros from the text's end to the last byte, dst[n - 1] included.
      for (size_t i = std::strlen(row.expected); i < size; ++i) EXPECT_EQ(buffer[i], '\0') << i;
    } else {
      EXPECT_EQ(buffer[0], 'x');
    }
  }
}

TEST(Win32Strings, CopyAndLength) {
  char buffer[8];
  EXPECT_EQ(lstrcpy(buffer, "abc"), buffer);
  EXPECT_STREQ(buffer, "abc");
  char source[] = "xyz";  // the overload for two non-const texts copies too
  EXPECT_EQ(lstrcpy(buffer, source), buffer);
  EXPECT_STREQ(buffer, "xyz");
  EXPECT_EQ(lstrlen("hello"), 5);
  EXPECT_EQ(lstrlen(""), 0);
  EXPECT_EQ(lstrlen(nullptr), 0);
}

TEST(Win32Strings, ComparisonsHaveStrcmpsSign) {
  struct Row {
    const char* a;
    const char* b;
  };
  const Row rows[] = {{"a", "b"}, {"b", "a"}, {"abc", "abc"}, {"abc", "ab"}, {"", "a"}, {"A", "a"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " vs " + row.b);
    EXPECT_EQ(Sign(lstrcmp(row.a, row.b)), Sign(std::strcmp(row.a, row.b)));
  }
  struct CaseRow {
    const char* a;
    const char* b;
    size_t n;
    int sign;
  };
  // Six characters of HEADER1 and header2 match once case is ignored; the seventh compares '1'
  // with '2' and gives -1. A count of 10 stops at the terminators of "abc", and a count of 0
  // compares nothing.
  const CaseRow caseRows[] = {
      {"HEADER1", "header2", 6, 0}, {"HEADER1", "header2", 7, -1}, {"abc", "ABD", 3, -1},
      {"abd", "ABC", 3, 1},         {"abc", "ABC", 10, 0},         {"x", "y", 0, 0},
  };
  for (const CaseRow& row : caseRows) {
    SCOPED_TRACE(std::string(row.a) + " vs " + row.b);
    EXPECT_EQ(Sign(strnicmp(row.a, row.b, row.n)), row.sign);
  }
}

TEST(Win32Strings, LowerInPlaceAndDuplicate) {
  char text[] = "MiXeD 1 Ä";
  EXPECT_EQ(_strlwr(text), text);
  // Only the ASCII letters change; the non-ASCII one must come through as it was.
  EXPECT_STREQ(text, "mixed 1 Ä");
  EXPECT_EQ(_strlwr(nullptr), nullptr);

  EXPECT_EQ(_tcsdup(nullptr), nullptr);
  char* copy = _tcsdup("copy me");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "copy me");
  // The duplicate belongs to the caller and is released with free, not delete[].
  std::free(copy);
}

}  // namespace

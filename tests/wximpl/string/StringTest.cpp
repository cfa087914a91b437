// CString operations other than Format and the string table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "wximpl/string/String.h"

namespace {

// Takes the length from GetLength(), because several tests compare texts with a zero inside, which
// a plain C string comparison would cut short.
std::string Bytes(const CString& s) { return std::string(static_cast<const char*>(s), s.GetLength()); }

TEST(CString, Construction) {
  EXPECT_TRUE(CString().IsEmpty());
  EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
  // Without a length the text ends at the zero, giving "ab"; with the length 4 the zero and the
  // 'c' behind it belong to the text.
  const unsigned char bytes[] = {'a', 'b', 0, 'c'};
  EXPECT_EQ(Bytes(CString(bytes)), "ab");
  EXPECT_EQ(Bytes(CString(bytes, 4ul)), std::string("ab\0c", 4));
  CString a("abc");
  CString b(a);
  // A change to the copy must not show in the source, whether or not the two share storage until
  // then.
  b.SetAt(0, 'x');
  EXPECT_EQ(Bytes(a), "abc");
  EXPECT_EQ(Bytes(b), "xbc");
  a = b;
  EXPECT_EQ(Bytes(a), "xbc");
}

// Positions outside the text are clamped, not refused: a negative start counts as 0, a start past
// the end gives an empty text, and a count that is too large stops at the end, so Mid(4, 10) of
// six characters gives the last two.
TEST(CString, MidFollowsItsExamples) {
  const CString s("abcdef");
  EXPECT_EQ(Bytes(s.Mid(2)), "cdef");
  EXPECT_EQ(Bytes(s.Mid(-1, 2)), "ab");
  EXPECT_EQ(Bytes(s.Mid(1, 0)), "");
  EXPECT_EQ(Bytes(s.Mid(10)), "");
  EXPECT_EQ(Bytes(s.Mid(4, 10)), "ef");
  EXPECT_EQ(Bytes(s.Mid(10, 2)), "");
  EXPECT_EQ(Bytes(s.Left(2)), "ab");
  EXPECT_EQ(Bytes(s.Left(100)), "abcdef");
  EXPECT_EQ(Bytes(s.Right(2)), "ef");
  EXPECT_EQ(Bytes(s.Right(100)), "abcdef");
  EXPECT_EQ(Bytes(s.Right(-1)), "");
}

TEST(CString, Trims) {
  CString s(" \t a b \n ");
  s.TrimLeft();
  EXPECT_EQ(Bytes(s), "a b \n ");
  s.TrimRight();
  EXPECT_EQ(Bytes(s), "a b");

  CString c("xxx");
  c.TrimRight('x');
  EXPECT_EQ(Bytes(c), "x");  // the first character stays
  CString d("xxx");
  d.TrimLeft('x');
  EXPECT_EQ(Bytes(d), "");
  CString e("xaxx");
  e.TrimRight('x');
  EXPECT_EQ(Bytes(e), "xa");

  // A text argument is a set of characters, not a prefix or suffix: "+-" removes the leading "-+"
  // although the order differs.
  CString f("-+a+-");
  f.TrimLeft("+-");
  EXPECT_EQ(Bytes(f), "a+-");
  f.TrimRight("+-");
  EXPECT_EQ(Bytes(f), "a");
  // The set form may remove the whole text, unlike TrimRight with a single character, which leaves
  // "x" of "xxx".
  CString g("+-+");
  g.TrimRight("+-");
  EXPECT_EQ(Bytes(g), "");
}

TEST(CString, ReplaceDeleteInsert) {
  CString word("banana");
  EXPECT_EQ(word.Replace('a', 'b'), 3);
  EXPECT_EQ(word.Find('a'), -1);
  EXPECT_EQ(Bytes(word), "bbnbnb");

  CString t("aaa");
  // The match at 0 becomes "a" and the scan goes on at index 2, where the single 'a' left is no
  // match: one replacement, result "aa".
  EXPECT_EQ(t.Replace("aa", "a"), 1);  // replaced text is not scanned again
  EXPECT_EQ(Bytes(t), "aa");
  CString u("a.b.c");
  EXPECT_EQ(u.Replace(".", "::"), 2);
  EXPECT_EQ(Bytes(u), "a::b::c");
  // An empty search text counts as no match, so there is no endless replacement.
  EXPECT_EQ(u.Replace("", "x"), 0);

  CString d("abcdef");
  // Delete returns 0 even when it removes characters, so its result is not the new length; Insert
  // below does return the new length.
  EXPECT_EQ(d.Delete(0, 2), 0);
  EXPECT_EQ(Bytes(d), "cdef");
  EXPECT_EQ(d.Delete(2, 100), 0);
  EXPECT_EQ(Bytes(d), "cd");
  EXPECT_EQ(d.Delete(10, 1), 0);
  EXPECT_EQ(Bytes(d), "cd");

  CString i("c");
  EXPECT_EQ(i.Insert(0, "ab"), 3);
  EXPECT_EQ(Bytes(i), "abc");
  // An index past the end appends.
  EXPECT_EQ(i.Insert(100, "d"), 4);
  EXPECT_EQ(Bytes(i), "abcd");
}

// The space between 'a' and 'b' stays, so the result is not the span before the first excluded
// character.
TEST(CString, SpanExcludingRemovesOnlyTheEnds) {
  EXPECT_EQ(Bytes(CString("  a b  ").SpanExcluding(" ")), "a b");
  EXPECT_EQ(Bytes(CString("   ").SpanExcluding(" ")), "");
  EXPECT_EQ(Bytes(CString("xy").SpanExcluding(" ")), "xy");
}

TEST(CString, Finding) {
  const CString s("abcabc");
  EXPECT_EQ(s.Find('b'), 1);
  EXPECT_EQ(s.ReverseFind('b'), 4);
  EXPECT_EQ(s.Find('z'), -1);
  // The result counts from the start of the text, not from the start index. A start that is
  // negative or past the end gives -1 and is not clamped as in Mid.
  EXPECT_EQ(s.Find('a', 1), 3);
  EXPECT_EQ(s.Find('a', -1), -1);
  EXPECT_EQ(s.Find('a', 50), -1);
  EXPECT_EQ(s.Find("ca"), 2);
  EXPECT_EQ(s.Find("bc", 2), 4);
  EXPECT_EQ(s.Find("bc", -2), -1);
  EXPECT_EQ(s.Find("zz"), -1);
  // Gives the earliest position in the text, whatever the order of the set: 'x' is absent and 'c'
  // is first at 2.
  EXPECT_EQ(s.FindOneOf("xc"), 2);
  EXPECT_EQ(s.FindOneOf(CString("yz")), -1);
}

TEST(CString, Comparisons) {
  const CString s("abc");
  EXPECT_LT(s.Compare("abd"), 0);
  EXPECT_GT(s.Compare(CString("ab")), 0);
  EXPECT_EQ(s.Compare("abc"), 0);
  EXPECT_GT(CString("\xe9").Compare("a"), 0);  // bytes compare unsigned
  EXPECT_EQ(s.CompareNoCase("ABC"), 0);
  EXPECT_LT(s.CompareNoCase(CString("ABD")), 0);

  std::string other("abc");
  // A non-const pointer must compare by characters too, just like a literal.
  char* mutableText = other.data();
  EXPECT_TRUE(s == "abc");
  EXPECT_TRUE(s == mutableText);
  EXPECT_TRUE(s == CString("abc"));
  EXPECT_FALSE(s != "abc");
  EXPECT_TRUE(s != "abd");
  EXPECT_FALSE(s != mutableText);
  EXPECT_TRUE("abc" == s);  // characters, not pointers
  EXPECT_FALSE("abc" != s);
  EXPECT_TRUE(s < "abd");
  EXPECT_TRUE(s <= "abc");
  EXPECT_FALSE(s < "abc");
}

TEST(CString, ChangingOperations) {
  CString s("Ab");
  s += "c";
  s += 'd';
  s += CString("E");
  EXPECT_EQ(Bytes(s), "AbcdE");
  // MakeLower changes s itself and its result can be used at once; the MakeUpper that follows
  // works on the lowered text.
  EXPECT_EQ(Bytes(s.MakeLower()), "abcde");
  s.MakeUpper();
  EXPECT_EQ(Bytes(s), "ABCDE");
  s.MakeReverse();
  EXPECT_EQ(Bytes(s), "EDCBA");
  EXPECT_EQ(s.GetAt(0), 'E');
  EXPECT_EQ(s.GetAt(5), '\0');  // the terminating zero
  s.SetAt(99, 'x');             // outside the text: ignored
  EXPECT_EQ(Bytes(s), "EDCBA");
  s.Empty();
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.length(), 0);

  EXPECT_EQ(Bytes(CString("a") + CString("b")), "ab");
  EXPECT_EQ(Bytes(CString("a") + "b"), "ab");
  EXPECT_EQ(Bytes(CString("a") + 'b'), "ab");
  EXPECT_EQ(Bytes("a" + CString("b")), "ab");

  // The copy belongs to the caller and outlives the temporary string; it has to be freed with
  // delete[].
  char* copy = CString("sys").AllocSysString();
  EXPECT_STREQ(copy, "sys");
  delete[] copy;
}

TEST(CString, GetBufferKeepsTheTextUntilReleased) {
  CString s("abcdef");
  // The lent block is separate from the text and holds the first three characters and a zero, so
  // four bytes can be read.
  char* buffer = s.GetBuffer(3);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(std::string(buffer, 4), std::string("abc\0", 4));
  EXPECT_EQ(Bytes(s), "abcdef");  // still the old text while lent
  std::memcpy(buffer, "xy", 3);   // two characters and a zero
  // With -1 the new length is found by looking for the zero, here at index 2.
  s.ReleaseBuffer(-1);
  EXPECT_EQ(Bytes(s), "xy");

  CString t("abcdef");
  buffer = t.GetBuffer(3);
  std::memcpy(buffer, "xy", 3);
  // An explicit length is taken as it is, so the zero at index 2 becomes part of the text.
  t.ReleaseBuffer(3);
  EXPECT_EQ(Bytes(t), std::string("xy\0", 3));  // exactly three bytes
  EXPECT_EQ(t.GetLength(), 3);
}

TEST(CString, ReleaseBufferClampsToTheLentLength) {
  CString s("abcdef");
  char* buffer = s.GetBuffer(2);
  buffer[0] = 'p';
  buffer[1] = 'q';
  s.ReleaseBuffer(1000);  // would read past the lent block
  EXPECT_EQ(Bytes(s), "pq");

  CString t("abc");
  buffer = t.GetBuffer(2);
  // Without a zero in the block, the search made for -1 must still stop at the two lent
  // characters.
  buffer[0] = buffer[1] = buffer[2] = 'z';  // even the terminating slot
  t.ReleaseBuffer(-1);
  EXPECT_EQ(Bytes(t), "zz");
}

TEST(CString, BufferEdges) {
  CString s("abc");
  EXPECT_EQ(s.GetBuffer(-1), nullptr);
  s.ReleaseBuffer(-1);  // nothing lent: nothing happens
  EXPECT_EQ(Bytes(s), "abc");

  char* empty = s.GetBuffer(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], '\0');
  s.ReleaseBuffer(-1);
  EXPECT_EQ(Bytes(s), "");

  CString big("ab");
  char* buffer = big.GetBuffer(10);
  // Two characters are copied and the other nine bytes are zero, eleven in all: ten for text and
  // one for the terminator, which the strcpy below fills exactly.
  EXPECT_EQ(std::string(buffer, 11), std::string("ab\0\0\0\0\0\0\0\0\0", 11));
  std::strcpy(buffer, "0123456789");
  big.ReleaseBuffer();
  EXPECT_EQ(Bytes(big), "0123456789");

  CString cut("abcdef");
  // Unlike GetBuffer, this shortens the visible text at once, before the release.
  buffer = cut.GetBufferSetLength(2);
  EXPECT_EQ(Bytes(cut), "ab");
  EXPECT_STREQ(buffer, "ab");
  cut.ReleaseBuffer(-1);
  EXPECT_EQ(Bytes(cut), "ab");

  // A second GetBuffer drops the writes made into the first block.
  CString again("abc");
  std::memcpy(again.GetBuffer(3), "xyz", 3);
  char* second = again.GetBuffer(3);
  EXPECT_STREQ(second, "abc");
  again.ReleaseBuffer(-1);
  EXPECT_EQ(Bytes(again), "abc");
}

TEST(CString, MovedStringKeepsItsLentBuffer) {
  CString s("abc");
  char* buffer = s.GetBuffer(5);
  // The move has to hand over the lent block itself, because the caller still writes through the
  // old pointer; the release then goes to the new owner.
  CString moved(std::move(s));
  std::strcpy(buffer, "hello");
  moved.ReleaseBuffer(-1);
  EXPECT_EQ(Bytes(moved), "hello");
}

}  // namespace

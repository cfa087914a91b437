// CMyArray: the growth table, element lifetimes, moves of non-trivial
// elements and the asserted preconditions.
#include <gtest/gtest.h>

#include <string>

#include "wximpl/containers/LFCCArray.h"
#include "wximpl/string/String.h"

namespace {

std::string Bytes(const CString& s) { return std::string(static_cast<const char*>(s), s.GetLength()); }

// Counts live objects so that every construction is matched by a destruction.
struct Tracked {
  static int live;
  Tracked() : value(-1) { ++live; }
  explicit Tracked(int v) : value(v) { ++live; }
  Tracked(const Tracked& o) : value(o.value) { ++live; }
  Tracked& operator=(const Tracked& o) = default;
  ~Tracked() { --live; }
  int value;
};
int Tracked::live = 0;

struct Plain {
  int a;
  double b;
  const char* p;
};

TEST(CMyArray, GrowthTable) {
  struct Step {
    int from;      // size and capacity before (SetSize(from) on an empty array)
    int to;        // the size asked for next
    int capacity;  // the capacity expected after
  };
  const Step steps[] = {
      {0, 10, 10},           // a new array gets exactly what is asked
      {10, 11, 14},          // step 4 (size / 8 below the minimum)
      {40, 41, 45},          // step 5
      {160, 161, 180},       // step 20
      {8192, 8193, 9216},    // step 1024
      {20000, 20001, 21024}, // the step stays 1024
      {100, 500, 500},       // a jump beyond one step takes the size asked
  };
  for (const Step& s : steps) {
    CMyArray<int> a;
    if (s.from > 0) a.SetSize(s.from);
    ASSERT_EQ(a.GetCapacity(), s.from);
    a.SetSize(s.to, -1);
    EXPECT_EQ(a.GetSize(), s.to);
    EXPECT_EQ(a.GetCapacity(), s.capacity) << s.from << " -> " << s.to;
  }
}

TEST(CMyArray, GrowthStepGivenToSetSize) {
  CMyArray<int> a;
  a.SetSize(10, 7);
  a.SetSize(11, -1);  // -1 keeps the stored step
  EXPECT_EQ(a.GetCapacity(), 17);
  a.SetSize(18, 0);  // back to automatic
  EXPECT_EQ(a.GetCapacity(), 21);

  CMyArray<int> b;
  EXPECT_EQ(b.Add(1), 0);
  EXPECT_EQ(b.GetCapacity(), 1);
  EXPECT_EQ(b.Add(2), 1);
  EXPECT_EQ(b.GetCapacity(), 5);
  b.FreeExtra();
  EXPECT_EQ(b.GetCapacity(), 2);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 2);
  b.SetSize(0);
  EXPECT_EQ(b.GetCapacity(), 0);
  EXPECT_EQ(b.GetData(), nullptr);
}

TEST(CMyArray, NewElementsStartZeroed) {
  CMyArray<Plain> a;
  a.SetSize(3);
  a[1] = Plain{5, 2.5, "x"};
  a.SetSize(1);  // shrink within the capacity, then grow again
  a.SetSize(40);
  for (int i = 0; i < a.GetSize(); ++i) {
    EXPECT_EQ(a[i].a, 0);
    EXPECT_EQ(a[i].b, 0.0);
    EXPECT_EQ(a[i].p, nullptr);
  }
}

TEST(CMyArray, InsertAtBeyondAndInside) {
  CMyArray<int> a;
  for (int v : {1, 2, 3}) a.Add(v);
  a.InsertAt(5, 9, 2);
  ASSERT_EQ(a.GetSize(), 7);
  const int beyond[] = {1, 2, 3, 0, 0, 9, 9};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(a[i], beyond[i]) << i;

  CMyArray<CString> s;
  for (const char* t : {"a", "b", "c"}) s.Add(CString(t));
  s.InsertAt(1, CString("x"), 2);
  ASSERT_EQ(s.GetSize(), 5);
  const char* inside[] = {"a", "x", "x", "b", "c"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Bytes(s[i]), inside[i]) << i;

  s.RemoveAt(1, 3);
  ASSERT_EQ(s.GetSize(), 2);
  EXPECT_EQ(Bytes(s[0]), "a");
  EXPECT_EQ(Bytes(s[1]), "c");
  s.RemoveAt(0, 0);
  EXPECT_EQ(s.GetSize(), 2);
}

TEST(CMyArray, ElementsAreConstructedAndDestroyedOnce) {
  Tracked::live = 0;
  {
    CMyArray<Tracked> a;
    for (int i = 0; i < 100; ++i) a.Add(Tracked(i));
    EXPECT_EQ(Tracked::live, 100);
    a.InsertAt(10, Tracked(-5), 3);
    a.RemoveAt(0, 20);
    EXPECT_EQ(Tracked::live, 83);
    EXPECT_EQ(a[0].value, 17);
    a.SetSize(10);
    EXPECT_EQ(Tracked::live, 10);
    a.FreeExtra();
    CMyArray<Tracked> b(a);
    EXPECT_EQ(Tracked::live, 20);
    CMyArray<Tracked>& alias = b;
    b = alias;  // assigning an array to itself leaves it as it is
    EXPECT_EQ(b.GetSize(), 10);
    EXPECT_EQ(b[9].value, 26);
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(CMyArray, StringsSurviveGrowthTo100000) {
  CMyArray<CString> a;
  for (int i = 0; i < 100000; ++i) {
    CString s;
    s.Format("string number %d, long enough to live on the heap", i);
    a.Add(s);
  }
  ASSERT_EQ(a.GetSize(), 100000);
  // Short texts live inside the string object: a bytewise move would break them.
  a.SetAt(0, CString("short"));
  a.SetSize(200000);
  EXPECT_EQ(Bytes(a[0]), "short");
  EXPECT_EQ(Bytes(a[99999]), "string number 99999, long enough to live on the heap");
  EXPECT_TRUE(a[150000].IsEmpty());
  a.RemoveAt(0, 50000);
  EXPECT_EQ(Bytes(a[0]), "string number 50000, long enough to live on the heap");
  CMyArray<CString> copy;
  copy.Copy(a);
  EXPECT_EQ(copy.GetSize(), a.GetSize());
  EXPECT_EQ(Bytes(copy[49999]), "string number 99999, long enough to live on the heap");
}

TEST(CMyArray, ArraysOfArraysMoveWhole) {
  CMyArray<CMyArray<CString>> outer;
  for (int i = 0; i < 50; ++i) {
    CMyArray<CString> inner;
    for (int j = 0; j <= i; ++j) inner.Add(CString("s"));
    outer.Add(inner);
  }
  for (int i = 0; i < 50; ++i) EXPECT_EQ(outer[i].GetSize(), i + 1);
}

TEST(CMyArray, ValueFromTheArrayItselfSurvivesGrowth) {
  CMyArray<CString> a;
  a.Add(CString("a long text that does not fit in a small string buffer"));
  for (int i = 0; i < 20; ++i) a.Add(a[0]);  // the reference would dangle after the move
  a.InsertAt(0, a[3], 4);
  a.SetAtGrow(40, a[1]);
  for (int i : {0, 3, 10, 24, 40}) {
    EXPECT_EQ(Bytes(a[i]), "a long text that does not fit in a small string buffer") << i;
  }
}

TEST(CMyArrayDeathTest, PreconditionsAreFatal) {
  CMyArray<int> a;
  a.SetSize(3);
  const CMyArray<int>& c = a;
  const char* fatal = "ASSERT ERROR on .*LFCCArray.h:[0-9]+";
  EXPECT_EXIT(a.ElementAt(3), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(a[-1], ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(c.GetAt(3), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(a.SetAt(5, 1), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(a.SetSize(-1), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(a.SetAtGrow(-1, 1), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(a.InsertAt(-1, 1), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(a.InsertAt(0, 1, 0), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(a.RemoveAt(-1), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(a.RemoveAt(0, -1), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(a.RemoveAt(2, 2), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(a.Copy(a), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(a.SetSize(1 << 30), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(a.SetAtGrow(0x7FFFFFFF, 1), ::testing::ExitedWithCode(255), fatal);
}

}  // namespace

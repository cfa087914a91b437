// CTemplateArray: capacity in whole steps, zeroed slots, non-trivial items.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "wximpl/containers/TemplateArray.h"
#include "wximpl/string/String.h"

namespace {

std::string Bytes(const CString& s) { return std::string(static_cast<const char*>(s), s.GetLength()); }

struct Item {
  void* node;
  int id;
  void* data;
  unsigned long size;
  char type[8];
};

TEST(CTemplateArray, CapacityGrowsInWholeSteps) {
  CTemplateArray<double, 50> doubles;
  EXPECT_EQ(doubles.GetCapacity(), 50);
  EXPECT_EQ(doubles.Set(120, 2.5), 120);
  EXPECT_EQ(doubles.GetCapacity(), 200);
  EXPECT_EQ(doubles.GetCount(), 121);
  for (int i = 0; i < 120; ++i) EXPECT_EQ(doubles[i], 0.0) << i;  // new slots start zeroed
  EXPECT_EQ(doubles[120], 2.5);

  CTemplateArray<Item, 100> items;
  for (int i = 0; i < 99; ++i) EXPECT_EQ(items.Add(Item{nullptr, i, nullptr, 0, "2"}), i);
  EXPECT_EQ(items.GetCapacity(), 100);
  EXPECT_EQ(items.Add(Item{nullptr, 99, nullptr, 0, "2"}), 99);
  EXPECT_EQ(items.GetCapacity(), 300);  // Copy(200): the first multiple of 100 above 200
  EXPECT_EQ(items[99].id, 99);
  EXPECT_EQ(items.GetData()[150].id, 0);
}

TEST(CTemplateArray, AddAfterSetFilledTheLastSlot) {
  CTemplateArray<int, 10> a;
  a.Set(9, 7);  // count reaches the capacity without growing
  EXPECT_EQ(a.GetCount(), 10);
  EXPECT_EQ(a.GetCapacity(), 10);
  EXPECT_EQ(a.Add(8), 10);
  EXPECT_GT(a.GetCapacity(), a.GetCount());
  EXPECT_EQ(a[9], 7);
  EXPECT_EQ(a[10], 8);
}

TEST(CTemplateArray, StringItemsMoveAsObjects) {
  CTemplateArray<CString, 4> a;
  for (int i = 0; i < 1000; ++i) {
    CString s;
    s.Format(i % 2 ? "%d" : "a text of item %d that needs the heap", i);
    a.Add(s);
  }
  EXPECT_EQ(Bytes(a[1]), "1");
  EXPECT_EQ(Bytes(a[998]), "a text of item 998 that needs the heap");
  a.Set(2000, a[1]);
  EXPECT_EQ(Bytes(a[2000]), "1");
  EXPECT_TRUE(a[1500].IsEmpty());
}

TEST(CTemplateArrayDeathTest, PreconditionsAreFatal) {
  CTemplateArray<int, 10> a;
  a.Add(1);
  const char* fatal = "ASSERT ERROR on .*TemplateArray.h:[0-9]+";
  EXPECT_EXIT(a.Set(-1, 0), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(a[1], ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(a[-1], ::testing::ExitedWithCode(255), fatal);
  // Indices whose growth step would wrap past INT_MAX stop at the check
  // rather than growing to a small capacity and writing past it.
  CTemplateArray<int, 100> b;
  for (const int index : {0x7FFFFFF0, INT_MAX - 99, INT_MAX})
    EXPECT_EXIT(b.Set(index, 1), ::testing::ExitedWithCode(255), fatal) << index;
}

}  // namespace

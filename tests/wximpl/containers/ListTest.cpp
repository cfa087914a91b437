// CList: order, iteration both ways, unlinking, and the asserted
// preconditions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wximpl/containers/LFCCList.h"
#include "wximpl/string/String.h"

namespace {

std::string Bytes(const CString& s) { return std::string(static_cast<const char*>(s), s.GetLength()); }

// GetNext returns the element at p and moves p on; p becomes null after the last element, which
// ends the loop. An empty list starts with null and gives an empty vector.
std::vector<std::string> Forward(const CList<CString>& list) {
  std::vector<std::string> out;
  for (POSITION p = list.GetHeadPosition(); p != nullptr;) out.push_back(Bytes(list.GetNext(p)));
  return out;
}

// Walks the links the other way, so comparing it with Forward shows that an insertion or removal
// kept both directions in step.
std::vector<std::string> Backward(const CList<CString>& list) {
  std::vector<std::string> out;
  for (POSITION p = list.GetTailPosition(); p != nullptr;) out.push_back(Bytes(list.GetPrev(p)));
  return out;
}

TEST(CList, OrderAndUnlinking) {
  CList<CString> list;
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
  list.AddTail(CString("b"));
  // A position stays usable while other elements come and go: c is used after a head and a tail
  // were added, and d after c was removed.
  POSITION c = list.AddTail(CString("c"));
  list.AddHead(CString("a"));
  POSITION d = list.AddTail(CString("d"));
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(Forward(list), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(Backward(list), (std::vector<std::string>{"d", "c", "b", "a"}));
  EXPECT_EQ(Bytes(list.GetAt(c)), "c");
  list.SetAt(c, CString("C"));

  list.RemoveAt(c);  // from the middle
  EXPECT_EQ(Forward(list), (std::vector<std::string>{"a", "b", "d"}));
  list.RemoveAt(d);  // the tail
  EXPECT_EQ(Bytes(list.GetTail()), "b");
  EXPECT_EQ(Backward(list), (std::vector<std::string>{"b", "a"}));
  list.RemoveAt(list.GetHeadPosition());  // the head
  EXPECT_EQ(Forward(list), (std::vector<std::string>{"b"}));
  EXPECT_EQ(Bytes(list.GetHead()), "b");
  // The only element is head and tail at once, so removing it has to clear both ends.
  list.RemoveAt(list.GetHeadPosition());
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
  EXPECT_EQ(list.GetTailPosition(), nullptr);
}

TEST(CList, RemoveHeadAndTailReturnTheValues) {
  CList<CString> list;
  for (const char* t : {"one", "two", "three"}) list.AddTail(CString(t));
  EXPECT_EQ(Bytes(list.RemoveHead()), "one");
  EXPECT_EQ(Bytes(list.RemoveTail()), "three");
  EXPECT_EQ(list.GetCount(), 1);
  // Again a single element, this time taken from the tail side; the list must accept new elements
  // afterwards.
  EXPECT_EQ(Bytes(list.RemoveTail()), "two");
  EXPECT_TRUE(list.IsEmpty());
  list.AddHead(CString("again"));
  EXPECT_EQ(Forward(list), (std::vector<std::string>{"again"}));
  // With "again" still in front, RemoveAll has 1001 elements to free.
  for (int i = 0; i < 1000; ++i) list.AddTail(CString("a text long enough for the heap, number many"));
  list.RemoveAll();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(CListDeathTest, PreconditionsAreFatal) {
  // Each EXPECT_EXIT statement runs in a child process, so this one empty list serves all the
  // checks.
  CList<int> list;
  const char* fatal = "ASSERT ERROR on .*LFCCList.h:[0-9]+";
  // GetNext and GetPrev change the position they are given, so they need a variable rather than a
  // plain nullptr.
  POSITION none = nullptr;
  EXPECT_EXIT(list.RemoveHead(), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(list.RemoveTail(), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(list.RemoveAt(nullptr), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(list.GetNext(none), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(list.GetPrev(none), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(list.GetTail(), ::testing::ExitedWithCode(255), fatal);
  EXPECT_EXIT(list.GetHead(), ::testing::ExitedWithCode(255), fatal);
}

}  // namespace

/*
 * Exercises a list of untyped pointers, its locking variant and a semaphore that hands out units.
 * The list is filled and changed through its own methods, then read back in order with a
 * caller-held cursor and compared with the expected addresses. The locking variant takes changes
 * from four threads and is counted after they are joined. The semaphore must be given its units
 * before it can be entered, and refuses entry again once closed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "wximpl/sync/LomixList.h"

namespace {

// Only the addresses serve as elements; the values are not read.
int a, b, c, d;

std::vector<void*> Walk(CLomixList& list) {
  std::vector<void*> seen;
  void* cursor = nullptr;
  // A null result ends the walk. That is unambiguous because AddElement ignores null, so no stored
  // element can look like the end.
  for (void* e = list.GetFirstElement(&cursor); e; e = list.GetNextElement(&cursor)) seen.push_back(e);
  return seen;
}

TEST(LomixList, KeepsInsertionOrderAndFindsByPosition) {
  CLomixList list;
  list.AddElement(&a);
  list.AddElement(nullptr);  // ignored
  list.AddElement(&b);
  list.AddElement(&c);
  EXPECT_EQ(Walk(list), (std::vector<void*>{&a, &b, &c}));
  EXPECT_EQ(list.GetElement(0), &a);
  EXPECT_EQ(list.GetElement(2), &c);
  EXPECT_EQ(list.GetElement(3), nullptr);
  EXPECT_EQ(list.GetElement(-1), nullptr);
  // FindElement counts from 1 so that 0 can mean not found, while GetElement counts from 0: &c is
  // at index 2 and position 3.
  EXPECT_EQ(list.FindElement(&c), 3);
  EXPECT_EQ(list.FindElement(&d), 0);
  EXPECT_EQ(list.FindElement(nullptr), 0);

  list.ReplaceElement(&d, 1);
  list.ReplaceElement(&d, 3);  // out of range: nothing
  EXPECT_EQ(Walk(list), (std::vector<void*>{&a, &d, &c}));
}

TEST(LomixList, RemovingKeepsHeadAndTailRight) {
  CLomixList list;
  for (int* p : {&a, &b, &c}) list.AddElement(p);
  EXPECT_EQ(list.RemoveElement(&b), 1);
  EXPECT_EQ(list.RemoveElement(&b), 0);
  EXPECT_EQ(Walk(list), (std::vector<void*>{&a, &c}));
  EXPECT_EQ(list.FindElement(&c), 2);
  EXPECT_EQ(list.GetElement(2), nullptr);  // count is 2

  EXPECT_EQ(list.RemoveElement(&c), 1);  // the tail
  list.AddElement(&d);                   // appended after the new tail
  EXPECT_EQ(Walk(list), (std::vector<void*>{&a, &d}));

  EXPECT_EQ(list.RemoveElement(&a), 1);
  EXPECT_EQ(list.RemoveElement(&d), 1);
  EXPECT_TRUE(Walk(list).empty());
  list.AddElement(&b);  // head and tail were cleared
  EXPECT_EQ(Walk(list), (std::vector<void*>{&b}));

  // Duplicates: the first occurrence goes.
  list.AddElement(&a);
  list.AddElement(&b);
  // The list is b, a, b at this point; b, a afterwards would mean that the last match had been
  // removed.
  EXPECT_EQ(list.RemoveElement(&b), 1);
  EXPECT_EQ(Walk(list), (std::vector<void*>{&a, &b}));
  list.DeleteList();
  EXPECT_TRUE(Walk(list).empty());
  EXPECT_EQ(list.GetElement(0), nullptr);
}

TEST(LomixList, CursorEdges) {
  CLomixList list;
  // Set to a non-null value first, so that the null below shows GetFirstElement clears the cursor
  // on an empty list.
  void* cursor = &a;
  EXPECT_EQ(list.GetFirstElement(&cursor), nullptr);
  EXPECT_EQ(cursor, nullptr);
  EXPECT_EQ(list.GetNextElement(&cursor), nullptr);
  EXPECT_EQ(list.GetFirstElement(nullptr), nullptr);
  EXPECT_EQ(list.GetNextElement(nullptr), nullptr);
  list.AddElement(&a);
  EXPECT_EQ(list.GetFirstElement(&cursor), &a);
  EXPECT_EQ(list.GetNextElement(&cursor), nullptr);
  EXPECT_EQ(list.GetNextElement(&cursor), nullptr);  // stays at the end
}

TEST(LomixListWithLock, WritersAndReadersFromSeveralThreads) {
  CLomixListWithLock list;
  constexpr int kPerThread = 300;
  // Each thread adds and removes only its own addresses, so a failed find or remove is an error of
  // the list and not another thread's doing.
  static int items[4][kPerThread];
  std::atomic<int> misses{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        list.AddElement(&items[t][i]);
        if (list.FindElement(&items[t][i]) == 0) ++misses;
        if (i % 2) {
          if (list.RemoveElement(&items[t][i]) != 1) ++misses;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(misses.load(), 0);
  int remaining = 0;
  list.Lock(1);
  void* cursor = nullptr;
  for (void* e = list.GetFirstElement(&cursor); e; e = list.GetNextElement(&cursor)) ++remaining;
  list.UnLock(1);
  // Each thread removes its odd indices, 150 of 300, so 4 * 300 / 2 = 600 elements stay.
  EXPECT_EQ(remaining, 4 * kPerThread / 2);
  // The lock outlives an empty list.
  list.DeleteList();
  list.AddElement(&a);
  EXPECT_EQ(list.GetElement(0), &a);
}

TEST(QRSemaphore, WriterHoldsAllUnits) {
  CQRSemaphore sem;
  EXPECT_EQ(sem.Enter(1), 0);  // not created yet
  EXPECT_EQ(sem.init(3), 1);
  EXPECT_EQ(sem.Enter(1), 1);
  EXPECT_EQ(sem.Enter(1), 1);
  EXPECT_EQ(sem.Leave(1), 1);
  EXPECT_EQ(sem.Leave(1), 1);
  // All three units can be taken only because both single entries above were left again.
  EXPECT_EQ(sem.Enter(3), 1);
  std::atomic<bool> readerIn{false};
  std::thread reader([&] {
    sem.Enter(1);
    readerIn = true;
    sem.Leave(1);
  });
  // The reader cannot get past Enter(1) while all three units are held, so this holds whether or
  // not it has started yet.
  EXPECT_FALSE(readerIn.load());
  EXPECT_EQ(sem.Leave(3), 1);
  reader.join();
  EXPECT_TRUE(readerIn.load());
  sem.Close();
  EXPECT_EQ(sem.Enter(1), 0);
}

}  // namespace

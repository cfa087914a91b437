/*
 * Runs failing assertions in child processes and matches their exit status and error text, then
 * checks in-process that a holding condition is handed back and that the Win32 types keep fixed
 * sizes.
 */
#include <gtest/gtest.h>

#include "wximpl/base/Assert.h"
#include "wximpl/base/Win32Types.h"

namespace {

TEST(AssertDeathTest, FailedAssertionPrintsFileAndLineAndExitsMinusOne) {
  // An exit status keeps only the low eight bits, so -1 is seen as 255.
  EXPECT_EXIT(OvAssert(0, "COMMethodCall", 53), ::testing::ExitedWithCode(255),
              "ASSERT ERROR on COMMethodCall:53\n");
  EXPECT_EXIT(OV_ASSERT(1 + 1 == 3), ::testing::ExitedWithCode(255), "ASSERT ERROR on .*AssertTest.cpp:[0-9]+");
}

TEST(AssertDeathTest, StaticDestructorsDoNotRun) {
  // A static object whose destructor would print: the assertion must end the
  // process before it runs.
  struct Loud {
    ~Loud() { fprintf(stderr, "destructor ran\n"); }
  };
  // The pattern is anchored at both ends, so a destructor line after the message would fail the
  // match.
  EXPECT_EXIT(
      {
        static Loud loud;
        (void)loud;
        OvAssertFail("x", 1);
      },
      ::testing::ExitedWithCode(255), "^ASSERT ERROR on x:1\n$");
}

TEST(Assert, HoldingConditionReturnsIt) { EXPECT_EQ(OvAssert(5, "f", 1), 5); }

TEST(Win32Types, SizesAreThoseOfTheOriginal) {
  EXPECT_EQ(sizeof(DWORD), 4u);
  EXPECT_EQ(sizeof(LONG), 4u);
  EXPECT_EQ(sizeof(HANDLE), sizeof(void*));
  EXPECT_EQ(sizeof(LARGE_INTEGER), 8u);
}

}  // namespace

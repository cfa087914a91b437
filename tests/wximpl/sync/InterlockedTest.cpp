// Interlocked increment and decrement on both counter widths.
#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

#include "wximpl/sync/Interlocked.h"

namespace {

// The fixture is empty and exists so that each TYPED_TEST body is built and run once for LONG and
// once for long.
template <typename T> class InterlockedTest : public ::testing::Test {};
using CounterTypes = ::testing::Types<LONG, long>;
TYPED_TEST_SUITE(InterlockedTest, CounterTypes);

TYPED_TEST(InterlockedTest, ReturnsTheNewValue) {
  TypeParam volatile value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(value, 5);
}

TYPED_TEST(InterlockedTest, WrapsAtTheLimits) {
  // Starting at max, one step up must land on min and one step down must return; for a 32-bit type
  // that is 2147483647 to -2147483648 and back. A plain signed ++ has no defined result there.
  TypeParam volatile value = std::numeric_limits<TypeParam>::max();
  EXPECT_EQ(InterlockedIncrement(&value), std::numeric_limits<TypeParam>::min());
  EXPECT_EQ(InterlockedDecrement(&value), std::numeric_limits<TypeParam>::max());
}

TYPED_TEST(InterlockedTest, ThreadsGiveTheExactCount) {
  constexpr int kThreads = 8;
  constexpr int kEach = 100000;
  TypeParam volatile value = 0;
  auto run = [&](bool up) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        for (int i = 0; i < kEach; ++i) up ? InterlockedIncrement(&value) : InterlockedDecrement(&value);
      });
    }
    // Joining here makes the count final before run returns, so the checks need no further
    // synchronisation.
    for (std::thread& thread : threads) thread.join();
  };
  run(true);
  // 8 * 100000 = 800000; a single lost update would leave less.
  EXPECT_EQ(value, static_cast<TypeParam>(kThreads) * kEach);
  run(false);
  EXPECT_EQ(value, 0);
}

}  // namespace

// The frame clock: what the end of a frame stores as the next frame's time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "app/base/shared/Timing.h"
#include "app/view/cursor/FrameClock.h"
#include "app/view/cursor/ViewInput.h"

namespace frame_clock_test {
namespace {

// Answers the readings it is given, one per frame end.
class ScriptedClock final : public CFrameClock {
 public:
  double reading = 0;
  double Elapsed() override { return reading; }
  double NowMs() override { return 0; }
};

class FrameClockTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetFrameClock(nullptr);
    g_nCycleCount = 0.03;
  }
};

TEST_F(FrameClockTest, AFixedClockGivesEveryFrameItsStepExactly) {
  for (double step : {0.1, 0.02, 1.0 / 60}) {
    CFixedFrameClock clock(step);
    SetFrameClock(&clock);
    for (int frame = 0; frame < 50; ++frame) {
      EndFrameTime();
      ASSERT_EQ(g_nCycleCount, step) << step << " frame " << frame;
    }
  }
}

TEST_F(FrameClockTest, TheFrameTimeIsClampedAndUnmeasurableReadingsKeepIt) {
  ScriptedClock clock;
  SetFrameClock(&clock);
  const struct {
    double reading, expected;
  } rows[] = {
      {0.05, 0.05},
      {5.0, 0.3},                                        // a stalled frame moves at most 0.3 s
      {0.0, 0.001},                                      // two frame ends at one instant
      {0.0002, 0.001},
      {-1, 0.001},                                       // no previous reading: kept
      {std::numeric_limits<double>::quiet_NaN(), 0.001}, // kept
      {0.3, 0.3},
      {INFINITY, 0.3},
  };
  for (const auto& row : rows) {
    clock.reading = row.reading;
    EndFrameTime();
    EXPECT_EQ(g_nCycleCount, row.expected) << row.reading;
  }
}

// The environment's frame time: a step within the bounds makes a fixed
// clock of exactly that step; anything else leaves the counter.
TEST_F(FrameClockTest, TheEnvironmentsStepMakesAFixedClockOnlyWithinTheBounds) {
  const struct {
    const char* text;
    double step;  // 0: no fixed clock
  } rows[] = {
      {"0.03", 0.03}, {"0.001", 0.001}, {"0.3", 0.3},  {"1e-2", 0.01}, {nullptr, 0}, {"", 0},
      {"0", 0},       {"-0.03", 0},     {"0.31", 0},   {"2", 0},       {"0.03s", 0}, {"nan", 0},
      {"inf", 0},     {"fast", 0},      {"0.0009", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text ? row.text : "(unset)");
    const std::unique_ptr<CFixedFrameClock> clock = FixedFrameClockFor(row.text);
    ASSERT_EQ(clock != nullptr, row.step != 0);
    if (!clock) continue;
    SetFrameClock(clock.get());
    for (int frame = 0; frame < 3; ++frame) {
      EndFrameTime();
      EXPECT_EQ(g_nCycleCount, row.step);
    }
    SetFrameClock(nullptr);
  }
}

TEST_F(FrameClockTest, TheCounterMeasuresFromItsFirstReading) {
  // The counter's frequency, as the render window measures it when made.
  OvGetTickCount();
  SetFrameClock(nullptr);
  g_nCycleCount = 0.25;
  // The first reading has nothing to measure against.
  EndFrameTime();
  EXPECT_EQ(g_nCycleCount, 0.25);
  // Two frame ends in quick succession: the least frame time at most a
  // little over it (bounded, the machine may be loaded).
  EndFrameTime();
  EXPECT_GE(g_nCycleCount, 0.001);
  EXPECT_LE(g_nCycleCount, 0.3);
  // A test clock in between does not count as one long frame of the
  // counter: after it the counter starts afresh.
  CFixedFrameClock fixed(0.1);
  SetFrameClock(&fixed);
  EndFrameTime();
  SetFrameClock(nullptr);
  EndFrameTime();
  EXPECT_EQ(g_nCycleCount, 0.1);
}

}  // namespace
}  // namespace frame_clock_test

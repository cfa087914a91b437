// The view's frame clock: the one source of time of every per-frame motion.
// At the end of each drawn frame the render window asks it for the seconds
// since the previous frame's end and stores them, clamped, in g_nCycleCount
// for the next frame. The default reads the application's high-resolution
// counter (OvGetTickCount); tests install a clock that advances a fixed
// step per frame, so g_nCycleCount is exactly that step. The view's other
// waits (the hot-link click, the pan-bar delay, the tooltip's delays) read
// the same clock's milliseconds (ViewTickCount).
// Threads: the browser's thread only.
#pragma once

#include <memory>

#include "engine/core/lomix/FixedFrameStep.h"

class CFrameClock {
 public:
  virtual ~CFrameClock() = default;
  // The seconds since the previous call; negative when there was no
  // previous call (nothing to measure yet).
  virtual double Elapsed() = 0;
  // The clock's time in milliseconds.
  virtual double NowMs() = 0;
};

// The counter of OvGetTickCount. The process's first frame measures from
// the counter's zero, so it counts the longest frame time; a counter
// installed again (after a test clock) starts afresh. Without a counter
// frequency (g_Frequency not above 0) every frame counts 0.1 s.
class CCounterFrameClock final : public CFrameClock {
 public:
  CCounterFrameClock() = default;
  explicit CCounterFrameClock(double lastMs) : m_dLastMs(lastMs) {}
  double Elapsed() override;
  double NowMs() override;

 private:
  double m_dLastMs = 0;
};

// Advances exactly step seconds per frame; its time is the frames' sum.
class CFixedFrameClock final : public CFrameClock {
 public:
  explicit CFixedFrameClock(double step) : m_dStep(step) {}
  double Elapsed() override {
    m_dNowMs += m_dStep * 1000.0;
    return m_dStep;
  }
  double NowMs() override { return m_dNowMs; }

 private:
  double m_dStep;
  double m_dNowMs = 0;
};

// A clock the test sets; a frame measures from the previous frame's end
// (the first from time 0).
class CManualFrameClock final : public CFrameClock {
 public:
  void SetMs(double ms) { m_dNowMs = ms; }
  void AdvanceMs(double ms) { m_dNowMs += ms; }
  double Elapsed() override {
    const double seconds = (m_dNowMs - m_dLastMs) / 1000.0;
    m_dLastMs = m_dNowMs;
    return seconds;
  }
  double NowMs() override { return m_dNowMs; }

 private:
  double m_dNowMs = 0;
  double m_dLastMs = 0;
};

// The frame time's value while the counter has no frequency (its bounds
// and the environment's fixed step: FixedFrameStep.h).
constexpr double kFrameSecondsWithoutCounter = 0.1;

// The fixed clock a value of the environment's frame-seconds variable
// names, or null. A page run by the host with it set moves the view by the
// same amount for the same frames however busy the machine is (the demo
// compares such pictures with mptview's). Unset, empty or out of bounds:
// the counter.
std::unique_ptr<CFixedFrameClock> FixedFrameClockFor(const char* seconds);

// The installed clock's milliseconds.
double ViewTickCount();
// Installs the clock the view reads (not owned; null: the process's own,
// the counter or the environment's fixed step). The next frame end
// measures from the new clock's first reading.
void SetFrameClock(CFrameClock* clock);
// The end of a drawn frame: g_nCycleCount becomes the clock's elapsed
// seconds clamped to the bounds (kept as it is on the clock's first
// reading).
void EndFrameTime();

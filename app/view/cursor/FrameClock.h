// The view's frame clock: the one source of time of every per-frame motion.
// At the end of each drawn frame the render window asks it for the seconds
// since the previous frame's end and stores them, clamped, in g_nCycleCount
// for the next frame. The default reads the application's high-resolution
// counter (OvGetTickCount); tests install a clock that advances a fixed
// step per frame, so g_nCycleCount is exactly that step.
// Threads: the browser's thread only.
#pragma once

class CFrameClock {
 public:
  virtual ~CFrameClock() = default;
  // The seconds since the previous call; negative when there was no
  // previous call (nothing to measure yet).
  virtual double Elapsed() = 0;
};

// The counter of OvGetTickCount.
class CCounterFrameClock final : public CFrameClock {
 public:
  double Elapsed() override;

 private:
  double m_dLastMs = -1;
};

// Advances exactly step seconds per frame.
class CFixedFrameClock final : public CFrameClock {
 public:
  explicit CFixedFrameClock(double step) : m_dStep(step) {}
  double Elapsed() override { return m_dStep; }

 private:
  double m_dStep;
};

// The frame time's bounds (seconds), and its value while the counter has no
// frequency.
constexpr double kMinFrameSeconds = 0.001;
constexpr double kMaxFrameSeconds = 0.3;
constexpr double kFrameSecondsWithoutCounter = 0.1;

// Installs the clock the view reads (not owned; null: the counter). The
// next frame end measures from the new clock's first reading.
void SetFrameClock(CFrameClock* clock);
// The end of a drawn frame: g_nCycleCount becomes the clock's elapsed
// seconds clamped to the bounds (kept as it is on the clock's first
// reading).
void EndFrameTime();

// CImageTimer: which frame of an animated composite to show now. The
// animation starts at the first call and loops over the composite's frame
// end times (hundredths of a second; without them every frame ends at one
// second, so the first frame shows), read on the high-resolution counter.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <functional>

class Anim3DType;
class CLomixTexture;

class CImageTimer {
 public:
  // The counter's value now and its counts per second.
  struct Counter {
    std::function<int64_t()> now;
    int64_t frequency = 0;
  };
  // Reads the process-wide high-resolution counter.
  static Counter SystemCounter();

  explicit CImageTimer(Anim3DType* composite, Counter counter = SystemCounter());

  // Back to not started.
  void Restart() { m_nStart = 0; }
  // The index of the frame to show now: 0 at the first call (which starts
  // the animation), then the first frame whose end time lies after the time
  // since the start; the start moves on by one period once more than a
  // period and the first frame's time have passed.
  int GetCurrentFrame();
  // The texture of GetCurrentFrame() (null when the composite has none).
  CLomixTexture* GetCurrentDecal();

 private:
  int64_t Ticks(int hundredths) const { return m_Counter.frequency * hundredths / 100; }
  int EndTime(int frame) const;

  int64_t m_nStart = 0;  // 0: not started
  Counter m_Counter;
  Anim3DType* m_pComposite;
};

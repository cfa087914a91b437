// Reading the last frame swapped onto a port: pixels by position (top row
// first, as the frame store holds them), probes with a tolerance per channel
// for gtest assertions, and the frame as PNG.
// Threads: the test's thread only.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/carbon/QuickDraw.h"

struct Rgba {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;
};

class SwappedFrame {
public:
  explicit SwappedFrame(CGrafPtr port) : m_frame(port->frame) {}

  int Width() const { return m_frame.width; }
  int Height() const { return m_frame.height; }
  uint64_t FrameCount() const { return m_frame.frameCount; }
  // The pixel at (x, y), y counted from the top; (0, 0, 0, 0) outside.
  Rgba At(int x, int y) const;
  // Success when every channel of the pixel is within tolerance of want.
  ::testing::AssertionResult PixelNear(int x, int y, Rgba want, int tolerance = 0) const;
  // Success when every pixel of the rectangle [x0, x1) x [y0, y1) is near want.
  ::testing::AssertionResult RectNear(int x0, int y0, int x1, int y1, Rgba want, int tolerance = 0) const;

  // Writes the frame as an RGB PNG (what the window shows); false when the
  // file cannot be written.
  bool WritePng(const std::string& path) const;
  // When the running test has failed, writes the frame as
  // "<suite>.<test>.png" in the working directory (beside the test's output)
  // and prints where it went.
  void SaveIfTestFailed() const;

private:
  const PortFrame& m_frame;
};

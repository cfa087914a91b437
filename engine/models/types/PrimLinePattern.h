// A line pattern (loadable kind 5): a composite without members whose one
// frame is a 32 x 8 texture of a 32-bit on/off mask, repeated along a
// primitive's lines. Shared through the registry by its mask.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

#include "engine/models/types/Anim3DType.h"

class CPrimLinePattern : public Anim3DType {
 public:
  static constexpr int kWidth = 32;
  static constexpr int kHeight = 8;

  // Draws the mask into a 32 x 8 bitmap at the given depth (every byte of a
  // drawn pixel 0xFF, of a gap 0) and makes it the one frame and its
  // texture; state 2. Without a surface it stays empty with state 0.
  explicit CPrimLinePattern(unsigned long pattern, int bitsPerPixel = kCompositeBitmapDepth);

  // 1 for the same mask.
  int Compare(unsigned long pattern) override;
  uint32_t Pattern() const { return m_nPattern; }

 private:
  uint32_t m_nPattern;
};

// CAnimPmPlug: the placeholder reader, a 32 x 32 checkerboard of 4 x 4
// squares, white and black (black being transparent), shown where no real
// picture can be read (names of unknown kinds, inline content).
#pragma once

#include "engine/media/image/StillImage.h"

class CAnimPmPlug : public CStillImage {
 public:
  static constexpr int kSide = 32;
  // Ignores the name; always succeeds.
  int Open(char* name) override;
  // Only computes the thresholds (nothing uses them).
  void SetColorBitMasks(unsigned long mask1, unsigned long mask2, unsigned long mask3) override;
};

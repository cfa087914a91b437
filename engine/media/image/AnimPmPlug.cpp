/*
 * Paints only the white squares, over rows that MakeRows has just made.
 */
#include "engine/media/image/AnimPmPlug.h"

#include <cstring>

int CAnimPmPlug::Open(char*) {
  MakeRows(kSide, kSide, 24);
  for (int r = 0; r < kSide; ++r) {
    unsigned char* row = Row(r);
    for (int c = 0; c < kSide; ++c) {
      // Row 0, column 4 gives 0 + 1, odd, so white.
      if ((r / 4 + c / 4) % 2) std::memset(row + 3 * c, 255, 3);
    }
  }
  m_delivered = false;
  return 1;
}

void CAnimPmPlug::SetColorBitMasks(unsigned long mask1, unsigned long mask2, unsigned long mask3) {
  m_th = LiftThresholds(mask1, mask2, mask3, 256, false);
}

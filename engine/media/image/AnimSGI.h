// CAnimSGI: the reader of SGI image files (big-endian; verbatim or run-length
// rows; grey, colour, or colour with alpha). Rows are stored bottom first in
// the file and delivered top first as 24-bit blue, green, red. Two bytes per
// channel are read as their high byte.
//
// The file comes from outside: run-length rows are bounded by the width and
// by the file, row starts are checked against the file size, and a verbatim
// file must hold all its rows.
#pragma once

#include "engine/media/image/StillImage.h"

class CAnimSGI : public CStillImage {
 public:
  int Open(char* name) override;
  void Close() override;
  // Pixels whose alpha is below 128 become black; others get the lift.
  void SetColorBitMasks(unsigned long mask1, unsigned long mask2, unsigned long mask3) override;

 private:
  std::vector<uint8_t> m_alpha;  // one byte per pixel, rows top first
};

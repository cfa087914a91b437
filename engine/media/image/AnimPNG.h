// CAnimPNG: the reader of PNG files, through ReadPng. Pixels whose alpha is
// below 128 become pure black (transparent); opaque near-black pixels are
// lifted, pure black stays black.
#pragma once

#include "engine/media/image/StillImage.h"

class CAnimPNG : public CStillImage {
 public:
  int Open(char* name) override;
  void SetColorBitMasks(unsigned long mask1, unsigned long mask2, unsigned long mask3) override;
};

// CAnimJPG: the reader of JPEG files through libjpeg. Greyscale files give
// an 8-bit frame with a 256-entry grey palette; colour files 24-bit blue,
// green, red; files that decode to four components (CMYK, also the inverted
// form Adobe writes) are converted to blue, green, red. The near-black lift
// (numerator 512) applies to colour pictures only.
#pragma once

#include "engine/media/image/StillImage.h"

class CAnimJPG : public CStillImage {
 public:
  int Open(char* name) override;
  // -1 until a file was opened.
  int GetWidth() override { return m_opened ? m_width : -1; }
  int GetHeight() override { return m_opened ? m_height : -1; }
  void SetColorBitMasks(unsigned long mask1, unsigned long mask2, unsigned long mask3) override;

 private:
  bool m_opened = false;
};

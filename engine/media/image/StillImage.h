// CStillImage: the common part of the readers of still pictures (one frame):
// the decoded rows, their size and depth, an optional palette, and the
// delivery of the picture once per rewind.
//
// Threads: the browser's thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/media/image/AnimImage.h"

class CStillImage : public CAnimImage {
 public:
  void Close() override;
  int GetWidth() override { return m_width; }
  int GetHeight() override { return m_height; }
  int GetDelay() override { return 0; }
  int FirstImage(CLomixBitmap** frame, unsigned long mask1, unsigned long mask2, unsigned long mask3) override;
  // Delivers the picture once (1), then 0; -1 when no surface can be made.
  int NextImage(CLomixBitmap** frame) override;
  // Returns 1; nothing calls it.
  virtual int CanBeStreamed() { return 1; }

 protected:
  // Makes zeroed rows for a width x height picture of bitsPerPixel (8 or
  // 24); false for a size that is not sound.
  bool MakeRows(int width, int height, int bitsPerPixel);
  int Stride() const { return int(PaddedRow(m_width, m_bpp)); }
  unsigned char* Row(int y) { return m_rows.data() + size_t(y) * size_t(Stride()); }
  // Applies the near-black lift (LiftPixel) to every pixel of 24-bit rows.
  void LiftRows(const tLiftThresholds& th, bool keepBlack);

  std::vector<uint8_t> m_rows;     // rows top first, padded to 4 bytes
  std::vector<uint8_t> m_palette;  // 1024 bytes, or empty
  int m_width = 0;
  int m_height = 0;
  int m_bpp = 24;
  bool m_delivered = false;
  tLiftThresholds m_th;
};

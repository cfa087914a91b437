#include "engine/media/image/AnimImage.h"

#include <cstdio>

#include "engine/media/bitmap/LomixBitmap.h"

namespace {

uint8_t Threshold(unsigned long mask, unsigned numerator) {
  const uint32_t m = uint32_t(mask);
  const uint32_t lowest = ((m - 1) & ~m) + 1;  // the value of the lowest set bit
  if (lowest == 0) return 0;
  const uint32_t levels = (m + 1) / lowest;
  if (levels == 0) return 0;
  return uint8_t(numerator / levels - 1);
}

}  // namespace

tLiftThresholds LiftThresholds(unsigned long mask1, unsigned long mask2, unsigned long mask3,
                               unsigned numerator, bool adjust) {
  tLiftThresholds th;
  th.t[0] = Threshold(mask1, numerator);
  th.t[1] = Threshold(mask2, numerator);
  th.t[2] = Threshold(mask3, numerator);
  if (adjust && mask3 == 31) {
    for (uint8_t& t : th.t) t = uint8_t(t + ((t + 1) >> 1));
  }
  return th;
}

bool ReadWholeFile(const char* name, std::vector<uint8_t>* bytes) {
  bytes->clear();
  FILE* file = name ? std::fopen(name, "rb") : nullptr;
  if (!file) return false;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
  std::fclose(file);
  return !bytes->empty();
}

int DeliverPicture(CLomixBitmap** frame, int width, int height, int bitsPerPixel, const unsigned char* palette,
                   const unsigned char* rows) {
  if (!frame || !*frame) return -1;
  CLomixBitmap* bitmap = *frame;
  bitmap->m_width = width;
  bitmap->m_height = height;
  bitmap->m_bpp = bitsPerPixel;
  bitmap->m_pitch = 0;
  if (palette) bitmap->SetPalette(palette, CLomixBitmap::kPaletteBytes);
  if (!bitmap->CreateSurface()) return -1;
  bitmap->SetBuffer(rows);
  return 1;
}

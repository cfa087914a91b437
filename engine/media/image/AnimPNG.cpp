#include "engine/media/image/AnimPNG.h"

#include "engine/media/image/ReadPng.h"

int CAnimPNG::Open(char* name) {
  Close();
  std::vector<uint8_t> file;
  if (!ReadWholeFile(name, &file)) return 0;
  unsigned char* bgra = nullptr;
  int width = 0, height = 0;
  if (ReadPng(file.data(), unsigned(file.size()), 1, &bgra, 0, &width, &height) != kPngOk) return 0;
  if (!MakeRows(width, height, 24)) {
    delete[] bgra;
    return 0;
  }
  const unsigned char* in = bgra;
  for (int y = 0; y < height; ++y) {
    unsigned char* out = Row(y);
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
      if (in[3] >= 128) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      }
    }
  }
  delete[] bgra;
  return 1;
}

void CAnimPNG::SetColorBitMasks(unsigned long mask1, unsigned long mask2, unsigned long mask3) {
  m_th = LiftThresholds(mask1, mask2, mask3, 256, true);
  for (int y = 0; y < m_height; ++y) {
    unsigned char* p = Row(y);
    for (int x = 0; x < m_width; ++x, p += 3) LiftPixel(p, m_th, true);
  }
}

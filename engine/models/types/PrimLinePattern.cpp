/*
 * Renders a 32-bit mask once, in the constructor, into the single frame and texture; after that
 * the object only compares masks.
 */
#include "engine/models/types/PrimLinePattern.h"

#include <cstring>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/objects/primitive/LinePattern.h"

CPrimLinePattern::CPrimLinePattern(unsigned long pattern, int bitsPerPixel)
    : Anim3DType(nullptr, bitsPerPixel), m_nPattern(static_cast<uint32_t>(pattern)) {
  auto* bitmap = new CLomixBitmap(kWidth, kHeight, bitsPerPixel);
  if (!bitmap->CreateSurface()) {
    delete bitmap;
    return;
  }
  const size_t pixelBytes = size_t(bitsPerPixel / 8);
  for (int y = 0; y < kHeight; ++y) {
    // Rows are stepped by the pitch, not by width times pixel size, since a row may carry padding.
    unsigned char* row = bitmap->m_data + size_t(y) * size_t(bitmap->m_pitch);
    for (int x = 0; x < kWidth; ++x)
      std::memset(row + size_t(x) * pixelBytes, LinePatternColumnSet(m_nPattern, x) ? 0xFF : 0, pixelBytes);
  }
  bitmap->UpdateDevice();
  AddLomixBMP(bitmap);
  MakeTexture(bitmap);
  SetLoadState(LOAD_STATE_READY);
}

// Both sides are compared as 32 bits, so higher bits of the argument never count.
int CPrimLinePattern::Compare(unsigned long pattern) { return static_cast<uint32_t>(pattern) == m_nPattern; }

#include "engine/media/image/StillImage.h"

void CStillImage::Close() {
  m_rows.clear();
  m_rows.shrink_to_fit();
  m_palette.clear();
  m_delivered = false;
}

bool CStillImage::MakeRows(int width, int height, int bitsPerPixel) {
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxImagePixels) return false;
  m_width = width;
  m_height = height;
  m_bpp = bitsPerPixel;
  m_rows.assign(size_t(Stride()) * size_t(height), 0);
  return true;
}

int CStillImage::FirstImage(CLomixBitmap** frame, unsigned long mask1, unsigned long mask2, unsigned long mask3) {
  m_th = LiftThresholds(mask1, mask2, mask3, 256, true);
  m_delivered = false;
  return NextImage(frame);
}

int CStillImage::NextImage(CLomixBitmap** frame) {
  if (m_rows.empty() || m_delivered) return 0;
  const int result =
      DeliverPicture(frame, m_width, m_height, m_bpp, m_palette.empty() ? nullptr : m_palette.data(), m_rows.data());
  if (result == 1) m_delivered = true;
  return result;
}

#include "engine/media/image/StillImage.h"

#include <algorithm>
#include <cstring>

void CStillImage::Close() {
  m_rows.clear();
  m_rows.shrink_to_fit();
  m_palette.clear();
  m_delivered = false;
  m_liftPending = false;
}

bool CStillImage::MakeRows(int width, int height, int bitsPerPixel, bool zeroed) {
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxImagePixels) return false;
  m_width = width;
  m_height = height;
  m_bpp = bitsPerPixel;
  m_liftPending = false;
  if (zeroed) {
    m_rows.assign(size_t(Stride()) * size_t(height), 0);
  } else {
    m_rows.clear();
    m_rows.resize(size_t(Stride()) * size_t(height));
  }
  return true;
}

void CStillImage::ClearUnwritten(int decoded) {
  if (m_rows.empty()) return;
  decoded = std::clamp(decoded, 0, m_height);
  const size_t pixels = size_t(m_width) * size_t(m_bpp / 8), stride = size_t(Stride());
  if (stride > pixels) {
    for (int y = 0; y < decoded; ++y) std::memset(Row(y) + pixels, 0, stride - pixels);
  }
  std::memset(m_rows.data() + size_t(decoded) * stride, 0, size_t(m_height - decoded) * stride);
}

void CStillImage::LiftRows(const tLiftThresholds& th, bool keepBlack) {
  if (m_bpp != 24 || m_rows.empty()) return;
  for (int y = 0; y < m_height; ++y) LiftRow(Row(y), m_width, th, keepBlack);
}

void CStillImage::LiftOnDelivery(const tLiftThresholds& th, bool keepBlack) {
  if (m_bpp != 24 || m_rows.empty()) return;
  // An earlier lift still waiting goes into the rows first, so that each
  // call acts as a lift of the rows as they stand.
  if (m_liftPending) LiftRows(m_lift, m_liftKeepsBlack);
  m_lift = th;
  m_liftKeepsBlack = keepBlack;
  m_liftPending = true;
}

int CStillImage::FirstImage(CLomixBitmap** frame, unsigned long mask1, unsigned long mask2, unsigned long mask3) {
  m_th = LiftThresholds(mask1, mask2, mask3, 256, true);
  m_delivered = false;
  return NextImage(frame);
}

int CStillImage::NextImage(CLomixBitmap** frame) {
  if (m_rows.empty() || m_delivered) return 0;
  const int result = DeliverPicture(frame, m_width, m_height, m_bpp, m_palette.empty() ? nullptr : m_palette.data(),
                                    m_rows.data(), m_liftPending ? &m_lift : nullptr, m_liftKeepsBlack);
  if (result == 1) m_delivered = true;
  return result;
}

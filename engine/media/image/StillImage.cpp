#include "engine/media/image/StillImage.h"

#include <algorithm>
#include <cstring>

namespace {

// Non-zero when any of the eight bytes at p is below limit (1 to 128): a byte
// below the limit borrows into its top bit, which the byte itself had clear.
uint64_t BytesBelow(const unsigned char* p, uint8_t limit) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kTops = 0x8080808080808080u;
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word - kOnes * limit) & ~word & kTops;
}

}  // namespace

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

void CStillImage::LiftRows(const tLiftThresholds& th, bool keepBlack) {
  if (m_bpp != 24 || m_rows.empty()) return;
  // A pixel is lifted only when each of its bytes is below its threshold, so
  // eight pixels without a byte below the largest threshold stay as they are:
  // they are passed over three words at a time.
  const uint8_t limit = std::max({th.t[0], th.t[1], th.t[2]});
  if (limit == 0) return;
  constexpr int kGroup = 8;  // pixels, 24 bytes
  const int grouped = limit <= 128 ? m_width - m_width % kGroup : 0;
  for (int y = 0; y < m_height; ++y) {
    unsigned char* p = Row(y);
    int x = 0;
    for (; x < grouped; x += kGroup, p += 3 * kGroup) {
      if ((BytesBelow(p, limit) | BytesBelow(p + 8, limit) | BytesBelow(p + 16, limit)) == 0) continue;
      for (int k = 0; k < kGroup; ++k) LiftPixel(p + 3 * k, th, keepBlack);
    }
    for (; x < m_width; ++x, p += 3) LiftPixel(p, th, keepBlack);
  }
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

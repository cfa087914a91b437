#include "engine/media/image/StillImage.h"

#include <algorithm>
#include <cstring>

namespace {

// Pixels the near-black lift looks at together.
constexpr int kLiftGroup = 64;

// The smallest of the bytes of kLiftGroup pixels at p. The loop has a fixed
// length, which the compiler turns into vector instructions.
uint8_t SmallestByte(const unsigned char* p) {
  uint8_t least = 255;
  for (int k = 0; k < 3 * kLiftGroup; ++k) least = p[k] < least ? p[k] : least;
  return least;
}

}  // namespace

void CStillImage::Close() {
  m_rows.clear();
  m_rows.shrink_to_fit();
  m_palette.clear();
  m_delivered = false;
}

bool CStillImage::MakeRows(int width, int height, int bitsPerPixel, bool zeroed) {
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxImagePixels) return false;
  m_width = width;
  m_height = height;
  m_bpp = bitsPerPixel;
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
  // A pixel is lifted only when each of its bytes is below its threshold, so
  // a group of pixels without a byte below the largest threshold is passed
  // over whole.
  const uint8_t limit = std::max({th.t[0], th.t[1], th.t[2]});
  if (limit == 0) return;
  for (int y = 0; y < m_height; ++y) {
    unsigned char* p = Row(y);
    int x = 0;
    for (; x + kLiftGroup <= m_width; x += kLiftGroup, p += 3 * kLiftGroup) {
      if (SmallestByte(p) >= limit) continue;
      for (int k = 0; k < kLiftGroup; ++k) LiftPixel(p + 3 * k, th, keepBlack);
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

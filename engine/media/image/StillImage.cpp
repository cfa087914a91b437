#include "engine/media/image/StillImage.h"

#include <algorithm>
#include <cstring>

namespace {

// Where the rows start, in bytes past a boundary of kRowBoundary bytes. The
// JPEG library's vector colour conversion writes a row that starts on a 16-
// or 32-byte boundary with streaming stores, which send it past the caches;
// the delivery reads the rows again right after the decode, from the cache
// when they were stored the ordinary way. Rows starting 8 bytes past the
// boundary are written that way: the decode and the delivery together take
// far less time for pictures that fit the cache, and still less for larger
// ones.
constexpr size_t kRowBoundary = 32;
constexpr size_t kRowStart = 8;

}  // namespace

void CStillImage::Close() {
  m_rows.clear();
  m_rows.shrink_to_fit();
  m_firstRow = 0;
  m_palette.clear();
  m_delivered = false;
  m_liftPending = false;
}

bool CStillImage::MakeRows(int width, int height, int bitsPerPixel, bool zeroed) {
  m_refusal = PictureSizeRefusal(width, height);
  if (!m_refusal.empty()) return false;
  m_width = width;
  m_height = height;
  m_bpp = bitsPerPixel;
  m_liftPending = false;
  const size_t bytes = size_t(Stride()) * size_t(height) + kRowBoundary;
  if (zeroed) {
    m_rows.assign(bytes, 0);
  } else {
    m_rows.clear();
    m_rows.resize(bytes);
  }
  const size_t at = reinterpret_cast<uintptr_t>(m_rows.data()) % kRowBoundary;
  m_firstRow = (kRowBoundary + kRowStart - at) % kRowBoundary;
  return true;
}

void CStillImage::ClearUnwritten(int decoded) {
  if (!HasRows()) return;
  decoded = std::clamp(decoded, 0, m_height);
  const size_t pixels = size_t(m_width) * size_t(m_bpp / 8), stride = size_t(Stride());
  if (stride > pixels) {
    for (int y = 0; y < decoded; ++y) std::memset(Row(y) + pixels, 0, stride - pixels);
  }
  std::memset(Rows() + size_t(decoded) * stride, 0, size_t(m_height - decoded) * stride);
}

void CStillImage::LiftRows(const tLiftThresholds& th, bool keepBlack) {
  if (m_bpp != 24 || !HasRows()) return;
  for (int y = 0; y < m_height; ++y) LiftRow(Row(y), m_width, th, keepBlack);
}

void CStillImage::LiftOnDelivery(const tLiftThresholds& th, bool keepBlack) {
  if (m_bpp != 24 || !HasRows()) return;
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
  if (!HasRows() || m_delivered) return 0;
  const int result = DeliverPicture(frame, m_width, m_height, m_bpp, m_palette.empty() ? nullptr : m_palette.data(),
                                    Rows(), m_liftPending ? &m_lift : nullptr, m_liftKeepsBlack);
  if (result == 1) m_delivered = true;
  return result;
}

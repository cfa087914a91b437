/*
 * Keeps the rows of a device-independent bitmap in memory and tells whether the first byte of the
 * pixel at a control point equals a given value. LoadMask fetches the resource and passes its
 * bytes to LoadMaskBytes, which checks the layout before copying the rows. CheckMask relies on
 * those checks and only has to bound the point. The first successful load stays: later loads
 * return true and change neither pixels nor offsets.
 */
#include "app/view/hud/HudMask.h"

#include <cstdint>
#include <cstring>

#include "app/base/shared/Resources.h"
#include "app/view/hud/HudBitmap.h"

namespace {

std::int32_t ReadI32(const unsigned char* p) { return static_cast<std::int32_t>(HudReadU32(p)); }

}  // namespace

bool CMask::LoadMask(unsigned id, int offsetX, int offsetY) {
  if (HasPixels()) return true;
  unsigned char* buffer = nullptr;
  DWORD length = 0;
  if (!OvGetResource("2", static_cast<int>(id), buffer, length)) return false;
  const bool ok = LoadMaskBytes(buffer, length, offsetX, offsetY);
  // The rows were copied into m_Pixels, so the buffer is released here whether or not the load
  // succeeded.
  delete[] buffer;
  return ok;
}

bool CMask::LoadMaskBytes(const unsigned char* data, std::size_t length, int offsetX, int offsetY) {
  if (HasPixels()) return true;
  // The header fields read: size (0), width (4), height (8), bits (14) and
  // colour count (32).
  if (!data || length < 36) return false;
  const std::uint64_t headerSize = HudReadU32(data);
  const std::int32_t width = ReadI32(data + 4);
  const std::int32_t height = ReadI32(data + 8);
  const int bits = data[14] | (data[15] << 8);
  const std::uint64_t colours = HudReadU32(data + 32);
  if (headerSize < 36 || width < 1 || height < 1) return false;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  const std::uint64_t bytesPerPixel = std::uint64_t(bits) / 8;
  std::uint64_t stride = bytesPerPixel * std::uint64_t(width);
  // Rows are rounded up to 4 bytes: 5 pixels of 24 bits take 15 bytes, stored as 16.
  if (bytesPerPixel == 1 || bytesPerPixel == 3) stride = (stride + 3) & ~std::uint64_t(3);
  // headerSize and colours are below 2^32, so start cannot wrap; the rows
  // are compared by division so stride x height is formed only when it fits.
  const std::uint64_t start = headerSize + 4 * colours;
  if (start > length) return false;
  const std::uint64_t room = length - start;
  // The stride is at least 1 here because the width is. With 100 bytes of room and a stride of 16,
  // six rows fit and a height of 7 is refused.
  if (stride > room || std::uint64_t(height) > room / stride) return false;
  const std::uint64_t size = stride * std::uint64_t(height);
  // Members are written only after the last check, so a refused bitmap leaves the mask able to
  // load later.
  m_Pixels.assign(data + start, data + start + size);
  m_nWidth = width;
  m_nHeight = height;
  m_nStride = static_cast<int>(stride);
  m_nBits = bits;
  m_nOffsetX = offsetX;
  m_nOffsetY = offsetY;
  return true;
}

bool CMask::CheckMask(int x, int y, unsigned char value) const {
  if (!HasPixels()) return false;
  // Widening before the subtraction keeps extreme coordinates from overflowing int.
  const long long lx = static_cast<long long>(x) - m_nOffsetX;
  const long long ly = static_cast<long long>(y) - m_nOffsetY;
  if (lx < 0 || lx >= m_nWidth || ly < 0 || ly >= m_nHeight) return false;
  // The bottom row is stored first: in a mask 10 high, ly 0 reads stored row 9.
  const std::size_t at = std::size_t(m_nHeight - ly - 1) * std::size_t(m_nStride) +
                         std::size_t(lx) * std::size_t(m_nBits / 8);
  return m_Pixels[at] == value;
}

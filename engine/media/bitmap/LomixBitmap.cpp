/*
 * Manages a bitmap's pixel buffer and palette, with or without a toolkit surface. CreateSurface
 * tries SysCreateDIB first and falls back to a bare pixel buffer; SysDeleteDIB frees either kind.
 * Pixel edits reach the surface through UpdateDevice, and drawing comes back through UpdateBuffer.
 * The palette is separate and survives DeleteSurface.
 */
#include "engine/media/bitmap/LomixBitmap.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "engine/media/bitmap/SysBitmap.h"

CLomixBitmap::~CLomixBitmap() {
  SysDeleteDIB(this);
  delete[] m_palette;
}

int CLomixBitmap::CreateSurface(bool cleared) {
  SysDeleteDIB(this);
  if (SysCreateDIB(this, cleared) != 0) return 1;
  // No toolkit surface (no GUI): the pixels alone, laid out the same way.
  if (m_width <= 0 || m_height <= 0) return 0;
  if (m_bpp != 8 && m_bpp != 16 && m_bpp != 24 && m_bpp != 32) return 0;
  // At 24 bits and width 5 a row is 15 bytes, so the pitch is 16.
  const int64_t pitch = (int64_t{m_bpp / 8} * m_width + 3) & ~int64_t{3};
  // Holds the size to 2^31 - 1, the most m_dataSize can store.
  if (pitch * m_height > kMaxBitmapBytes - 1) return 0;
  const size_t bytes = static_cast<size_t>(pitch * m_height);
  m_data = cleared ? new (std::nothrow) unsigned char[bytes]() : new (std::nothrow) unsigned char[bytes];
  if (m_data == nullptr) return 0;
  m_pitch = static_cast<int>(pitch);
  m_dataSize = static_cast<int>(pitch * m_height);
  return 1;
}

void CLomixBitmap::DeleteSurface() { SysDeleteDIB(this); }

void CLomixBitmap::SetBuffer(const unsigned char* source) {
  if (m_data != nullptr && source != nullptr) std::memcpy(m_data, source, static_cast<size_t>(m_dataSize));
  UpdateDevice();
}

void CLomixBitmap::SetPalette(const unsigned char* source, unsigned long bytes) {
  if (bytes == 0) return;
  if (source == nullptr) {
    delete[] m_palette;
    m_palette = nullptr;
    return;
  }
  if (bytes > kPaletteBytes) bytes = kPaletteBytes;
  // Zeroed, so entries beyond a short first source are black; a later short source leaves the
  // remaining entries unchanged.
  if (m_palette == nullptr) m_palette = new unsigned char[kPaletteBytes]();
  std::memcpy(m_palette, source, bytes);
}

void CLomixBitmap::UpdateDevice() { SysLomixBmpUpload(this); }

void CLomixBitmap::UpdateBuffer() { SysLomixBmpDownload(this); }

// Only the own pixels are swapped; a surface shows the flip after UpdateDevice.
void CLomixBitmap::FlipImage() {
  if (m_data == nullptr || m_height <= 1 || m_pitch <= 0) return;
  std::vector<unsigned char> scratch(static_cast<size_t>(m_pitch));
  for (int top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom) {
    unsigned char* a = m_data + static_cast<size_t>(top) * m_pitch;
    unsigned char* b = m_data + static_cast<size_t>(bottom) * m_pitch;
    std::memcpy(scratch.data(), a, scratch.size());
    std::memcpy(a, b, scratch.size());
    std::memcpy(b, scratch.data(), scratch.size());
  }
}

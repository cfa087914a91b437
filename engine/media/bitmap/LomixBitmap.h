// CLomixBitmap: the engine's own pixel bitmap, into which label text, frames
// and borders are drawn before they become textures. It holds its pixels
// (rows from the top, at a row pitch) and, while it has a surface, a toolkit
// memory drawing context with a toolkit bitmap selected into it; the
// functions of engine/media/toolkit/ move pixels between the two and draw
// on the surface.
//
// Pixel formats of the own buffer: 8 bits, a palette index (palette entries
// red in the low byte, green next, blue third); 16 bits, one word with red
// in bits 0-4, green 5-9, blue 10-14; 24 bits, blue, green, red bytes.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

class CLomixBitmap {
 public:
  CLomixBitmap() = default;
  CLomixBitmap(int width, int height, int bitsPerPixel)
      : m_width(width), m_height(height), m_bpp(bitsPerPixel) {}
  // Deletes the surface and the pixels.
  ~CLomixBitmap();
  CLomixBitmap(const CLomixBitmap&) = delete;
  CLomixBitmap& operator=(const CLomixBitmap&) = delete;

  // Makes the drawing surface and the pixel buffer for the current size and
  // depth, freeing an old surface first; 0 when no surface can be made.
  int CreateSurface();

  int m_width = 0;
  int m_height = 0;
  int m_pitch = 0;  // bytes per row, a multiple of 4
  int m_bpp = 0;    // 8, 16 or 24
  int m_dataSize = 0;
  unsigned char* m_data = nullptr;
  uint32_t m_palette[256] = {};
  void* m_dc = nullptr;       // the toolkit memory drawing context
  void* m_surface = nullptr;  // the toolkit bitmap selected into it
  void* m_font = nullptr;     // the font handle selected into the context
};

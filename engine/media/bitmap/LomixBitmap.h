// CLomixBitmap: the engine's own pixel bitmap. The image readers fill it,
// label text, frames and borders are drawn into it, and textures are made
// from it. It holds its pixels (rows from the top, at a row pitch) and,
// while the toolkit's GUI runs, a toolkit memory drawing context with a
// toolkit bitmap selected into it; the functions of SysBitmap.h and SysText.h
// move pixels between the two and draw on the surface. Without the GUI a
// surface is its pixels alone (no drawing context), so pictures can be read
// and made into textures headless.
//
// Pixel formats of the own buffer: 8 bits, a palette index (the palette's
// 256 entries are blue, green, red and an unused byte); 16 bits, one word
// 5-5-5 with red in bits 10-14, green 5-9, blue 0-4; 24 bits, blue, green,
// red bytes; 32 bits, kept as stored (blue, green, red, fourth byte).
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

class CLomixBitmap {
 public:
  static constexpr int kPaletteBytes = 1024;

  CLomixBitmap() = default;
  CLomixBitmap(int width, int height, int bitsPerPixel)
      : m_width(width), m_height(height), m_bpp(bitsPerPixel) {}
  // Deletes the surface, the pixels and the palette.
  ~CLomixBitmap();
  CLomixBitmap(const CLomixBitmap&) = delete;
  CLomixBitmap& operator=(const CLomixBitmap&) = delete;

  // Makes the surface and the pixel buffer (zeroed) for the current size and
  // depth, freeing an old surface first; the pitch becomes the row rounded
  // up to 4 bytes. 1, or 0 when no surface can be made (a size or depth that
  // is not sound); every caller only tests for the failure, which no caller
  // hands on. cleared false leaves the pixel bytes unset, for a caller that
  // writes every one of them next (SetBuffer).
  int CreateSurface(bool cleared = true);
  // Frees the surface and its pixels; the pixel pointer becomes null.
  void DeleteSurface();
  // Copies m_dataSize bytes from source into the pixels (when there are
  // pixels), then shows them on the drawing surface.
  void SetBuffer(const unsigned char* source);
  // Copies bytes (at most 1024) into the palette, made on first use; 0 bytes
  // does nothing; a null source frees the palette.
  void SetPalette(const unsigned char* source, unsigned long bytes);
  // Shows the pixels on the toolkit surface (when there is one).
  void UpdateDevice();
  // Takes back what was drawn on the toolkit surface into the pixels.
  void UpdateBuffer();
  // Turns the picture upside down: row 0 with the last row, and so on; the
  // middle row of an odd height stays. Nothing without rows.
  void FlipImage();

  // The palette entry i as blue, green, red, unused bytes (null without a
  // palette).
  const unsigned char* PaletteEntry(int i) const { return m_palette ? m_palette + 4 * (i & 255) : nullptr; }

  int m_width = 0;
  int m_height = 0;
  int m_pitch = 0;  // bytes per row, a multiple of 4
  int m_bpp = 0;    // 8, 16, 24 or 32
  int m_dataSize = 0;
  unsigned char* m_data = nullptr;
  unsigned char* m_palette = nullptr;  // kPaletteBytes, owned; null until set
  void* m_dc = nullptr;       // the toolkit memory drawing context
  void* m_surface = nullptr;  // the toolkit bitmap selected into it
  void* m_font = nullptr;     // the font handle selected into the context
};

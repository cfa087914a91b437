// CAnimBmp: the reader of Windows and OS/2 bitmap files (".bmp"), read
// sequentially through a BinInputBuffer. The picture keeps the file's depth
// (8-bit palette indices with the palette, 16-bit 5-5-5, 24-bit blue, green,
// red, 32-bit as stored); 1- and 4-bit pictures are expanded to 8-bit
// indices. Rows are turned top first (top-down files are read as they
// stand). No near-black lift: black pixels of a bitmap are transparent.
//
// The file comes from outside: no read goes past its end (missing bytes are
// zero, and a file with short pixel data is still delivered), a palette of
// more than 256 entries keeps 256 and skips the rest, and compressed
// pictures are refused. Every refusal writes the reason into the engine's
// error text (the image loader then writes its own).
#pragma once

#include <cstdint>

#include "engine/media/image/StillImage.h"

class CAnimBmp : public CStillImage {
 public:
  // Reasons of the last failure.
  static constexpr int kWrongMagic = 4;
  static constexpr int kRefusedType = 5;
  static constexpr int kNoMemory = 7;

  int Open(char* name) override;
  int status() const { return m_status; }
  uint32_t compression() const { return m_compression; }
  // The palette entries the file holds (up to 256 kept).
  uint32_t PaletteEntries() const { return m_paletteEntries; }

 private:
  int Refuse(int status, char digit, int line);

  uint32_t m_paletteEntries = 0;
  int m_status = 0;
  uint32_t m_compression = 0;
};

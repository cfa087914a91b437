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
#include <string>
#include <vector>

#include "engine/media/image/StillImage.h"

// The file header as read.
struct tBmpFileHeader {
  uint32_t magic = 0;  // 16 bits read
  uint32_t fileSize = 0;
  uint16_t reserved1 = 0, reserved2 = 0;
  uint32_t offset = 0;      // of the pixel data
  uint32_t headerSize = 0;  // of the bitmap header
};

// The bitmap header as read: the fields every header has, then whatever a
// longer header holds, as bytes.
struct tBmpInfoHeader {
  int32_t width = 0, height = 0;
  uint16_t planes = 0, bits = 0;
  uint32_t compression = 0, imageSize = 0;
  int32_t xres = 0, yres = 0;  // pixels per metre
  uint8_t rest[28] = {};
};

class CAnimBmp : public CStillImage {
 public:
  // Reasons of the last failure.
  static constexpr int kWrongMagic = 4;
  static constexpr int kRefusedType = 5;
  static constexpr int kNoMemory = 7;

  int Open(char* name) override;
  // Frees the header views and the pixels.
  void Close() override;
  int status() const { return m_status; }
  uint32_t compression() const { return m_compression; }
  // The palette entries the file holds (up to 256 kept).
  uint32_t PaletteEntries() const { return m_paletteEntries; }
  // The depth of the rows (1- and 4-bit pictures are held as 8-bit).
  int BitsPerPixel() const { return m_bpp; }

  // Resolution in pixels per metre, and in dots per inch (x 100 / 3937).
  int32_t xres() const { return m_info.xres; }
  int32_t yres() const { return m_info.yres; }
  int32_t xdpi() const { return m_info.xres * 100 / 3937; }
  int32_t ydpi() const { return m_info.yres * 100 / 3937; }
  // The file header as read.
  const tBmpFileHeader* filehdr(int) const { return &m_file; }
  // The bitmap header: 1 a 12-byte core header of width, height, planes and
  // bits; 2 a 40-byte header of the fields read; 3 the fields as read.
  const void* bmaphdr(int form);
  // The palette: 2 or 3 the 4-byte entries (null without entries);
  // otherwise a copy of 3 bytes an entry.
  const uint8_t* palhdr(int form);
  // The pixel rows, top first; null when none.
  unsigned char* bitmap(int) { return HasRows() ? Rows() : nullptr; }
  // Exchanges the first and third colour byte of each 24- and 32-bit pixel,
  // or of each palette entry of an 8-bit (indexed) picture.
  void ConvertColors();

 private:
  int Refuse(int status, char digit, int line);

  uint32_t m_paletteEntries = 0;
  int m_status = 0;
  uint32_t m_compression = 0;
  tBmpFileHeader m_file;
  tBmpInfoHeader m_info;
  std::vector<uint8_t> m_headerView;   // bmaphdr's bytes
  std::vector<uint8_t> m_paletteView;  // palhdr's 3-byte entries
};

// A BMP file read into memory, with its pixels converted on request to
// 16-bit 5-5-5 or unpadded 24-bit blue, green, red rows, and a test of the
// size a texture can take. The reading and the headers are the frame
// reader's.
class BmpImage {
 public:
  // Reads the file: 1, or 0 (the reason in the engine's error text).
  int Read(const char* path);
  int width() { return m_reader.GetWidth(); }
  int height() { return m_reader.GetHeight(); }
  int bits() const { return m_reader.BitsPerPixel(); }
  int32_t xres() const { return m_reader.xres(); }
  int32_t yres() const { return m_reader.yres(); }
  int32_t xdpi() const { return m_reader.xdpi(); }
  int32_t ydpi() const { return m_reader.ydpi(); }
  const tBmpFileHeader* filehdr(int form) const { return m_reader.filehdr(form); }
  const void* bmaphdr(int form) { return m_reader.bmaphdr(form); }
  const uint8_t* palhdr(int form) { return m_reader.palhdr(form); }
  unsigned char* bitmap(int form) { return m_reader.bitmap(form); }
  void ConvertColors() { m_reader.ConvertColors(); }
  // The pixels as 5-5-5 words (red in bits 10-14), rows top first; empty
  // without pixels.
  std::vector<uint16_t> To555();
  // The pixels as blue, green, red bytes, rows top first and unpadded.
  std::vector<uint8_t> To24();
  // Whether width and height are powers of two no larger than maxSize.
  bool IsTextureSize(int maxSize);

 private:
  // Blue, green, red of pixel (x, y).
  void Pixel(int x, int y, uint8_t* bgr);

  CAnimBmp m_reader;
};

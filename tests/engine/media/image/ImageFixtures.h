// Pictures for the image reader tests: files written into a temporary folder
// and read back through the image loader as plain copies of their frames;
// GIF files built byte by byte (with the simplest valid LZW stream, for
// malformed cases) or by giflib's encoder (animations); JPEG files by
// libjpeg in any component count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace imagetest {

using Bytes = std::vector<uint8_t>;

// A frame as the loader handed it out.
struct Frame {
  int width = 0, height = 0, bpp = 0, pitch = 0;
  Bytes pixels;
  Bytes palette;  // 1024 bytes, or empty
  // Blue, green, red of pixel (x, y), through the palette for 8 bits.
  void Bgr(int x, int y, uint8_t* out) const;
  uint32_t Rgb(int x, int y) const;  // 0xRRGGBB
  uint8_t Index(int x, int y) const { return pixels[size_t(y) * size_t(pitch) + size_t(x)]; }
};

// Writes bytes as name in the folder and reads every frame through a loader
// (keep-frames mode); opened is false when Open failed.
struct Loaded {
  bool opened = false;
  std::vector<Frame> frames;
  int delay = 0;
};
Loaded LoadFile(const orvtest::TempDir& dir, const std::string& name, const Bytes& bytes, int maxFrames = 16);

// --- GIF byte by byte ---
// An LZW stream of the indices at minimum code size m, clear codes keeping
// the code size fixed; then the end code. Sub-blocked (length bytes and 0).
Bytes LzwBlocks(const Bytes& indices, int m);
// "GIF89a" or "GIF87a", the screen descriptor and an optional global table
// (3 bytes per entry, a power of two entries).
Bytes GifHeader(int version, int width, int height, const Bytes& globalRgb);
// An image descriptor and its data (minimum code size m).
Bytes GifImage(int x, int y, int width, int height, const Bytes& indices, int flags = 0, int m = 2);
// A graphic control extension.
Bytes GifControl(int disposal, int transparent, int delay);
void Append(Bytes* to, const Bytes& more);

// --- GIF through giflib's encoder ---
struct GifFrame {
  int x = 0, y = 0, width = 0, height = 0;
  Bytes indices;    // width x height, rows top first
  Bytes localRgb;   // empty: the global table
  int disposal = 0;
  int transparent = -1;
  int delay = 0;
  bool interlaced = false;
};
Bytes EncodeGif(int width, int height, const Bytes& globalRgb, const std::vector<GifFrame>& frames, bool loop);

// A JPEG of width x height pixels of components bytes each (1 grey, 3 red,
// green, blue, 4 CMYK as stored).
Bytes EncodeJpeg(int width, int height, int components, const Bytes& samples, int quality);
// A progressive greyscale JPEG of width x height pixels of level whose scan
// script takes every coefficient alone, in successive approximation from bit
// 10 down: scans per coefficient of 1 (a plain first scan) to 11, so the file
// has 64 to 704 scans, all of them sound.
Bytes EncodeProgressiveJpeg(int width, int height, uint8_t level, int scansPerCoefficient);

}  // namespace imagetest

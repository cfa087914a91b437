// The test raster plug-in's tiles and commands, shared by the plug-in and the
// tests that check what it delivered.
//
// The plug-in's argument text (after the comma of "testplug.so,...") is kept
// as given (GetFilterID(0)) and read as "key=value" pairs separated by ';':
//   v       version (18)              geo     HaveGeo bits (0)
//   w, h    size in pixels (1024)     levels  level count (3)
//   x1, y1, x2, y2, pw, ph            the geographic coordinates (0, 0, 0, 0, 1, 1)
//   load    Load's result (0)         rect    LoadRect's result (0)
//   work    busy microseconds a tile (0)
//   slow    more busy microseconds for every third tile (0), so that tiles
//           finish out of order
//   desc    "fill": Save fills the whole buffer with no zero and no ']'
//   smooth  1: colour tiles of the smooth pattern (SmoothPixel) instead
//   png     a PNG file: colour tiles of its pixels instead (level-0 pixel
//           (x, y) is the file's pixel (x, y), black outside the file)
//   tileflags  the content flags of every tile (instance parameter 6); by
//           default 1 (finest data) at level 0 and 0xF01 above
//
// Save writes the description ("described:<source>]testplug level <n>") as a
// string item of CBuffer, then the plug-in's state: the source (string), the
// selected level (UINT), the flags (DWORD) and kStateTag. Load takes such a
// state back when the buffer ends with kStateTag, else it reads the source
// as a text from the front.
#pragma once

#include <cstdint>
#include <cstring>

namespace testplug {

constexpr int kTileSide = 256;

// The chunk tag that ends the plug-in's saved state.
constexpr unsigned long kStateTag = 0x54535054;  // "TPST"

// InstanceCommand numbers (plug-ins of version 18 and above).
enum Command : int {
  kCloseLatch = 1,   // LoadRect waits until the latch opens
  kOpenLatch = 2,
  kWaiting = 3,      // *out: LoadRect calls waiting at the latch
  kInstances = 4,    // *out: live instances of the library
  kLoads = 5,        // *out: Load calls so far
  kGuiCalls = 6,     // *out: SetGuiAllowed(0, 1) calls so far
  kProxy = 7,        // *out: the resolver last given as parameter 7
  kLastSource = 8,   // *out: the last source text given to Load (a static copy)
  kThreaded = 9,     // *out: the value last given as parameter 5
};

// A text's hash, mixed into every pixel so that sources differ.
inline uint32_t SourceHash(const char* text) {
  uint32_t h = 2166136261u;
  for (; text && *text; ++text) h = (h ^ static_cast<unsigned char>(*text)) * 16777619u;
  return h;
}

// The byte count of a tile: 3 bytes a pixel for colour sources (kind 3),
// a float a pixel for height sources (kind 4).
inline int TileBytes(int kind) { return kTileSide * kTileSide * (kind == 4 ? 4 : 3); }

// The value behind the pixel at (col, row) of the tile at (x, y) of level.
inline uint32_t PixelValue(int x, int y, int level, uint32_t hash, int col, int row) {
  return static_cast<uint32_t>(x + col) * 7u + static_cast<uint32_t>(y + row) * 13u +
         static_cast<uint32_t>(level) * 31u + hash;
}

// Writes pixel i of a tile from its value: three bytes, or a float for heights.
inline void PutPixel(unsigned char* out, int kind, int i, uint32_t v) {
  if (kind == 4) {
    const float f = static_cast<float>(v % 100000u);
    std::memcpy(out + i * 4, &f, 4);
  } else {
    out[i * 3] = static_cast<unsigned char>(v);
    out[i * 3 + 1] = static_cast<unsigned char>(v >> 8);
    out[i * 3 + 2] = static_cast<unsigned char>(v >> 16);
  }
}

// Fills the tile at (x, y) of level: every pixel a function of its position,
// the level and the source text.
inline void FillTile(unsigned char* out, int kind, int x, int y, int level, const char* source) {
  const uint32_t h = SourceHash(source);
  for (int row = 0; row < kTileSide; ++row)
    for (int col = 0; col < kTileSide; ++col) PutPixel(out, kind, row * kTileSide + col, PixelValue(x, y, level, h, col, row));
}

// The smooth pattern, for pictures: at level-0 source pixel (x, y), red
// x / 2 and green y / 2 (mod 256), blue 64: 0x00RRGGBB. Every level shows
// the same pattern.
inline uint32_t SmoothPixel(int x, int y) {
  return static_cast<uint32_t>((x / 2) & 0xFF) << 16 | static_cast<uint32_t>((y / 2) & 0xFF) << 8 | 64u;
}

// Fills the colour tile at (x, y) of level with the smooth pattern.
inline void FillSmoothTile(unsigned char* out, int x, int y, int level) {
  for (int row = 0; row < kTileSide; ++row)
    for (int col = 0; col < kTileSide; ++col)
      PutPixel(out, 3, row * kTileSide + col, SmoothPixel((x + col) << level, (y + row) << level));
}

// Whether a colour tile holds the pixels of (x, y, level) of source, checked
// at a spread of sample pixels (a whole tile is 192 KiB).
inline bool SampledTileMatches(const unsigned char* tile, int x, int y, int level, const char* source) {
  const uint32_t h = SourceHash(source);
  for (int k = 0; k < 64; ++k) {
    const int col = (k * 37) % kTileSide, row = (k * 101 + k / 8) % kTileSide;
    unsigned char expected[3];
    PutPixel(expected, 3, 0, PixelValue(x, y, level, h, col, row));
    if (std::memcmp(tile + (row * kTileSide + col) * 3, expected, 3) != 0) return false;
  }
  return true;
}

}  // namespace testplug

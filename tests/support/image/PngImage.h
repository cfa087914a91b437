// PNG pictures for tests, benchmarks and the PNG fuzz corpus, written with
// libpng's writer in memory: any colour type, bit depth and interlace, with
// palette and transparency chunks; a header-only file of any size; and the
// table of small named cases that the reader's tests and the corpus share,
// each with the blue, green, red, alpha pixels it must decode to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvtest {

struct PngSpec {
  int width = 0;
  int height = 0;
  int colourType = 0;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<uint8_t> rows;     // packed rows as the file holds them, top first
  std::vector<uint8_t> palette;  // red, green, blue per entry
  std::vector<uint8_t> alphas;   // tRNS of a palette image: one alpha per entry
  int transparentGrey = -1;      // tRNS of a grey image
  int transparentRgb[3] = {-1, -1, -1};  // tRNS of a colour image
};

// The file bytes; empty when libpng refused the spec.
std::vector<uint8_t> EncodePng(const PngSpec& spec);
// A width x height RGBA picture (4 bytes per pixel, red first) as an 8-bit PNG.
std::vector<uint8_t> EncodeRgbaPng(int width, int height, const std::vector<uint8_t>& rgba);
// A side x side picture of four solid quarters, quarters[row][column] with
// the top row first, each colour with r, g, b and a members, as EncodeRgbaPng
// writes it.
template <class Colour>
std::vector<uint8_t> EncodeQuartersPng(int side, const Colour (&quarters)[2][2]) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const Colour& c = quarters[2 * y / side][2 * x / side];
      rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    }
  return EncodeRgbaPng(side, side, rgba);
}
// Appends a chunk of the type (four letters) with its length and check sum.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data);
// Signature, a valid header chunk for a width x height 8-bit RGB picture, an
// image data chunk holding only the first row's filter byte, and the end
// chunk: the header of a picture of any size in a few bytes.
std::vector<uint8_t> LargeHeaderPng(uint32_t width, uint32_t height);

struct PngCase {
  std::string name;
  std::vector<uint8_t> bytes;
  bool decodes = true;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgra;  // the decoded pixels when it decodes
};

// Grey, low-bit grey, palette with transparency, 16-bit, interlaced, grey
// with alpha, colour with a transparent colour; then truncated, not a PNG,
// and a header far above the pixel limit.
std::vector<PngCase> SmallPngCases();

}  // namespace orvtest

/*
 * Makes PNG bytes in memory and, from them, a table of small cases with the BGRA pixels a decoder
 * should give or the mark that it should refuse them. Valid pictures go from a PngSpec through
 * EncodePng, where libpng writes into a vector by callback. The picture with a huge header is put
 * together chunk by chunk with zlib alone, since it needs a size its data does not fill. The case
 * list is built in order, and the truncated case is cut from the interlaced one before it.
 */
#include "tests/support/image/PngImage.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>

namespace orvtest {

namespace {

void Append(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  // libpng hands over the output in pieces of varying size; the vector given to png_set_write_fn
  // collects them in order.
  out->insert(out->end(), data, data + size);
}

// Nothing is buffered outside the vector, so there is nothing to flush.
void Flush(png_structp) {}

void SetChunks(png_structp png, png_infop info, const PngSpec& spec) {
  png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colourType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!spec.palette.empty()) {
    // Three bytes make an entry, so the 12 palette bytes of the test case below give 4 colours.
    std::vector<png_color> colours(spec.palette.size() / 3);
    for (size_t i = 0; i < colours.size(); ++i) {
      colours[i] = png_color{spec.palette[3 * i], spec.palette[3 * i + 1], spec.palette[3 * i + 2]};
    }
    png_set_PLTE(png, info, colours.data(), int(colours.size()));
  }
  png_color_16 colour{};
  // At most one kind of transparency is written: an alpha list for palette entries first, then a
  // grey value, then an RGB colour. A negative value means that none is set.
  if (!spec.alphas.empty()) {
    png_set_tRNS(png, info, spec.alphas.data(), int(spec.alphas.size()), nullptr);
  } else if (spec.transparentGrey >= 0) {
    colour.gray = png_uint_16(spec.transparentGrey);
    png_set_tRNS(png, info, nullptr, 0, &colour);
  } else if (spec.transparentRgb[0] >= 0) {
    colour.red = png_uint_16(spec.transparentRgb[0]);
    colour.green = png_uint_16(spec.transparentRgb[1]);
    colour.blue = png_uint_16(spec.transparentRgb[2]);
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
  // Highest byte first, as PNG stores its numbers: 0x01020304 is appended as 1, 2, 3, 4.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

}  // namespace

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBigEndian(out, uint32_t(data.size()));
  // The type and the data are joined because the checksum covers both, while the length written
  // before them counts the data only.
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBigEndian(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

namespace {

// Writes the chunks and rows; false after a library error. Only trivially
// destructible objects live in this frame, which the error jumps back to.
bool Write(png_structp png, png_infop info, const PngSpec& spec, std::vector<uint8_t>* out, png_bytep* rows) {
  // A libpng error jumps back here and makes setjmp return non-zero. It must come before the other
  // libpng calls in this function, so that their errors have a place to land.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, Append, Flush);
  SetChunks(png, info, spec);
  png_write_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  // The row size follows from the header just set: 3 pixels of 1-bit grey take 1 byte, 2 pixels of
  // 16-bit RGB take 12. spec.rows must hold height rows of that size.
  for (int k = 0; k < spec.height; ++k) rows[k] = const_cast<uint8_t*>(spec.rows.data()) + size_t(k) * rowBytes;
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const PngSpec& spec) {
  std::vector<uint8_t> out;
  // Both vectors live here and not in Write, so an error jump skips no destructor and they are
  // freed as usual.
  std::vector<png_bytep> rows(size_t(spec.height));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // After an error, out may hold the first part of a picture; clearing it makes an empty result
  // the one sign of failure.
  if (!info || !Write(png, info, spec, &out, rows.data())) out.clear();
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  return out;
}

std::vector<uint8_t> EncodeRgbaPng(int width, int height, const std::vector<uint8_t>& rgba) {
  PngSpec spec;
  spec.width = width;
  spec.height = height;
  spec.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  spec.rows = rgba;
  return EncodePng(spec);
}

// Builds a file of a few dozen bytes whose header claims any size asked for. The chunks are well
// formed and carry right checksums, so a decoder can object only to the claimed size or to the
// missing pixel data.
std::vector<uint8_t> LargeHeaderPng(uint32_t width, uint32_t height) {
  static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  std::vector<uint8_t> out(kSignature, kSignature + 8);
  std::vector<uint8_t> header;
  PutBigEndian(header, width);
  PutBigEndian(header, height);
  // After the sizes come bit depth 8, the colour type, and zeros for compression, filter and
  // interlace method.
  header.insert(header.end(), {8, PNG_COLOR_TYPE_RGB, 0, 0, 0});
  PutChunk(out, "IHDR", header);
  const uint8_t filter = 0;
  std::vector<uint8_t> data(compressBound(1));
  uLongf size = uLongf(data.size());
  // size goes in as the room in the buffer and comes back as the bytes used, to which the vector
  // is then cut. The content is one filter byte without pixels.
  compress(data.data(), &size, &filter, 1);
  data.resize(size);
  PutChunk(out, "IDAT", data);
  PutChunk(out, "IEND", {});
  return out;
}

namespace {

PngSpec Spec(int width, int height, int colourType, int bitDepth, std::vector<uint8_t> rows) {
  PngSpec spec;
  spec.width = width;
  spec.height = height;
  spec.colourType = colourType;
  spec.bitDepth = bitDepth;
  spec.rows = std::move(rows);
  return spec;
}

PngCase Decoding(const std::string& name, const PngSpec& spec, std::vector<uint8_t> bgra) {
  // The expected size comes from the same spec that is encoded, so the two cannot differ.
  return PngCase{name, EncodePng(spec), true, spec.width, spec.height, std::move(bgra)};
}

PngCase Refused(const std::string& name, std::vector<uint8_t> bytes) {
  return PngCase{name, std::move(bytes), false, 0, 0, {}};
}

// A 5 x 5 RGBA picture whose every pixel differs, for the interlaced case.
PngCase Interlaced() {
  PngSpec spec = Spec(5, 5, PNG_COLOR_TYPE_RGB_ALPHA, 8, {});
  spec.interlaced = true;
  std::vector<uint8_t> bgra;
  for (int i = 0; i < 25; ++i) {
    // The values stay within a byte to the last pixel: i = 24 gives r 240, g 87, b 72 and a 124.
    const uint8_t r = uint8_t(10 * i), g = uint8_t(255 - 7 * i), b = uint8_t(3 * i), a = uint8_t(100 + i);
    // The rows are given in plain order; png_write_image splits them into the interlace passes
    // itself.
    spec.rows.insert(spec.rows.end(), {r, g, b, a});
    bgra.insert(bgra.end(), {b, g, r, a});
  }
  return Decoding("interlaced-rgba", spec, bgra);
}

}  // namespace

std::vector<PngCase> SmallPngCases() {
  std::vector<PngCase> cases;
  // A grey value is expected in all three colour channels, with alpha 255 as the picture has none.
  cases.push_back(Decoding("grey8", Spec(2, 2, PNG_COLOR_TYPE_GRAY, 8, {0, 85, 170, 255}),
                           {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}));
  // Bits 1, 0, 1 of a 1-bit grey row.
  cases.push_back(Decoding("grey1", Spec(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xa0}),
                           {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}));
  PngSpec palette = Spec(2, 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 3});
  palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  // Only the first two entries get an alpha, so blue and white are expected to stay opaque. Red
  // keeps its colour although its alpha is 0.
  palette.alphas = {0, 128};
  cases.push_back(Decoding("palette-trns", palette,
                           {0, 0, 255, 0, 0, 255, 0, 128, 255, 0, 0, 255, 255, 255, 255, 255}));
  // 16-bit colour: the high bytes remain.
  cases.push_back(Decoding("rgb16", Spec(2, 1, PNG_COLOR_TYPE_RGB, 16,
                                         {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xff, 0xff, 0x00, 0x01, 0x80, 0x7f}),
                           {0x9a, 0x56, 0x12, 255, 0x80, 0x00, 0xff, 255}));
  // Samples 0x4000 and 0xc011 keep their high bytes, 0x40 for the colours and 0xc0 for alpha.
  cases.push_back(Decoding("grey-alpha16",
                           Spec(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x40, 0x00, 0xc0, 0x11}),
                           {0x40, 0x40, 0x40, 0xc0}));
  PngSpec grey = Spec(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 9});
  // The pixel equal to this value is expected with alpha 0 and its grey kept, the other with 255.
  grey.transparentGrey = 7;
  cases.push_back(Decoding("grey-trns", grey, {7, 7, 7, 0, 9, 9, 9, 255}));
  PngSpec rgb = Spec(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6});
  // The second pixel, 4, 5, 6, matches the transparent colour in all three channels and is
  // expected as 6, 5, 4 with alpha 0.
  rgb.transparentRgb[0] = 4, rgb.transparentRgb[1] = 5, rgb.transparentRgb[2] = 6;
  cases.push_back(Decoding("rgb-trns", rgb, {3, 2, 1, 255, 6, 5, 4, 0}));
  cases.push_back(Interlaced());

  // This takes the last case added, so the interlaced picture must stay directly before it.
  std::vector<uint8_t> truncated = cases.back().bytes;
  truncated.resize(truncated.size() / 2);
  cases.push_back(Refused("truncated", truncated));
  cases.push_back(Refused("not-png", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}));
  cases.push_back(Refused("empty-signature-only", {137, 80, 78, 71, 13, 10, 26, 10}));
  // As 8-bit RGB, 20000 x 20000 pixels would need 1.2 billion bytes, though the file itself is
  // tiny.
  cases.push_back(Refused("oversized-header", LargeHeaderPng(20000, 20000)));
  return cases;
}

}  // namespace orvtest

/*
 * Wraps libjpeg for whole images in packed RGB. Both decoders create the decompressor and set its
 * source, a file or memory, then share ReadRgb for the header, the settings and the rows. The
 * compressor takes a fixed 64x64 block and returns the coded bytes in a vector.
 */
#include "tests/support/image/JpegImage.h"

#include <cstdio>  // before jpeglib.h, which uses FILE without including it
#include <cstdlib>

#include <jpeglib.h>

namespace orvtest {

namespace {

// Reads the image from a source already set on c, as RGB.
RgbImage ReadRgb(jpeg_decompress_struct& c, bool smoothChroma = true) {
  RgbImage image;
  jpeg_read_header(&c, TRUE);
  // Set after the header is read, which fills in the defaults, and before decompression starts,
  // which fixes them.
  c.out_color_space = JCS_RGB;
  c.do_fancy_upsampling = smoothChroma ? TRUE : FALSE;
  jpeg_start_decompress(&c);
  image.width = static_cast<int>(c.output_width);
  image.height = static_cast<int>(c.output_height);
  image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
  while (c.output_scanline < c.output_height) {
    // libjpeg advances output_scanline by the rows it delivers, so it serves as both loop counter
    // and row index. At width 64, row 2 starts at byte 2 * 64 * 3 = 384.
    JSAMPROW row = &image.rgb[static_cast<size_t>(c.output_scanline) * image.width * 3];
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  return image;
}

}  // namespace

RgbImage LoadJpeg(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return RgbImage();
  jpeg_decompress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_decompress(&c);
  jpeg_stdio_src(&c, f);
  RgbImage image = ReadRgb(c);
  jpeg_destroy_decompress(&c);
  std::fclose(f);
  return image;
}

RgbImage DecodeJpeg(const uint8_t* data, size_t size, bool smoothChroma) {
  jpeg_decompress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, data, static_cast<unsigned long>(size));
  RgbImage image = ReadRgb(c, smoothChroma);
  jpeg_destroy_decompress(&c);
  return image;
}

std::vector<uint8_t> CompressJpeg64(const uint8_t* rgb, int stride, int quality) {
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // A null buffer of size 0 makes libjpeg allocate and grow the memory itself; mem and size are
  // final only after jpeg_finish_compress.
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = 64;
  c.image_height = 64;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  for (int y = 0; y < 64; ++y) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(y) * stride);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> out(mem, mem + size);
  // The buffer is the caller's to free, and destroying the compressor does not release it.
  std::free(mem);
  return out;
}

}  // namespace orvtest

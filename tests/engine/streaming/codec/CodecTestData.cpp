#include "tests/engine/streaming/codec/CodecTestData.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/mpt/codec/PieceWriter.h"

namespace codectest {

RgbImage LoadJpeg(const char* path) {
  RgbImage image;
  FILE* f = std::fopen(path, "rb");
  if (!f) return image;
  jpeg_decompress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_decompress(&c);
  jpeg_stdio_src(&c, f);
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_RGB;
  jpeg_start_decompress(&c);
  image.width = static_cast<int>(c.output_width);
  image.height = static_cast<int>(c.output_height);
  image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = &image.rgb[static_cast<size_t>(c.output_scanline) * image.width * 3];
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  std::fclose(f);
  return image;
}

std::vector<uint8_t> LibjpegRoundTrip(const uint8_t* rgb, int stride, int quality) {
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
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

  jpeg_decompress_struct d;
  d.err = jpeg_std_error(&e);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, mem, size);
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  std::vector<uint8_t> out(64 * 64 * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = &out[static_cast<size_t>(d.output_scanline) * 64 * 3];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::free(mem);
  return out;
}

std::vector<uint16_t> Terrain(std::mt19937& rng, int n, double base, double amplitude, double roughness,
                              int finest) {
  std::vector<double> h(static_cast<size_t>(n) * n, base);
  double a = amplitude;
  for (int cell = 32; cell >= finest; cell /= 2, a *= roughness) {
    int g = n / cell + 2;
    std::vector<double> grid(static_cast<size_t>(g) * g);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (double& v : grid) v = uniform(rng);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        double fx = static_cast<double>(x) / cell;
        double fy = static_cast<double>(y) / cell;
        int ix = static_cast<int>(fx);
        int iy = static_cast<int>(fy);
        double tx = fx - ix;
        double ty = fy - iy;
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        double v = grid[iy * g + ix] * (1 - tx) * (1 - ty) + grid[iy * g + ix + 1] * tx * (1 - ty) +
                   grid[(iy + 1) * g + ix] * (1 - tx) * ty + grid[(iy + 1) * g + ix + 1] * tx * ty;
        h[y * n + x] += a * v;
      }
  }
  std::vector<uint16_t> out(h.size());
  for (size_t i = 0; i < h.size(); ++i) out[i] = static_cast<uint16_t>(std::clamp(std::lround(h[i]), 0L, 65535L));
  return out;
}

std::vector<uint8_t> DcPiece(int index, int d) {
  mpt::CPieceWriter w(index);
  w.PutDc(d);
  w.PutEob();
  return w.Finish();
}

std::vector<uint8_t> FlatColourUnit(int y, int cb, int cr) {
  std::vector<uint8_t> unit;
  for (int i = 0; i < 4; ++i) {
    std::vector<uint8_t> p = DcPiece(0, y);
    unit.insert(unit.end(), p.begin(), p.end());
  }
  for (int d : {cb, cr}) {
    std::vector<uint8_t> p = DcPiece(1, d);
    unit.insert(unit.end(), p.begin(), p.end());
  }
  return unit;
}

std::vector<uint8_t> FlatHeightUnit(uint32_t word, int d) {
  std::vector<uint8_t> unit;
  for (int i = 0; i < 4; ++i) unit.push_back(static_cast<uint8_t>(word >> (8 * i)));
  for (int i = 0; i < 4; ++i) {
    std::vector<uint8_t> p = DcPiece(0, d);
    unit.insert(unit.end(), p.begin(), p.end());
  }
  return unit;
}

}  // namespace codectest

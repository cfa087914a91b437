// JPEG images for tests and benchmarks: the demo's earth image read into RGB,
// and 64x64 crops coded and decoded with libjpeg, the reference that the
// block codec is measured against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvtest {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // three bytes per pixel, rows of width pixels
};

constexpr const char* kEarthPath = "/usr/share/xplanet/images/earth.jpg";

// Reads a JPEG file with libjpeg; an empty image when it cannot be opened.
RgbImage LoadJpeg(const char* path);

// Decodes a JPEG held in memory to RGB; subsampled chroma is interpolated
// between its samples, or with smoothChroma false repeated over the pixels
// each sample covers.
RgbImage DecodeJpeg(const uint8_t* data, size_t size, bool smoothChroma = true);

// A 64x64 crop (rows `stride` bytes apart) coded as a baseline JPEG with
// libjpeg at `quality`, with 2:1 chroma both ways.
std::vector<uint8_t> CompressJpeg64(const uint8_t* rgb, int stride, int quality);

}  // namespace orvtest

// Decodes the input as PNG bytes in both pixel forms; a decoded picture must
// have a size within the pixel limit and readable pixels. Then the same bytes
// go through the image loader as a PNG file.
#include <cstdint>
#include <cstdlib>

#include "engine/media/image/ReadPng.h"
#include "fuzz/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1u << 24) return 0;  // a length of 0 means a stdio stream
  for (int withAlpha = 0; withAlpha < 2; ++withAlpha) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    if (ReadPng(data, unsigned(size), withAlpha, &pixels, 0, &width, &height) != kPngOk) {
      if (pixels) std::abort();
      continue;
    }
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPngPixels) std::abort();
    const size_t bytes = size_t(width) * size_t(height) * (withAlpha ? 4 : 3);
    unsigned sum = 0;
    for (size_t i = 0; i < bytes; i += 61) sum += pixels[i];
    sum += pixels[bytes - 1];
    delete[] pixels;
    if (sum == 0xffffffffu) std::abort();  // keeps the reads
  }
  return FuzzImageFile(data, size, "png");
}

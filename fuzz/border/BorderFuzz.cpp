// Feeds arbitrary border bitmaps to the marker analysis: the first two bytes
// are the width and height (1 to 256 each), the rest the pixels' colours
// row by row (one byte each, missing ones 0). Every frame found must lie
// inside the image and agree on its sides.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/models/types/BorderType.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int width = data[0] + 1, height = data[1] + 1;
  std::vector<uint8_t> colours(size_t(width) * size_t(height), 0);
  for (size_t i = 2; i < size && i - 2 < colours.size(); ++i) colours[i - 2] = data[i];
  tBorderPixels pixels{width, height, [&](int x, int y) -> uint32_t {
                         if (x < 0 || x >= width || y < 0 || y >= height) std::abort();
                         return colours[size_t(y) * size_t(width) + size_t(x)];
                       }};
  std::vector<tBorderFrame> frames;
  if (!FindBorderFrames(pixels, &frames)) {
    if (!frames.empty()) std::abort();
    return 0;
  }
  int previous = -1;
  for (const tBorderFrame& f : frames) {
    const int64_t ruler = int64_t{f.start} + f.topLeftWidth + f.topLength + f.topRightWidth + 1;
    const int64_t bottom = int64_t{f.topLeftHeight} + f.leftLength + f.bottomLeftHeight + 1;
    if (f.start <= previous || ruler >= width || bottom >= height) std::abort();
    if (f.topLeftWidth != f.bottomLeftWidth || f.topLength != f.bottomLength || f.leftLength != f.rightLength)
      std::abort();
    previous = f.start;
  }
  return 0;
}

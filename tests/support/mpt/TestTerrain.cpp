#include "tests/support/mpt/TestTerrain.h"

#include <algorithm>
#include <cmath>

#include "tools/mpt/mptbuild/HeightGen.h"

namespace orvtest {

mpt::CRgbImage PaintImage(int w, int h, const std::function<void(int x, int y, uint8_t* rgb)>& paint) {
  mpt::CRgbImage img;
  img.width = w;
  img.height = h;
  img.rgb.resize(size_t(w) * size_t(h) * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) paint(x, y, &img.rgb[(size_t(y) * size_t(w) + size_t(x)) * 3]);
  return img;
}

mpt::CRgbImage MakeTestImage(int w, int h) {
  return PaintImage(w, h, [w](int x, int y, uint8_t* p) {
    p[0] = uint8_t(128 + 100 * std::sin(x / 23.0) * std::cos(y / 31.0));
    p[1] = uint8_t((x * 255) / w);
    p[2] = uint8_t(((x / 64 + y / 64) & 1) ? 200 : 60);
  });
}

mpt::CHeightGrid MakeTestHeights(int w, int h) { return mpt::MakeSyntheticHeights(w, h, 3000, 7); }

namespace {

// A 5-bit and a 6-bit channel value expanded to 8 bits, as a texture shows it.
uint8_t Expand5(unsigned v) { return uint8_t((v & 31) << 3 | (v & 31) >> 2); }
uint8_t Expand6(unsigned v) { return uint8_t((v & 63) << 2 | (v & 63) >> 4); }

}  // namespace

void CellColour(int x, int y, int cell, uint8_t* rgb) {
  const unsigned cx = unsigned(x / cell), cy = unsigned(y / cell);
  // Steps of 11, 13 and 7 walk each channel far from its neighbours'
  // values. The values keep a codec's error of one either way inside the
  // same 5- or 6-bit value: 4 to 27 of 31 (whose expansions end in 1 to 6)
  // and 16 to 47 of 63 (ending in 1 or 2).
  rgb[0] = Expand5(4 + (cx * 11 + cy * 5) % 24);
  rgb[1] = Expand6(16 + (cy * 13 + cx * 9) % 32);
  rgb[2] = Expand5(4 + (cx * 7 + cy * 17) % 24);
}

mpt::CRgbImage MakeCellImage(int w, int h, int cell) {
  return PaintImage(w, h, [cell](int x, int y, uint8_t* p) { CellColour(x, y, cell, p); });
}

mpt::CHeightGrid MakeRampHeights(int w, int h, int low, int high) {
  mpt::CHeightGrid grid;
  grid.width = w;
  grid.height = h;
  grid.samples.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      grid.samples[size_t(y) * size_t(w) + size_t(x)] =
          uint16_t(std::lround(low + double(high - low) * x / std::max(1, w - 1)));
  return grid;
}

}  // namespace orvtest

#include "tests/support/mpt/TestTerrain.h"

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

}  // namespace orvtest

#include "tools/models/framewrite/FrameWriter.h"

namespace framewrite {

mpt::CRgbImage FrameImage(int corner, uint32_t rgb) {
  const int c = corner;
  // Columns: the start ruler 0, the left corners 1..c, the top and bottom
  // edges c + 1 and c + 2 (the stretch marker stands over the first, and a
  // marker run may not reach the next corner's), the right corners
  // c + 3..2c + 2, the right ruler m3; rows the same way down to the bottom
  // ruler row.
  const int m1 = c, m2 = m1 + 3, m3 = m2 + c;
  const int y1 = c, y2 = y1 + 3, y3 = y2 + c;
  mpt::CRgbImage image;
  image.width = m3 + 2;  // a spare column after the right ruler: the reader looks past each frame
  image.height = y3 + 1;
  image.rgb.resize(size_t(image.width) * size_t(image.height) * 3);
  auto set = [&](int x, int y, uint32_t colour) {
    uint8_t* p = &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
    p[0] = uint8_t(colour >> 16), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour);
  };
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) set(x, y, x > 0 && y > 0 && x < m3 && y < y3 ? rgb : kSpareRgb);
  // Row 0: the frame's start, the top-left corner's last column, the
  // stretched top edge, the top-right corner's first column and its end.
  for (int x : {0, m1, m1 + 1, m2, m3}) set(x, 0, kMarkerRgb);
  // The left and right sides the same way down the rows, and the bottom
  // ruler row across the columns.
  for (int y : {y1, y1 + 1, y2, y3}) set(0, y, kMarkerRgb), set(m3, y, kMarkerRgb);
  for (int x : {m1, m1 + 1, m2, m3}) set(x, y3, kMarkerRgb);
  return image;
}

}  // namespace framewrite

/*
 * Resamples an image, and a height grid if there is one, onto a pixel grid and halves the result
 * level by level up to the root. Build fills the finest level first, picks one height storage for
 * the whole pyramid, then calls Downsample from the finest level towards the root, so a level is
 * made only from one already complete. Window copies rectangles out of a finished level. Averaging
 * raw height samples works because all levels share m_storage.
 */
#include "tools/mpt/mptbuild/Pyramid.h"

#include <algorithm>
#include <cmath>

namespace mpt {

namespace {

// Bilinear weights of continuous coordinate c (pixel centres at i + 0.5) in
// n pixels.
void Taps(double c, int n, int* i0, int* i1, double* t) {
  // Holding x between the first and last pixel centre repeats the edge pixel instead of reading
  // outside. In 4 pixels, c = 2.0 gives x = 1.5, so taps 1 and 2 with t = 0.5; c = 3.9 gives x =
  // 3, both taps 3 and t = 0.
  double x = c - 0.5;
  if (x < 0) x = 0;
  if (x > n - 1) x = n - 1;
  *i0 = int(std::floor(x));
  *i1 = std::min(*i0 + 1, n - 1);
  *t = x - *i0;
}

}  // namespace

tHeightStorage ChooseHeightStorage(double lo, double hi, double metresPerPixel) {
  tHeightStorage s;
  s.offset = lo;
  // The finest step that holds the range; a flat grid (no range) takes the
  // finest step there is. The codec may decode a height one step off, so a
  // coarse step would lift a flat database by a whole step: on a globe of
  // 2048 pixels round, 23 km.
  s.scale = -15;
  const double range = std::max(hi - lo, 0.0);
  // The first fit is the finest. For 0 to 1000 m at 1 m per pixel, e = 7 needs 128000 steps and e
  // = 6 needs 64000, so the scale is 6 and the factor 1/64 m. If nothing fits, -15 stays and
  // StoreHeight cuts off the top.
  for (int e = 15; e >= -15; --e)
    if (range * std::ldexp(1.0, e) / metresPerPixel <= 65535.0) {
      s.scale = e;
      break;
    }
  s.factor = metresPerPixel / std::ldexp(1.0, s.scale);
  return s;
}

uint16_t StoreHeight(double metres, const tHeightStorage& s) {
  const double v = std::round((metres - s.offset) / s.factor);
  // Clamped before the cast, since converting an out-of-range double to uint16_t is undefined.
  return static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
}

void CPyramid::Build(const tGridLayout& g, const CRgbImage& image, const CHeightGrid* heights) {
  // g.levels must be at least 1, as back() needs an element. The vector is not resized afterwards,
  // which keeps the reference fine valid.
  m_levels.assign(size_t(g.levels), tPyramidLevel());
  tPyramidLevel& fine = m_levels.back();
  fine.x0 = g.x0;
  fine.y0 = g.y0;
  fine.x1 = g.x1;
  fine.y1 = g.y1;
  const int w = fine.Width(), h = fine.Height();
  fine.rgb.resize(size_t(w) * size_t(h) * 3);
  fine.heights.assign(size_t(w) * size_t(h), 0);

  for (int y = 0; y < h; ++y) {
    int v0, v1;
    double tv;
    Taps((g.y0 + y + 0.5) * g.sy + g.oy, image.height, &v0, &v1, &tv);
    for (int x = 0; x < w; ++x) {
      int u0, u1;
      double tu;
      Taps((g.x0 + x + 0.5) * g.sx + g.ox, image.width, &u0, &u1, &tu);
      for (int c = 0; c < 3; ++c) {
        auto at = [&](int u, int v) { return double(image.rgb[(size_t(v) * size_t(image.width) + size_t(u)) * 3 + c]); };
        const double value = (at(u0, v0) * (1 - tu) + at(u1, v0) * tu) * (1 - tv) + (at(u0, v1) * (1 - tu) + at(u1, v1) * tu) * tv;
        fine.rgb[(size_t(y) * size_t(w) + size_t(x)) * 3 + c] = uint8_t(std::clamp(std::lround(value), 0L, 255L));
      }
    }
  }

  m_storage = ChooseHeightStorage(0, 0, g.metresPerPixel);  // flat at 0 m
  if (heights != nullptr && heights->width > 0 && heights->height > 0) {
    const auto [lo, hi] = std::minmax_element(heights->samples.begin(), heights->samples.end());
    m_storage = ChooseHeightStorage(*lo, *hi, g.metresPerPixel);
    // The grid maps onto the height grid as onto the image, scaled.
    const double kx = double(heights->width) / image.width, ky = double(heights->height) / image.height;
    for (int y = 0; y < h; ++y) {
      int v0, v1;
      double tv;
      Taps(((g.y0 + y + 0.5) * g.sy + g.oy) * ky, heights->height, &v0, &v1, &tv);
      for (int x = 0; x < w; ++x) {
        int u0, u1;
        double tu;
        Taps(((g.x0 + x + 0.5) * g.sx + g.ox) * kx, heights->width, &u0, &u1, &tu);
        auto at = [&](int u, int v) { return double(heights->samples[size_t(v) * size_t(heights->width) + size_t(u)]); };
        const double m = (at(u0, v0) * (1 - tu) + at(u1, v0) * tu) * (1 - tv) + (at(u0, v1) * (1 - tu) + at(u1, v1) * tu) * tv;
        fine.heights[size_t(y) * size_t(w) + size_t(x)] = StoreHeight(m, m_storage);
      }
    }
  }

  for (int k = g.levels - 2; k >= 0; --k) Downsample(m_levels[size_t(k) + 1], &m_levels[size_t(k)]);
}

void CPyramid::Downsample(const tPyramidLevel& fine, tPyramidLevel* coarse) {
  // The start rounds down and the end rounds up, so a parent with a single data child is kept:
  // fine [3, 8) becomes [1, 4). For a non-empty fine level with coordinates from 0 up, n below is
  // therefore at least 1.
  coarse->x0 = fine.x0 / 2;
  coarse->y0 = fine.y0 / 2;
  coarse->x1 = (fine.x1 + 1) / 2;
  coarse->y1 = (fine.y1 + 1) / 2;
  const int w = coarse->Width(), h = coarse->Height();
  coarse->rgb.assign(size_t(w) * size_t(h) * 3, 0);
  coarse->heights.assign(size_t(w) * size_t(h), 0);
  const int fw = fine.Width();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum[4] = {0, 0, 0, 0};
      int n = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const int fx = 2 * (coarse->x0 + x) + dx, fy = 2 * (coarse->y0 + y) + dy;
          if (fx < fine.x0 || fx >= fine.x1 || fy < fine.y0 || fy >= fine.y1) continue;
          const size_t i = size_t(fy - fine.y0) * size_t(fw) + size_t(fx - fine.x0);
          for (int c = 0; c < 3; ++c) sum[c] += fine.rgb[i * 3 + c];
          sum[3] += fine.heights[i];
          ++n;
        }
      const size_t o = size_t(y) * size_t(w) + size_t(x);
      // Adding n / 2 rounds to the nearest: a sum of 10 over 4 children gives 12 / 4 = 3.
      for (int c = 0; c < 3; ++c) coarse->rgb[o * 3 + c] = uint8_t((sum[c] + n / 2) / n);
      coarse->heights[o] = uint16_t((sum[3] + n / 2) / n);
    }
  }
}

void CPyramid::Window(int k, int px, int py, int w, int h, uint8_t* rgb, uint16_t* heights) const {
  const tPyramidLevel& l = m_levels[size_t(k)];
  const int lw = l.Width();
  for (int y = 0; y < h; ++y) {
    // The clamp needs a level with at least one pixel. With data [10, 20), a window 4 wide from 18
    // reads 18, 19, 19, 19.
    const int sy = std::clamp(py + y, l.y0, l.y1 - 1) - l.y0;
    for (int x = 0; x < w; ++x) {
      const int sx = std::clamp(px + x, l.x0, l.x1 - 1) - l.x0;
      const size_t i = size_t(sy) * size_t(lw) + size_t(sx);
      const size_t o = size_t(y) * size_t(w) + size_t(x);
      for (int c = 0; c < 3; ++c) rgb[o * 3 + c] = l.rgb[i * 3 + c];
      heights[o] = l.heights[i];
    }
  }
}

}  // namespace mpt

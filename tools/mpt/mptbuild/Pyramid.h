// The builder's levels of colour and stored heights, from the finest level
// (the image resampled onto the grid) to the root (each level the 2 by 2
// average of the one below it).
//
// Heights are stored as 16-bit samples h with metres = h * f + HeightOffset,
// f = metres per pixel / 2^HeightScale (the engine's height factor; the
// metres per pixel of a globe are its degrees per pixel times 131,072).
// HeightOffset is the lowest height and HeightScale the largest whole
// exponent (from -15 to 15) that keeps the highest height within 65,535.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mpt/mptbuild/GridLayout.h"
#include "tools/mpt/cli/ImageIO.h"

namespace mpt {

struct tHeightStorage {
  int scale = 0;        // HeightScale: the exponent
  double offset = 0.0;  // HeightOffset: metres of sample 0
  double factor = 1.0;  // metres per sample step
};

// The height storage for heights from lo to hi metres on that grid: the
// finest step (largest exponent, at most 15) that keeps the range within
// 16 bits.
tHeightStorage ChooseHeightStorage(double lo, double hi, double metresPerPixel);
// The stored sample of a height in metres (rounded, held to 0..65535).
uint16_t StoreHeight(double metres, const tHeightStorage& storage);

// One level: its pixels that hold data, [x0, x1) by [y0, y1), row by row.
struct tPyramidLevel {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::vector<uint8_t> rgb;
  std::vector<uint16_t> heights;
  int Width() const { return x1 - x0; }
  int Height() const { return y1 - y0; }
  bool Intersects(int px, int py, int w, int h) const { return px < x1 && px + w > x0 && py < y1 && py + h > y0; }
};

class CPyramid {
 public:
  // Builds every level. heights may be null (all heights 0 m).
  void Build(const tGridLayout& layout, const CRgbImage& image, const CHeightGrid* heights);

  const tPyramidLevel& Level(int k) const { return m_levels[size_t(k)]; }
  int Levels() const { return int(m_levels.size()); }
  const tHeightStorage& Storage() const { return m_storage; }

  // A w by h window of level k from pixel (px, py): pixels outside the data
  // take the nearest data pixel. rgb: 3 bytes per pixel, heights: 1 sample.
  void Window(int k, int px, int py, int w, int h, uint8_t* rgb, uint16_t* heights) const;

  // The 2 by 2 average of one level into the next coarser one (exposed for
  // the tests): each pixel is the rounded mean of its children with data.
  static void Downsample(const tPyramidLevel& fine, tPyramidLevel* coarse);

 private:
  std::vector<tPyramidLevel> m_levels;  // index = level, 0 the root
  tHeightStorage m_storage;
};

}  // namespace mpt

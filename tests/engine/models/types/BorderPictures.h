// Border images for the border type's tests, its fuzz corpus and benchmark:
// frames of square corners, edge pieces and markers laid side by side as the
// border format describes them, as a grid of colours (0x00BBGGRR) that can
// be read by the marker analysis directly or written as a PNG file.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/models/types/BorderType.h"
#include "tests/support/TempDir.h"
#include "tests/support/image/PngImage.h"

namespace orvtest {

constexpr uint32_t kMarker = 0xF800F8;
constexpr uint32_t kBackground = 0x808080;
// The corners' colours: top left, top right, bottom left, bottom right.
constexpr uint32_t kCornerColour[4] = {0x0000F0, 0x00F000, 0xF00000, 0x00F0F0};
// The colour of column (or row) k of an edge piece: alternating, so that a
// stretched piece and a tiled one show different runs.
inline uint32_t EdgeColour(int k) { return k % 2 == 0 ? 0x4080C0 : 0xC08040; }

struct FrameSpec {
  int corner = 4;  // every corner is corner x corner
  int edge = 2;    // top and bottom edge length (stretch markers included)
  int side = 2;    // left and right edge length
  bool stretchTop = false, stretchLeft = false, stretchBottom = false, stretchRight = false;
  int leftSideLength = -1;  // when set, the left edge's length only (sides that disagree)
};

struct BorderGrid {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> colours;  // row by row
  std::vector<int> starts;        // each frame's start column

  uint32_t& At(int x, int y) { return colours[size_t(y) * size_t(width) + size_t(x)]; }
  uint32_t At(int x, int y) const { return colours[size_t(y) * size_t(width) + size_t(x)]; }
  tBorderPixels Pixels() const {
    return {width, height, [this](int x, int y) { return At(x, y); }};
  }
  // As an 8-bit RGB PNG file in the folder.
  std::string WritePng(const TempDir& dir, const std::string& name) const {
    PngSpec spec;
    spec.width = width, spec.height = height, spec.colourType = PNG_COLOR_TYPE_RGB;
    for (uint32_t c : colours) {
      spec.rows.push_back(uint8_t(c)), spec.rows.push_back(uint8_t(c >> 8)), spec.rows.push_back(uint8_t(c >> 16));
    }
    const std::vector<uint8_t> png = EncodePng(spec);
    const std::string path = dir.file(name);
    WriteFile(path, std::string(png.begin(), png.end()));
    return path;
  }
};

// The frames side by side from column 0, then extra columns of background.
inline BorderGrid MakeBorderGrid(const std::vector<FrameSpec>& frames, int extraColumns = 1) {
  BorderGrid grid;
  int width = 0, height = 1;
  for (const FrameSpec& f : frames) {
    width += 2 * f.corner + f.edge + 2;
    const int side = f.leftSideLength >= 0 ? std::max(f.side, f.leftSideLength) : f.side;
    height = std::max(height, 2 * f.corner + side + 2);
  }
  grid.width = width + extraColumns;
  grid.height = height;
  grid.colours.assign(size_t(grid.width) * size_t(grid.height), kBackground);
  int d = 0;
  for (const FrameSpec& f : frames) {
    grid.starts.push_back(d);
    const int c = f.corner, m1 = d + c, m2 = m1 + f.edge + 1, m3 = m2 + c;
    auto rows = [&](int length, bool stretched) {
      const int y1 = c, y2 = y1 + length + 1;
      std::vector<int> r = {y1, y2, y2 + c};
      if (stretched) r.push_back(y1 + 1);
      return r;
    };
    const int leftLength = f.leftSideLength >= 0 ? f.leftSideLength : f.side;
    const int y3 = 2 * c + f.side + 1;  // the right side's bottom ruler row
    // Content: corners and edges, by the right side's rows.
    for (int y = 1; y < y3; ++y)
      for (int x = d + 1; x < m3; ++x) {
        const bool left = x <= m1, right = x >= m2, top = y <= c, bottom = y >= y3 - c;
        uint32_t colour = kBackground;
        if ((left || right) && (top || bottom)) colour = kCornerColour[(bottom ? 2 : 0) + (right ? 1 : 0)];
        else if (top || bottom) colour = EdgeColour(x - m1 - 1);
        else colour = EdgeColour(y - c - 1);
        grid.At(x, y) = colour;
      }
    for (int x : {d, m1, m2, m3}) grid.At(x, 0) = kMarker;
    if (f.stretchTop) grid.At(m1 + 1, 0) = kMarker;
    for (int y : rows(leftLength, f.stretchLeft)) grid.At(d, y) = kMarker;
    for (int y : rows(f.side, f.stretchRight)) grid.At(m3, y) = kMarker;
    for (int x : {m1, m2, m3}) grid.At(x, y3) = kMarker;
    if (f.stretchBottom) grid.At(m1 + 1, y3) = kMarker;
    d = m3 + 1;
  }
  return grid;
}

}  // namespace orvtest

/*
 * Makes test input and reference output for the codec tests, each function returning its result by
 * value with no state kept between calls. The coded data is layered: DcPiece writes one piece, and
 * the two unit builders join such pieces in a fixed order. Terrain draws from the caller's
 * generator and advances it, so its result depends on the draws made before.
 */
#include "tests/engine/streaming/codec/CodecTestData.h"

#include <algorithm>
#include <cmath>

#include "tests/support/image/JpegImage.h"
#include "tools/mpt/codec/PieceWriter.h"

namespace codectest {

std::vector<uint8_t> LibjpegRoundTrip(const uint8_t* rgb, int stride, int quality) {
  std::vector<uint8_t> jpeg = orvtest::CompressJpeg64(rgb, stride, quality);
  return orvtest::DecodeJpeg(jpeg.data(), jpeg.size()).rgb;
}

std::vector<uint16_t> Terrain(std::mt19937& rng, int n, double base, double amplitude, double roughness,
                              int finest) {
  std::vector<double> h(static_cast<size_t>(n) * n, base);
  double a = amplitude;
  // With finest 8 the cells are 32, 16 and 8, weighted a, a * roughness and a * roughness squared.
  // finest has to be at least 1, as a cell of 0 would divide by zero.
  for (int cell = 32; cell >= finest; cell /= 2, a *= roughness) {
    // The 2 extra nodes keep ix + 1 inside the grid: n = 65 and cell = 32 give g = 4, and x = 64
    // reads nodes 2 and 3.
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
        // Smoothstep has zero slope at 0 and 1, which avoids creases at cell borders; 0.25 becomes
        // 0.15625.
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        double v = grid[iy * g + ix] * (1 - tx) * (1 - ty) + grid[iy * g + ix + 1] * tx * (1 - ty) +
                   grid[(iy + 1) * g + ix] * (1 - tx) * ty + grid[(iy + 1) * g + ix + 1] * tx * ty;
        h[y * n + x] += a * v;
      }
  }
  std::vector<uint16_t> out(h.size());
  // Clamping comes before the cast, which would otherwise wrap -3 to 65533.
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
  // Low byte first: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) unit.push_back(static_cast<uint8_t>(word >> (8 * i)));
  for (int i = 0; i < 4; ++i) {
    std::vector<uint8_t> p = DcPiece(0, d);
    unit.insert(unit.end(), p.begin(), p.end());
  }
  return unit;
}

}  // namespace codectest

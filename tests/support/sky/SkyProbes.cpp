/*
 * Compares drawn pixels with the places the sky and the projection predict. A caller wraps its
 * frame as tPixels, gets the expected place from SunShotOf or FlatHorizonAhead, and passes both to
 * a check, which returns a gtest result describing the first mismatch. The checks test their probe
 * points with Inside before reading, and compare colours with small tolerances instead of exactly.
 */
#include "tests/support/sky/SkyProbes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/math/Constants.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/sky/dome/SkyObj.h"

namespace orvtest {
namespace {

constexpr double kR = kEarthRadius;

// The largest difference among red, green and blue, with alpha left out: (10, 20, 30) against (12,
// 15, 30) gives 5.
int Distance(Rgba a, Rgba b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

bool Inside(const tPixels& frame, int x, int y) {
  return x >= 0 && y >= 0 && x < frame.width && y < frame.height;
}

std::string Text(Rgba c) {
  char s[16];
  std::snprintf(s, sizeof s, "%02X%02X%02X", c.r, c.g, c.b);
  return s;
}

}  // namespace

Rgba RgbaOfArgb(uint32_t argb) {
  return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
          static_cast<uint8_t>(argb >> 24)};
}

tPixels PixelsOf(const SwappedFrame& frame) {
  return {frame.Width(), frame.Height(), [&frame](int x, int y) { return frame.At(x, y); }};
}

tPixels PixelsOfRgb(int width, int height, const std::vector<uint8_t>& rgb) {
  return {width, height, [width, &rgb](int x, int y) {
            // Pixel (1, 2) of a frame 4 wide starts at byte (2 * 4 + 1) * 3 = 27. The range is not
            // checked here.
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            return Rgba{p[0], p[1], p[2], 0xFF};
          }};
}

tSunShot SunShotOf(const CSkyObj& sky) {
  const float* s = sky.SunScreen();
  return {s[0], s[1], s[2], sky.SunRadius()};
}

tHorizonPoint FlatHorizonAhead(CGraphicsManager& m, double forwardX, double forwardZ) {
  const double h = m.m_CameraHeight;
  // Radius of the horizon circle: the line of sight touches the sphere where the angle at its
  // centre has cosine R / (R + h), and r0 is R times the sine. It is 0 at height 0.
  const double r0 = std::sqrt(kR * kR - kR * kR * kR * kR / ((kR + h) * (kR + h)));
  const double l = std::hypot(forwardX, forwardZ);
  // Dividing by l needs a forward direction that is not vertical.
  const double p[3] = {m.m_CamPos[0] + forwardX / l * r0, 0, m.m_CamPos[2] + forwardZ / l * r0};
  tHorizonPoint at;
  double scale = 0;
  m.TransformVertex(p[0], p[1], p[2], &at.x, &at.y, &at.depth, &scale);
  // The band's outer radius minus r0: 1.04 * r0 above kSpaceHeight, R / 2 below kAirHeight, and a
  // linear blend between, which meets both ends without a jump.
  const double width = h > CSkyObj::kSpaceHeight ? 0.04 * r0
                       : h < CSkyObj::kAirHeight
                           ? kR / 2 - r0
                           : 1.04 * r0 + (kR / 2 - 1.04 * r0) * (CSkyObj::kSpaceHeight - h) /
                                             (CSkyObj::kSpaceHeight - CSkyObj::kAirHeight) - r0;
  at.width = width * scale;
  return at;
}

tHorizonPoint GlobeDiscCentre(CGraphicsManager& m) {
  const double* c = m.m_CamPos;
  const double c2 = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
  tHorizonPoint at;
  double scale = 0;
  // The factor R * R / c2 puts the point R * R / |c| from the globe's centre, in the plane of the
  // horizon circle: a camera at 2R gives R / 2.
  m.TransformVertex(c[0] * kR * kR / c2, c[1] * kR * kR / c2, c[2] * kR * kR / c2, &at.x, &at.y, &at.depth, &scale);
  return at;
}

::testing::AssertionResult BandFadesUpwards(const tPixels& frame, const tHorizonPoint& at, Rgba clear,
                                            const Rgba* band) {
  if (at.depth <= 0) return ::testing::AssertionFailure() << "the horizon point is behind the camera";
  const int x = static_cast<int>(at.x), y0 = static_cast<int>(at.y) - 2;
  if (!Inside(frame, x, y0)) return ::testing::AssertionFailure() << "the horizon point is off the frame";
  const Rgba first = frame.at(x, y0);
  if (band) {
    // Two pixels up the band has faded by 2 / width towards the clear colour.
    const double t = std::min(1.0, 2 / at.width);
    // With a width of 50, t is 0.04, so a band channel of 200 over a clear 100 should read 196.
    const auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + (b - a) * t); };
    const Rgba want{mix(band->r, clear.r), mix(band->g, clear.g), mix(band->b, clear.b), 0xFF};
    if (Distance(first, want) > 4)
      return ::testing::AssertionFailure() << "above the horizon " << Text(first) << ", want " << Text(want);
  }
  if (Distance(first, clear) < 16)
    return ::testing::AssertionFailure() << "no band above the horizon: " << Text(first);
  int last = Distance(first, clear);
  // For at.y = 240 and a width of 50, the walk covers rows 237 down to 188 and row 187 must be
  // clear. A negative top means the band leaves the frame, and the last check is skipped.
  const int top = static_cast<int>(at.y - at.width) - 3;
  for (int y = y0 - 1; y > std::max(top, 0); --y) {
    const int d = Distance(frame.at(x, y), clear);
    if (d > last + 3)
      return ::testing::AssertionFailure() << "the band brightens again at row " << y << ": " << Text(frame.at(x, y));
    // Keeping the minimum stops small rises, each within the tolerance of 3, from adding up
    // unnoticed.
    last = std::min(last, d);
  }
  if (top >= 0 && Distance(frame.at(x, top), clear) > 2)
    return ::testing::AssertionFailure() << "above the band " << Text(frame.at(x, top)) << ", clear " << Text(clear);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SunDrawnAtItsPlace(const tPixels& frame, const tSunShot& sun, Rgba colour) {
  if (sun.depth <= 0) return ::testing::AssertionFailure() << "the sun is behind the camera";
  const int cx = static_cast<int>(sun.x), cy = static_cast<int>(sun.y);
  const double r = sun.radius;
  // The margins skip the blurred rim: a radius of 10 probes at 8 inside and 11 outside.
  const int in = static_cast<int>(r - 1.5), out = static_cast<int>(std::ceil(r + 1));
  if (!Inside(frame, cx - out, cy - out) || !Inside(frame, cx + out, cy + out))
    return ::testing::AssertionFailure() << "the sun is not wholly on the frame";
  if (Distance(frame.at(cx, cy), colour) > 3)
    return ::testing::AssertionFailure() << "at the sun's place " << Text(frame.at(cx, cy));
  for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    if (Distance(frame.at(cx + dx * in, cy + dy * in), colour) > 8)
      return ::testing::AssertionFailure() << "inside the radius " << r << " at " << dx << ", " << dy << ": "
                                           << Text(frame.at(cx + dx * in, cy + dy * in));
    // This can only pass where the background differs from the sun's colour by more than 8.
    if (Distance(frame.at(cx + dx * out, cy + dy * out), colour) <= 8)
      return ::testing::AssertionFailure() << "the sun reaches beyond the radius " << r << " at " << dx << ", " << dy;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult HaloCentredOnTheSun(const tPixels& frame, const tSunShot& sun, int d, bool vertical) {
  const int x = static_cast<int>(std::lround(sun.x)), y = static_cast<int>(std::lround(sun.y));
  const auto pair = [&](int dx, int dy) -> ::testing::AssertionResult {
    if (!Inside(frame, x - dx, y - dy) || !Inside(frame, x + dx, y + dy))
      return ::testing::AssertionFailure() << "the halo's probes leave the frame";
    // Opposite pixels are compared with each other, so the halo's own colour and strength need not
    // be known.
    const Rgba a = frame.at(x - dx, y - dy), b = frame.at(x + dx, y + dy);
    if (Distance(a, b) > 4)
      return ::testing::AssertionFailure() << "around the sun at " << dx << ", " << dy << ": " << Text(a) << " and "
                                           << Text(b);
    return ::testing::AssertionSuccess();
  };
  if (auto r = pair(d, 0); !r) return r;
  if (vertical) return pair(0, d);
  return ::testing::AssertionSuccess();
}

}  // namespace orvtest

/*
 * Reads pixels out of a port's RGBA frame and compares them with expected colours, with failures
 * that name the pixel and both values. RectNear probes through PixelNear, which reads through At.
 * SaveIfTestFailed writes the picture through WritePng, so a failed drawing test leaves something
 * to look at.
 */
#include "tests/support/gl/SwappedFrame.h"

#include <png.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::string Describe(Rgba c) {
  char text[48];
  std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", c.r, c.g, c.b, c.a);
  return text;
}

bool Near(Rgba got, Rgba want, int tolerance) {
  // The channels are promoted to int before the subtraction, so 250 against 255 gives -5 and a
  // distance of 5 instead of wrapping round.
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance;
}

} // namespace

Rgba SwappedFrame::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_frame.width || y >= m_frame.height) {
    return Rgba{};
  }
  // Four bytes per pixel, rows without padding: in a frame 10 wide, pixel (3, 2) starts at (2 * 10
  // + 3) * 4 = 92.
  const uint8_t* p = m_frame.rgba.data() + (static_cast<size_t>(y) * m_frame.width + x) * 4;
  return Rgba{p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult SwappedFrame::PixelNear(int x, int y, Rgba want, int tolerance) const {
  // Checked apart from At, whose (0, 0, 0, 0) for an outside position would match a transparent
  // black want.
  if (x < 0 || y < 0 || x >= m_frame.width || y >= m_frame.height) {
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") lies outside the "
                                         << m_frame.width << " x " << m_frame.height << " frame";
  }
  const Rgba got = At(x, y);
  if (Near(got, want, tolerance)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << Describe(got)
                                       << ", expected " << Describe(want) << " within " << tolerance;
}

::testing::AssertionResult SwappedFrame::RectNear(int x0, int y0, int x1, int y1, Rgba want,
                                                  int tolerance) const {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      ::testing::AssertionResult one = PixelNear(x, y, want, tolerance);
      // The first miss ends the scan, so the message names one pixel, the leftmost in the topmost
      // failing row. A rectangle with x1 <= x0 or y1 <= y0 probes nothing and succeeds.
      if (!one) {
        return one;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

bool SwappedFrame::WritePng(const std::string& path) const {
  if (m_frame.width <= 0 || m_frame.height <= 0) {
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(m_frame.width);
  image.height = static_cast<png_uint_32>(m_frame.height);
  // The window shows the frame opaque whatever its alpha holds (blending
  // passes leave partial alpha behind), so the picture keeps colour only.
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb;
  rgb.reserve(m_frame.rgba.size() / 4 * 3);
  for (std::size_t i = 0; i + 3 < m_frame.rgba.size(); i += 4) {
    rgb.insert(rgb.end(), {m_frame.rgba[i], m_frame.rgba[i + 1], m_frame.rgba[i + 2]});
  }
  // A row stride of 0 tells libpng that the rows are packed, as the loop above left them: three
  // bytes per pixel, no padding.
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
  png_image_free(&image);
  return ok != 0;
}

void SwappedFrame::SaveIfTestFailed() const {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // There is no current test when this is called outside a running one, and then there is no name
  // for the file either.
  if (!test || !::testing::Test::HasFailure()) {
    return;
  }
  std::string path = std::string(test->test_suite_name()) + "." + test->name() + ".png";
  std::replace(path.begin(), path.end(), '/', '_'); // parameterised names hold slashes
  if (WritePng(path)) {
    std::fprintf(stderr, "frame written to %s\n", path.c_str());
  } else {
    std::fprintf(stderr, "the frame could not be written to %s\n", path.c_str());
  }
}

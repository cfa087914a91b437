// The radius of a disc drawn at the centre of a frame, measured along
// several directions: from the centre outwards to the first pixel of the
// clear colour. The globe tests check it against the silhouette's radius.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/gl/SwappedFrame.h"
#include "engine/core/math/Constants.h"

namespace orvtest {

// Pixels from (w / 2, h / 2) to the clear colour along each of `directions`
// evenly spread directions (w when the clear colour is not met).
inline std::vector<double> DiscRadii(const SwappedFrame& frame, int w, int h, Rgba clear, int directions = 16) {
  std::vector<double> radii;
  for (int i = 0; i < directions; ++i) {
    const double a = 2 * kPi * i / directions;
    double r = 0;
    while (r < w) {
      const Rgba p = frame.At(static_cast<int>(w / 2 + (r + 0.5) * std::cos(a)),
                              static_cast<int>(h / 2 + (r + 0.5) * std::sin(a)));
      if (p.r == clear.r && p.g == clear.g && p.b == clear.b) break;
      r += 1;
    }
    radii.push_back(r);
  }
  return radii;
}

// The disc's radius is want within 4 pixels in every direction and within
// 2 on average.
inline void ExpectDiscRadius(const SwappedFrame& frame, int w, int h, Rgba clear, double want) {
  const std::vector<double> radii = DiscRadii(frame, w, h, clear);
  double sum = 0;
  for (size_t i = 0; i < radii.size(); ++i) {
    EXPECT_NEAR(radii[i], want, 4) << i;
    sum += radii[i];
  }
  EXPECT_NEAR(sum / radii.size(), want, 2);
}

}  // namespace orvtest

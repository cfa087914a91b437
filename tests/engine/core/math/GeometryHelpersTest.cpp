// The planar rotation and the latitude stretch factors.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math/Constants.h"
#include "engine/core/math/LatStretchFactors.h"
#include "engine/core/math/MatRot.h"

namespace {

// The turn is (x cos a - y sin a, x sin a + y cos a), written over the inputs. Taking the new y
// from the already turned x would give (0, 0) for (1, 0) by kPi / 2 instead of (0, 1).
TEST(MatRot, TurnsThePairFromTheOldValues) {
  struct Case {
    double x, y, angle, ex, ey;
  };
  const Case cases[] = {
      {1, 0, kPi / 2, 0, 1},
      {0, 1, kPi / 2, -1, 0},
      {3, 4, kPi, -3, -4},
      {2, -1, 0, 2, -1},
      {1, 1, -kPi / 4, std::sqrt(2.0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " by " << c.angle);
    double x = c.x, y = c.y;
    MatRot(x, y, c.angle);
    EXPECT_NEAR(x, c.ex, 1e-15);
    EXPECT_NEAR(y, c.ey, 1e-15);
    float fx = static_cast<float>(c.x), fy = static_cast<float>(c.y);
    MatRot(fx, fy, c.angle);
    EXPECT_NEAR(fx, c.ex, 1e-6);
    EXPECT_NEAR(fy, c.ey, 1e-6);
  }
}

TEST(LatStretchFactors, CapsTheVerticalFactorAndStaysFinite) {
  struct Case {
    double c, horizontal, vertical;
  };
  // Vertical is 1 / sqrt(c) up to the cap of 1.55, and horizontal is c times vertical: 0.25 * 1.55
  // = 0.3875.
  const Case cases[] = {
      {1, 1, 1},
      {0.5, 0.5 * std::sqrt(2.0), std::sqrt(2.0)},
      {0.25, 0.3875, 1.55},      // sqrt(4) = 2, capped
      {1e-300, 1.55e-300, 1.55},  // sqrt(1e300) is finite but far past the cap
      {0, 0, 1.55},               // a pole
      {-1e-17, 0, 1.55},          // rounding past a pole
      {NAN, 0, 1.55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "c = " << c.c);
    // No case expects -1, so an output left unwritten fails.
    double h = -1, v = -1;
    LatStretchFactors(c.c, &h, &v);
    ASSERT_TRUE(std::isfinite(h) && std::isfinite(v));
    // The comparison is relative; a fixed tolerance would accept 0 for 1.55e-300.
    EXPECT_DOUBLE_EQ(h, c.horizontal);
    EXPECT_DOUBLE_EQ(v, c.vertical);
  }
}

}  // namespace

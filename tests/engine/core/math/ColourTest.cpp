// The engine's colour packer: components in range truncate to their byte,
// and a component out of range (or not a number) stays inside its own byte,
// so that a caller's bad value never changes another channel.
#include "engine/core/math/Colour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

struct tColourCase {
  const char* name;
  double r, g, b, a;
  uint32_t packed;
};

TEST(PackColour, EachComponentStaysInItsByte) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const tColourCase cases[] = {
      {"in range, truncated", 1.0, 0.5, 0.25, 1.0, 0xFFFF7F3Fu},
      {"black, clear", 0, 0, 0, 0, 0x00000000u},
      {"above 1 saturates", 2.0, 0, 0, 1.0, 0xFFFF0000u},
      {"alpha above 1 saturates", 0, 0, 1.0, 1.5, 0xFF0000FFu},
      {"below 0 is 0", -0.5, 1.0, -3.0, 1.0, 0xFF00FF00u},
      {"huge values saturate", 1e300, -1e300, 0, inf, 0xFFFF0000u},
      {"not a number is 0", nan, 1.0, nan, nan, 0x0000FF00u},
  };
  for (const tColourCase& c : cases) EXPECT_EQ(PackColour(c.r, c.g, c.b, c.a), c.packed) << c.name;
}

}  // namespace

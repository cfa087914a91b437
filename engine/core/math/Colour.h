// The engine's one packer of colour components into the 32-bit colour the
// render device takes: alpha in the top byte, then red, green and blue.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Each component is clamped to 0..1 before it is scaled to 0..255 (and the
// fraction dropped), so a component out of range saturates instead of
// spilling into its neighbour's byte; a component that is not a number
// counts as 0.
inline uint32_t PackColour(double r, double g, double b, double a) {
  auto byte = [](double c) {
    return static_cast<uint32_t>(static_cast<int>(std::clamp(std::isnan(c) ? 0.0 : c, 0.0, 1.0) * 255));
  };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

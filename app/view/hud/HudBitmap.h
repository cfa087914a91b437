// Reading the little-endian fields of a device-independent bitmap header.
#pragma once

#include <cstdint>

inline std::uint32_t HudReadU32(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

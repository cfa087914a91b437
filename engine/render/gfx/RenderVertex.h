// The vertex and point records that vertex objects hand to OpenGL as client
// arrays, and the conversion between the engine's 0xAARRGGBB colours and the
// red, green, blue, alpha byte order OpenGL reads.
#pragma once

#include <cstddef>
#include <cstdint>

// A vertex: position (camera-relative for 3D vertices, pixel position and
// depth for screen vertices), colour bytes and texture coordinates.
struct tRenderVertex {
  float x, y, z;
  uint8_t colour[4]; // red, green, blue, alpha
  float u, v;
};
static_assert(sizeof(tRenderVertex) == 24);
static_assert(offsetof(tRenderVertex, colour) == 12);
static_assert(offsetof(tRenderVertex, u) == 16);

// A point of a point buffer. Callers fill one with an 0xAARRGGBB colour;
// inside a point buffer the red and blue bytes are exchanged, so the word's
// bytes in memory (little-endian) run red, green, blue, alpha.
struct tRenderPoint {
  float x, y, z;
  uint32_t colour;
};
static_assert(sizeof(tRenderPoint) == 16);
static_assert(offsetof(tRenderPoint, colour) == 12);

// 0xAARRGGBB <-> 0xAABBGGRR.
inline uint32_t SwapRedBlue(uint32_t colour) {
  return (colour & 0xFF00FF00u) | (colour >> 16 & 0xFFu) | (colour & 0xFFu) << 16;
}

inline void ColourToBytes(uint32_t argb, uint8_t bytes[4]) {
  bytes[0] = static_cast<uint8_t>(argb >> 16);
  bytes[1] = static_cast<uint8_t>(argb >> 8);
  bytes[2] = static_cast<uint8_t>(argb);
  bytes[3] = static_cast<uint8_t>(argb >> 24);
}

inline uint32_t BytesToColour(const uint8_t bytes[4]) {
  return static_cast<uint32_t>(bytes[3]) << 24 | static_cast<uint32_t>(bytes[0]) << 16 |
         static_cast<uint32_t>(bytes[1]) << 8 | bytes[2];
}

// The alphabet of the BinStr text encoding and the seeded permutation of it.
// Both must stay the same in every build and in every peer that exchanges
// BinStr texts (the streaming client and the servers it talks to), so they
// live here, header-only, with no dependency.
#pragma once

#include <cstdint>

namespace binstrkey {

// The plain alphabet: position i holds the character for the 6-bit value i.
// Both punctuation characters are safe in XML text and in URLs.
inline constexpr char kPlainAlphabet[65] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The position that position i (0..63) is exchanged with when the alphabet is
// permuted by seed. Arithmetic is on 32-bit unsigned words, so every seed
// (negative ones included) gives the same result on every platform.
constexpr int SwapIndex(int32_t seed, int i) {
  uint32_t x = static_cast<uint32_t>(seed) * 2654435761u;
  x ^= static_cast<uint32_t>(i) * 40503u + 0x9E3779B9u;
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  x *= 0x297A2D39u;
  x ^= x >> 15;
  return static_cast<int>(x % 64u);
}

// Writes the alphabet for seed into out (64 characters and a terminating
// zero): the plain alphabet for seed 0, else the plain alphabet with position
// i exchanged with SwapIndex(seed, i) for i = 0..63 in turn.
constexpr void MakeAlphabet(int32_t seed, char out[65]) {
  for (int i = 0; i < 65; ++i) out[i] = kPlainAlphabet[i];
  if (seed == 0) return;
  for (int i = 0; i < 64; ++i) {
    int j = SwapIndex(seed, i);
    char t = out[i];
    out[i] = out[j];
    out[j] = t;
  }
}

}  // namespace binstrkey

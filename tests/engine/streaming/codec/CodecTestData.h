// Shared data for the block codec tests: libjpeg's own result, synthetic
// terrain, and pieces and units built bit by bit.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace codectest {

// A 64x64 crop coded as a baseline JPEG with libjpeg at `quality` (2:1
// chroma both ways) and decoded again: libjpeg-turbo's own result.
std::vector<uint8_t> LibjpegRoundTrip(const uint8_t* rgb, int stride, int quality);

// Value-noise terrain of n x n samples around `base`: octaves from 32 pixels
// down to `finest` pixels, amplitude `amplitude` halved by `roughness` per octave.
std::vector<uint16_t> Terrain(std::mt19937& rng, int n, double base, double amplitude, double roughness,
                              int finest);

// A piece whose only coefficient is the DC value d.
std::vector<uint8_t> DcPiece(int index, int d);
// Six flat colour pieces: Y0..Y3 with DC y, Cb with DC cb, Cr with DC cr.
std::vector<uint8_t> FlatColourUnit(int y, int cb, int cr);
// A height unit: the word, then four flat pieces with DC d.
std::vector<uint8_t> FlatHeightUnit(uint32_t word, int d);

}  // namespace codectest

// Encodes one 8x8 plane of samples as a piece that the block coder (MMXJpeg)
// decodes: forward DCT without level shift, quantisation with the decoder's
// tables of the chosen quality (the decoder exchanges rows and columns, so
// the coefficient it places at (r, c) is the transform's (v = c, u = r) and is
// quantised with entry r * 8 + c), Huffman coding of the standard tables with
// the DC value coded as a difference from 0.
//
// The decoder's integer transform rounds on the way, so the encoder corrects
// its coefficients against the decoder's own arithmetic: towards the nearest
// samples for colour, and into a window per sample where a bound is needed
// (heights, types). Even at quality 100 the decoder cannot make every 8x8
// pattern exactly (its transform resolves the high frequencies more coarsely
// than one sample step); a uniform plane always decodes exactly.
//
// A piece is at most 255 bytes: when a block does not fit, its coefficients
// are dropped from the highest coded position down until it does.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/streaming/codec/MMXJpeg.h"

namespace mpt {

class CPieceEncoder {
 public:
  explicit CPieceEncoder(int quality = 75);

  // A quality outside 0..100 becomes 75, as in the decoder.
  void SetQuality(int quality);
  int GetQuality() const { return m_quality; }
  // The decoder's coder of the same quality (its quantisation tables).
  const MMXJpeg& Decoder() const { return m_decoder; }

  // Forward DCT of 64 samples (row-major, no level shift) into dct[v * 8 + u].
  static void ForwardDct(const double* samples, double* dct);
  // The 64 coded coefficients (coded[0] is DC, coded[k] goes to position
  // jpeg_natural_order[k]) whose values, as the decoder dequantises them,
  // come nearest the transform's, held to what the tables can code (DC within
  // +-2047, AC within +-1023). Quantisation entries of 0 give 0.
  void Quantise(const double* dct, int index, int* coded) const;
  // Huffman codes 64 coded coefficients as a piece of at most 255 bytes,
  // dropping coefficients from the end as needed. *kept (optional) receives
  // the number of leading coded positions left unchanged (64: none dropped).
  static std::vector<uint8_t> CodePiece(const int* coded, int index, int* kept = nullptr);
  // The samples the decoder makes of the coded coefficients.
  void Reconstruct(const int* coded, int index, short* samples) const;

  // Encodes 64 target values (row-major, 0..255) as close as the decoder
  // allows. Appends the piece to out and returns its size.
  int EncodePlane(const double* samples, int index, std::vector<uint8_t>& out) const;
  // Encodes so that every decoded sample i lies in [lo[i], hi[i]]. *met
  // (optional) tells whether that was reached; otherwise the piece is the
  // closest found. Appends the piece, returns its size.
  int EncodeWindowPlane(const uint8_t* lo, const uint8_t* hi, int index, std::vector<uint8_t>& out,
                        bool* met = nullptr) const;
  // EncodeWindowPlane with lo = hi = samples.
  int EncodeExactPlane(const uint8_t* samples, int index, std::vector<uint8_t>& out, bool* met = nullptr) const;

 private:
  struct Search;

  // The decoder's dequantisation factor of coded position k.
  float Factor(int index, int k) const;
  // The coefficient of coded position k whose dequantised value is nearest
  // `wanted` (in the decoder's dequantised units).
  int Nearest(int index, int k, double wanted) const;
  void RawReconstruct(const int* coded, int index, int* raw) const;
  // Moves the coefficients towards the bounds of `search` (see .cpp).
  void Refine(Search& search, int index, int descentRounds) const;
  int Emit(const int* coded, int index, std::vector<uint8_t>& out) const;

  int m_quality = 75;
  MMXJpeg m_decoder;
};

}  // namespace mpt

// The 8x8 block coder: decodes one 8x8 block of 8-bit samples from a short
// self-delimiting byte string (a "piece").
//
// A piece is one length byte N (the piece's size, this byte included, so at
// most 255) followed by the baseline Huffman coding of one block: the DC value
// coded as a difference from 0, then the 63 AC values, padded with 1-bits,
// 0xFF data bytes followed by a stuffed 0x00. There are no markers, headers or
// restart intervals, and no level shift: the samples come out as decoded.
// Table index 0 selects the luminance tables, index 1 the chrominance tables.
//
// Decoding never reads outside the bytes it is given: past the end of a
// piece's data the bit reader supplies 0-bits, and a piece whose length byte
// runs past the given length is refused. Coefficient positions are bounded
// by the guard entries of the coded order, so no input writes outside the
// 64 output samples.
//
// One object per quality. The bit reader and work block live in the object, so
// two objects may decode at the same time; one object decodes one piece at a
// time (its owner serialises its callers). The class-wide tables are built
// once, on first construction, and only read afterwards.
#pragma once

#include <cstdint>

class MMXJpeg {
 public:
  // The derived decoding tables of one Huffman table.
  struct d_derived_tbl {
    int32_t maxcode[18];    // largest code of each length (-1: none); [17] ends the search
    int32_t valoffset[17];  // symbol index of a code = code + valoffset[length]
    uint8_t huffval[256];   // symbols in code order
    // 8-bit lookahead: for each 8-bit prefix, code length << 8 | symbol, or 0
    // when the code is longer than 8 bits.
    uint16_t look[256];
  };

  // A Huffman table as coded: bits[l] codes of length l (l = 1 to 16; bits[0]
  // unused) and the symbols in code order.
  struct JHUFF_TBL {
    uint8_t bits[17];
    uint8_t huffval[256];
  };

  // Returned by Decompress for a piece that is not there in full.
  static constexpr int kBadPiece = -1;
  static constexpr int kMaxPieceSize = 255;

  MMXJpeg();  // quality 75
  explicit MMXJpeg(int quality);

  // 5000 for quality 0 or less, 0 above 100, 5000 / quality below 50, else
  // 200 - 2 * quality.
  static int JpegQualityScaling(int quality);
  void JpegSetQuality(int quality);
  void JpegSetLinearQuality(int scale);
  // Entry i = (base[i] * scale + 50) / 100 held to 1..32767, then stored as a
  // signed 11-bit value (entries of 1024 or more wrap).
  void JpegSetQuantTable(int index, const unsigned char* base, int scale);

  // The quantisation table of an index, row-major as stored.
  const short* QuantTable(int index) const { return m_quant[index & 1]; }

  // Decodes the piece at `piece`, of which `length` bytes may be read, into 64
  // samples (row-major). Returns N, or kBadPiece when length < 1, N is 0 or N
  // exceeds length (out is then not written).
  int Decompress(short* out, const unsigned char* piece, int length, int index);

  // Entropy decoding of one block from `dataLength` bytes of coded data into
  // the 64 coefficients of the coefficient block (positions of
  // jpeg_natural_order, not dequantised). The caller clears the coefficients.
  // Returns 1.
  int DecodeOneBlock(short* coefficients, int index, const unsigned char* data, int dataLength);

  // Dequantisation with the exchange of rows and columns:
  // t[c * 8 + r] = (short)(q[index][r * 8 + c] * DctTable[r * 8 + c] * coefficients[r * 8 + c]),
  // in single precision, truncated toward zero to 16 bits.
  void Dequantise(const short* coefficients, int index, short* t) const;

  // The AAN fast integer inverse transform of a dequantised block (row-major)
  // into 64 range-limited samples.
  static void AAN_IDCTBlock_INT(const short* in, short* out);
  // The same transform without the last step: the 64 results x of the row
  // pass, of which the samples are SampleRangeLimit()[(x >> 3) & 1023]
  // (the encoder searches against these).
  static void AAN_IDCTBlock_Raw(const short* in, int* out);

  // The bit reader over `length` bytes of coded data, nothing buffered.
  void ResetBitReader(const unsigned char* data, int length);
  // Fills the bit buffer to at least 25 bits (to at least `bits` when more);
  // past the end of the data it supplies 0-bits.
  void JpegFillBitBuffer(int bits);
  int BitsBuffered() const { return m_bitCount; }
  // Decodes one symbol bit by bit from the bit reader, starting with a code
  // of minBits bits (T.81 F.2.2.3); a code longer than 16 bits gives 0.
  int JpegHuffDecode(const d_derived_tbl* table, int minBits);

  // Builders of the class-wide tables (the shared tables are built with them
  // once, on first construction).
  // The DctTable entries a[r] * a[c].
  static void InitFDCTTable(float* dct);
  // Copies a table's code counts (16, for the lengths 1 to 16) and its
  // symbols (as many as the counts add up to).
  static void SetHuffTable(JHUFF_TBL* table, const uint8_t* bits, const uint8_t* values);
  // The standard tables of both indices: dc[index], ac[index].
  static void StdHuffTables(JHUFF_TBL* dc, JHUFF_TBL* ac);
  // Canonical codes from the counts (T.81 C.2), then the decoding tables of
  // F.2.2.3 and the 8-bit lookahead.
  static void JpegMakeDDerivedTbl(const JHUFF_TBL& table, d_derived_tbl* out);
  // The standard tables' decoding tables: derived[index][0 = DC, 1 = AC].
  static void InitHuffman(d_derived_tbl (*derived)[2]);
  // The range-limit table (SampleRangeLimit): a constant of the program, so
  // building it hands it out and deleting it leaves it.
  static const unsigned char* AAN_INT_LIMITS();
  static void AAN_DELETE_INT_LIMITS();

  // Class-wide tables (valid once any object has been constructed).
  static const float* DctTable();
  static const d_derived_tbl* DerivedTable(int index, bool ac);
  // Position in the coefficient block of each coded coefficient: 64 entries
  // then 16 guard entries of 63.
  static const unsigned char jpeg_natural_order[80];
  static const int extend_test[16];
  static const int extend_offset[16];
  // The range limit applied to (x >> 3) & 1023 of the transform's output
  // (1024 entries: 0 to 255 hold their index, 256 to 639 hold 255, the rest 0).
  static const unsigned char* SampleRangeLimit();

  // Whether the processor runs the AVX2 forms of the transform and of the
  // colour conversion (checked once).
  static bool HaveAvx2();

 private:
  template <typename Sink>
  void DecodeCoefficients(int index, const unsigned char* data, int dataLength, Sink& sink);
  void BuildDequantTables();

  short m_quant[2][64];
  // q * DctTable per position of the coefficient block, single precision.
  float m_dequant[2][64];
  float m_dequantCoded[2][80];  // m_dequant in coding order, with the guard entries
  // Bit reader state: next byte, end of the data, buffered bits.
  const unsigned char* m_pInput = nullptr;
  const unsigned char* m_pEnd = nullptr;
  uint64_t m_bitBuffer = 0;
  int m_bitCount = 0;
  // Work block of one decode (the dequantised, transposed coefficients).
  alignas(16) short m_TmpSWORDBlock[64];
};

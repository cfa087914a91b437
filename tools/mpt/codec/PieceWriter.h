// Writes the coded data of one 8x8 piece: Huffman symbols of the standard
// tables of one table index, their value bits, 0x00 stuffed after every 0xFF
// byte, padding of the last byte with 1-bits, and the leading length byte.
// Tests use it directly to make pieces that our encoder would never write.
#pragma once

#include <cstdint>
#include <vector>

namespace mpt {

class CPieceWriter {
 public:
  explicit CPieceWriter(int index);  // 0 luminance tables, 1 chrominance tables

  // Appends the low `count` bits of `bits` (count 0 to 24), highest first.
  void PutBits(uint32_t bits, int count);
  // Appends the Huffman code of a DC category or an AC run/size symbol.
  // Returns false (and writes nothing) when the table has no such symbol.
  bool PutSymbol(bool ac, int symbol);
  // The DC value as its category and value bits (|value| <= 2047).
  bool PutDc(int value);
  // A run of zeros, then a non-zero value (run 0..15, |value| <= 1023).
  bool PutAc(int run, int value);
  void PutEob() { PutSymbol(true, 0x00); }
  void PutZrl() { PutSymbol(true, 0xF0); }

  // Bytes the piece would have if finished now (length byte included).
  int Size() const;
  // Pads the last byte with 1-bits and returns the piece with its length byte;
  // empty when the piece would be longer than 255 bytes.
  std::vector<uint8_t> Finish();

  // The category (number of significant bits) of a value.
  static int Category(int value);

 private:
  void PutByte(uint8_t b);

  int m_index;
  std::vector<uint8_t> m_data;  // coded bytes after the length byte, stuffing included
  uint32_t m_acc = 0;
  int m_bits = 0;
};

}  // namespace mpt

/*
 * Builds one piece by gathering bits in an accumulator and moving each full byte to the data
 * vector. Calls follow the coding order: the DC value, the AC values with their zero runs, an
 * end-of-block if zeros remain, then Finish. Size changes nothing, so a caller can test the length
 * before finishing and start again with a new writer.
 */
#include "tools/mpt/codec/PieceWriter.h"

#include <cstdlib>

#include "engine/streaming/codec/JpegTables.h"

namespace mpt {
namespace {

// Code and code length of every symbol of one Huffman table (T.81 C.2, C.3);
// length 0 marks a symbol the table does not have.
struct EncodeTable {
  uint16_t code[256] = {};
  uint8_t size[256] = {};

  EncodeTable(const uint8_t* bits, const uint8_t* values) {
    uint32_t c = 0;
    int p = 0;
    for (int l = 1; l <= 16; ++l) {
      for (int i = 0; i < bits[l - 1]; ++i, ++p) {
        code[values[p]] = static_cast<uint16_t>(c++);
        size[values[p]] = static_cast<uint8_t>(l);
      }
      // Lengthening the code appends a zero bit: if the first two codes have length 2, they are 00
      // and 01, and length 3 starts at 100.
      c <<= 1;
    }
  }
};

const EncodeTable& Table(int index, bool ac) {
  static const EncodeTable tables[2][2] = {
      {EncodeTable(jpegtables::kDcBits[0], jpegtables::kDcValues[0]),
       EncodeTable(jpegtables::kAcBits[0], jpegtables::kAcValues[0])},
      {EncodeTable(jpegtables::kDcBits[1], jpegtables::kDcValues[1]),
       EncodeTable(jpegtables::kAcBits[1], jpegtables::kAcValues[1])},
  };
  return tables[index & 1][ac ? 1 : 0];
}

}  // namespace

CPieceWriter::CPieceWriter(int index) : m_index(index & 1) {}

int CPieceWriter::Category(int value) {
  unsigned a = static_cast<unsigned>(std::abs(value));
  int n = 0;
  while (a) {
    ++n;
    a >>= 1;
  }
  return n;
}

void CPieceWriter::PutByte(uint8_t b) {
  m_data.push_back(b);
  if (b == 0xFF) m_data.push_back(0x00);
}

void CPieceWriter::PutBits(uint32_t bits, int count) {
  if (count <= 0) return;
  // At most 7 bits wait between calls, so with 24 new ones the accumulator needs 31 of its 32
  // bits.
  m_acc = (m_acc << count) | (bits & ((1u << count) - 1));
  m_bits += count;
  while (m_bits >= 8) {
    m_bits -= 8;
    PutByte(static_cast<uint8_t>(m_acc >> m_bits));
  }
  m_acc &= (1u << m_bits) - 1;
}

bool CPieceWriter::PutSymbol(bool ac, int symbol) {
  const EncodeTable& t = Table(m_index, ac);
  if (symbol < 0 || symbol > 255 || t.size[symbol] == 0) return false;
  PutBits(t.code[symbol], t.size[symbol]);
  return true;
}

bool CPieceWriter::PutDc(int value) {
  int s = Category(value);
  if (s > 11 || !PutSymbol(false, s)) return false;
  // A negative value is sent as the low s bits of value - 1: 5 goes out as 101 and -5 as 010, so a
  // leading 0 marks the sign. A value of 0 has category 0 and adds no bits.
  PutBits(static_cast<uint32_t>(value < 0 ? value - 1 : value), s);
  return true;
}

bool CPieceWriter::PutAc(int run, int value) {
  int s = Category(value);
  if (value == 0 || run < 0 || run > 15 || s > 10 || !PutSymbol(true, run << 4 | s)) return false;
  PutBits(static_cast<uint32_t>(value < 0 ? value - 1 : value), s);
  return true;
}

int CPieceWriter::Size() const {
  int size = 1 + static_cast<int>(m_data.size());
  if (m_bits) {
    // The padded last byte, and its stuffing when it becomes 0xFF.
    uint32_t last = (m_acc << (8 - m_bits)) | ((1u << (8 - m_bits)) - 1);
    size += (last & 0xFF) == 0xFF ? 2 : 1;
  }
  return size;
}

std::vector<uint8_t> CPieceWriter::Finish() {
  // PutBits masks 0x7F to the 1 to 7 bits needed and stuffs a last byte that becomes 0xFF, which
  // matches what Size counts.
  if (m_bits) PutBits(0x7F, 8 - m_bits);
  std::vector<uint8_t> piece;
  if (m_data.size() + 1 > 255) return piece;
  piece.reserve(m_data.size() + 1);
  piece.push_back(static_cast<uint8_t>(m_data.size() + 1));
  piece.insert(piece.end(), m_data.begin(), m_data.end());
  return piece;
}

}  // namespace mpt

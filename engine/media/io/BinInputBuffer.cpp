/*
 * Loads a file or a given block into memory and decodes little-endian values from it. Every typed
 * read goes through Take, which alone copies bytes, fills in for missing ones and moves the
 * position.
 */
#include "engine/media/io/BinInputBuffer.h"
#include "engine/media/io/RegularFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

BinInputBuffer::BinInputBuffer(const char* path) : m_path(path ? path : "") {
  FILE* file = OpenRegularFile(path);
  if (!file) return;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long end = std::ftell(file);
    if (end > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
      // The low 32 bits of the size, as the file layer reports it.
      m_bytes.resize(size_t(uint32_t(uint64_t(end))));
      // Shrinks to what was really read, so a short read leaves no zero bytes counted as file
      // content.
      m_bytes.resize(std::fread(m_bytes.data(), 1, m_bytes.size(), file));
    }
  }
  std::fclose(file);
}

BinInputBuffer::BinInputBuffer(const void* bytes, size_t size)
    : m_bytes(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size) {}

void BinInputBuffer::Take(void* dst, size_t n) {
  uint8_t* out = static_cast<uint8_t*>(dst);
  size_t have = 0;
  // The position may already lie past the end, after skip or an earlier long read; the test keeps
  // the unsigned subtraction from wrapping.
  if (m_pos < m_bytes.size()) have = std::min<uint64_t>(n, m_bytes.size() - m_pos);
  if (have) std::memcpy(out, m_bytes.data() + m_pos, have);
  if (have < n) std::memset(out + have, 0, n - have);
  m_pos += n;
}

int BinInputBuffer::seek(int pos) {
  // A refused seek leaves the position where it was; the end itself is refused too, so 10 fails
  // for 10 bytes.
  if (pos < 0 || uint64_t(pos) >= m_bytes.size()) return 0;
  m_pos = uint64_t(pos);
  return 1;
}

int BinInputBuffer::byte() {
  int8_t v;
  Take(&v, 1);
  return v;
}

int BinInputBuffer::word() {
  uint8_t b[2];
  Take(b, 2);
  // Bytes FE FF give 0xFFFE, which the signed cast turns into -2.
  return int16_t(uint16_t(b[0] | (b[1] << 8)));
}

int BinInputBuffer::dword() {
  uint8_t b[4];
  Take(b, 4);
  return int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
}

int BinInputBuffer::block(void* dst, int n) {
  if (n <= 0) return 0;
  Take(dst, size_t(n));
  return n;
}

float BinInputBuffer::Float() {
  const uint32_t bits = uint32_t(dword());
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

double BinInputBuffer::Double() {
  // Two separate statements fix the order of the reads: the low half comes first in the file.
  const uint64_t low = uint32_t(dword());
  const uint64_t high = uint32_t(dword());
  const uint64_t bits = low | (high << 32);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

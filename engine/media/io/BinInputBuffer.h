// BinaryInput and BinInputBuffer: little-endian byte readers through which
// the readers of binary files (bitmap pictures, binary models) read. A
// BinInputBuffer holds the whole file in memory.
//
// Files come from outside: no read goes past the end of the bytes. A read
// that reaches past the end delivers zero for the missing bytes (and still
// advances the position by what it was asked for), so ok() then turns false.
//
// Threads: one thread per object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class BinaryInput {
 public:
  virtual ~BinaryInput() = default;
  virtual int seek(int pos) = 0;
  virtual int tell() = 0;
  virtual int byte() = 0;
  virtual int word() = 0;
  virtual int dword() = 0;
  virtual int block(void* dst, int n) = 0;
  virtual float Float() = 0;
  virtual double Double() = 0;
  virtual int ok() = 0;
  virtual int error() = 0;
};

class BinInputBuffer : public BinaryInput {
 public:
  // Reads the whole file; a file that cannot be read leaves size 0.
  explicit BinInputBuffer(const char* path);
  // The bytes given (for readers of data held in memory).
  BinInputBuffer(const void* bytes, size_t size);

  // 0 when pos is not below the size (or negative), else moves there and 1.
  int seek(int pos) override;
  int tell() override { return int(m_pos); }
  // The next byte as a signed 8-bit value.
  int byte() override;
  // The next two bytes as a signed 16-bit value.
  int word() override;
  // The next four bytes as a 32-bit value.
  int dword() override;
  // Copies the next n bytes (zero past the end); returns n (0 for n <= 0).
  int block(void* dst, int n) override;
  float Float() override;
  double Double() override;
  // The position is below the size.
  int ok() override { return m_pos < m_bytes.size() ? 1 : 0; }
  int error() override { return ok() ? 0 : 1; }

  uint32_t size() const { return uint32_t(m_bytes.size()); }
  // Moves the position on by n bytes (within 32 bits), without reading.
  void skip(uint32_t n) { m_pos += n; }

 private:
  // Copies n bytes from the position into dst, zero where the file ended.
  void Take(void* dst, size_t n);

  std::string m_path;
  std::vector<uint8_t> m_bytes;
  uint64_t m_pos = 0;
};

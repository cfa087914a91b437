// CMemFile: a read-only CFile over a block of memory that the caller owns and
// keeps alive (the project reader hands downloaded or unpacked text to its
// parser this way). Reads never touch a byte outside the block: a position at
// or past the end reads 0 bytes, and a seek that would go before the start
// leaves the position where it was. Writing is a fatal error.
//
// One object is used by one thread at a time.
#pragma once

#include "wximpl/file/File.h"

class CMemFile : public CFile {
 public:
  CMemFile(unsigned char* data, unsigned int length) : m_data(data), m_length(data ? length : 0) {}

  long long GetLength() override { return m_length; }
  void Close() override {}
  // Copies min(n, length - position) bytes from the position and advances it.
  unsigned int Read(void* buffer, unsigned int n) override;
  // Memory files are never written: ends the process through the assertion.
  unsigned int Write(const void* data, unsigned int n) override;
  // begin: the offset; current: the position plus the offset; end: the
  // length minus the offset (it counts back from the end). Any other origin,
  // or a result below 0 or beyond 32 bits, leaves the position. Returns the
  // position.
  long long Seek(long long offset, unsigned int origin) override;

 private:
  unsigned char* m_data;
  unsigned int m_length;
  unsigned int m_position = 0;
};

// CBuffer: a byte buffer over caller memory, through which the engine hands a
// source text to a raster plug-in (Load) and reads the plug-in's description
// of it back (Save). Texts are stored one after another, each with its zero.
// The members are inline so that plug-ins built from RasterPlug.h use the
// same code on the same object.
//
// Threads: one user at a time.
#pragma once

#include <cstddef>
#include <cstring>

class CBuffer {
 public:
  CBuffer(void* memory, unsigned long size) : m_pData(static_cast<char*>(memory)), m_nSize(memory ? size : 0) {}

  // Forgets what was written and read.
  void Reset() {
    m_nWrite = 0;
    m_nRead = 0;
  }

  // Appends the text with its zero. 1; 0 (nothing written) when it does not
  // fit or the text is null.
  int SaveString(const char* text) {
    if (!text) return 0;
    const size_t length = std::strlen(text) + 1;
    if (length > m_nSize - m_nWrite) return 0;
    std::memcpy(m_pData + m_nWrite, text, length);
    m_nWrite += length;
    return 1;
  }

  // Reads the next text: *text points at it inside the buffer and the result
  // is its length. A text runs to its zero or, when the writer left none, to
  // the end of the buffer: it is then not terminated and only the length
  // bounds it. Nothing left: *text is null and the result -1.
  long LoadString(char** text) {
    *text = nullptr;
    if (m_nRead >= m_nSize) return -1;
    char* start = m_pData + m_nRead;
    const void* zero = std::memchr(start, 0, m_nSize - m_nRead);
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - start) : m_nSize - m_nRead;
    m_nRead += zero ? length + 1 : length;
    *text = start;
    return static_cast<long>(length);
  }

  char* GetData() const { return m_pData; }
  unsigned long GetSize() const { return m_nSize; }

 private:
  char* m_pData;
  unsigned long m_nSize;
  unsigned long m_nWrite = 0;
  unsigned long m_nRead = 0;
};

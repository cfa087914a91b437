// IOFileSplit: the file object through which database headers and local
// unit files are read and written. It is laid out for a file split into
// parts; only single-part files exist, and every operation goes to one
// IOFILE.
#pragma once

#include "wximpl/file/IOFILE.h"

// The part size that callers pass for a single-part file.
constexpr long long IOFILESPLIT_ONE_PART = 0x3FFFFFFFFFFFFFFFLL;

class IOFileSplit {
 public:
  IOFileSplit();
  ~IOFileSplit();  // closes the file
  IOFileSplit(const IOFileSplit&) = delete;
  IOFileSplit& operator=(const IOFileSplit&) = delete;

  // -1 when parts is above 1 (nothing is opened); otherwise opens path with
  // mode and returns IOFILE::Open's result.
  int Open(const char* path, IOMODE mode, int parts, long long partSize);

  int Read(void* buffer, long long n, long long* count = nullptr);
  // Reads n bytes at pos without moving the position (IOFILE::ReadAt).
  int ReadAt(long long pos, void* buffer, long long n, long long* count = nullptr);
  int Write(const void* data, long long n);
  int Seek(long long offset, IOSEEK origin, long long* out = nullptr);
  int GetSize(long long* out);
  int Tell(long long* out);
  int Flush();
  int SetEndOfFile();
  int Close();
  bool IsOpen() const;

  static int IsExist(const char* path);
  static int Rename(const char* from, const char* to);
  static int Delete(const char* path);

 private:
  IOFILE m_file;  // the one part
};

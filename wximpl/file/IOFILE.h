// IOFILE: the engine's file object for raw bytes over the C library's
// buffered streams, with 64-bit sizes and offsets. Every operation returns 0
// on success and -1 on failure (IsOpen, IsEOF and IsExist return truth
// values). Only regular files are opened: a directory, device or pipe is
// refused. Besides the ordinary modes there is a deferred mode that records a
// path and a position without keeping a stream open.
#pragma once

#include <cstdio>
#include <string>

// How Open opens a path.
typedef int IOMODE;
constexpr IOMODE IOMODE_READ = 0;               // "rb": an existing file
constexpr IOMODE IOMODE_WRITE = 1;              // "wb": create or empty, write
constexpr IOMODE IOMODE_WRITE_EXISTING = 2;     // "wb", only when the file exists
constexpr IOMODE IOMODE_READWRITE = 3;          // "r+b": an existing file
constexpr IOMODE IOMODE_READWRITE_CREATE = 4;   // "r+b", else "w+b" when missing
constexpr IOMODE IOMODE_READWRITE_EMPTY = 5;    // "w+b": create or empty
constexpr IOMODE IOMODE_READWRITE_CREATE2 = 6;  // as IOMODE_READWRITE_CREATE
constexpr IOMODE IOMODE_DEFERRED = 7;           // records path and position only

// The origin of Seek. Any value other than IOSEEK_END and IOSEEK_CUR counts
// as the start.
typedef int IOSEEK;
constexpr IOSEEK IOSEEK_END = 0;
constexpr IOSEEK IOSEEK_CUR = 1;
constexpr IOSEEK IOSEEK_SET = 2;

class IOFILE {
 public:
  IOFILE();
  virtual ~IOFILE();
  IOFILE(const IOFILE&) = delete;
  IOFILE& operator=(const IOFILE&) = delete;

  // Opens path by mode. The object must be closed: Open on an open object
  // fails and leaves the open file as it is. A failed Open leaves it closed.
  int Open(const char* path, IOMODE mode);
  int Close();

  // Reads exactly n bytes at the current position: 0 when all n were read,
  // -1 otherwise (also for n <= 0). The count is not written: callers read
  // whole blocks.
  int Read(void* buffer, long long n, long long* count = nullptr);
  // Reads exactly n bytes at offset pos without moving the stream's position
  // (one positioned read: readers of scattered records need no seek): 0 when
  // all n were read, -1 otherwise (also for n <= 0 or pos < 0). Pending
  // writes are flushed first so that the read sees them.
  int ReadAt(long long pos, void* buffer, long long n, long long* count = nullptr);
  // Writes exactly n bytes: 0 when all were written, -1 otherwise (also n <= 0).
  int Write(const void* data, long long n);
  // Moves the position from origin; on success the offset argument (not the
  // resulting position: Tell gives that) is written to *out when out is not
  // null.
  int Seek(long long offset, IOSEEK origin, long long* out = nullptr);
  int Tell(long long* out);
  int GetSize(long long* out);
  int Flush();
  // Truncates the file at the current position.
  int SetEndOfFile();

  bool IsOpen() const;
  bool IsEOF() const { return m_bEOF; }

  // 1 when path names a regular file that can be opened for reading, else 0.
  static int IsExist(const char* path);
  static int Rename(const char* from, const char* to);
  static int Delete(const char* path);
  static void SetMainWnd(void* wnd);
  static long long GetLastWriteTime(const char* path);
  // Network shares are not supported: both return -1.
  static int CheckUNC(const char* path, IOMODE mode);
  static int ConnectToUNC(char* path);

  // A process-wide main-window handle for error prompts; unused here.
  static void* m_hMainWnd;

 private:
  enum class LastOp { kNone, kRead, kWrite };
  bool SwitchTo(LastOp op);

  IOMODE m_mode = IOMODE_READ;
  FILE* m_stream = nullptr;
  bool m_bEOF = false;
  bool m_bDeferred = false;
  bool m_bHasPath = false;
  std::string m_path;       // deferred mode only
  long long m_pos = 0;      // deferred mode only
  long long m_size = -1;    // deferred mode only; -1 = not yet measured
  LastOp m_lastOp = LastOp::kNone;
};

// The size of an open stream in bytes, or -1. The stream's position is kept.
long long hlpGetFileSize(FILE* stream);
